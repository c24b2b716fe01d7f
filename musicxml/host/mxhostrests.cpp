#include "musicxml/host/mxhostrests.h"

#include "simhost/engravingmodel.h"

namespace musicxml {
namespace {

constexpr std::int32_t kMiddleC = 28;  // diatonic number of C4

}  // namespace

bool MxHostRests::IsMovableRest(const EXENTRY& entry) {
  return (entry.flags & kEntryNoteFlag) == 0 && entry.noteCount > 0 && entry.notes[0].noteID == kMovableRestNoteID;
}

MxPitch MxHostRests::DisplayOf(const simhost::Document& document, std::int16_t staff, std::int16_t measure,
                               const EXENTRY& entry) {
  // Middle C sits at the clef offset: a staff position p shows the pitch p - offset steps above it.
  const std::int32_t position = simhost::StaffPositionOf(document, staff, measure, entry, entry.notes[0]);
  return MxPitch::FromDiatonic(position - simhost::ClefOffsetOf(document, entry.clefIndex) + kMiddleC, 0);
}

void MxHostRests::PlaceAt(const simhost::Document& document, std::int16_t staff, std::int16_t measure,
                          const MxPitch& display, EXENTRY* entry) {
  const std::int32_t target = display.DiatonicNumber() - kMiddleC + simhost::ClefOffsetOf(document, entry->clefIndex);
  EXNOTE& rest = entry->notes[0];
  rest = EXNOTE{0, 0, kMovableRestNoteID, kNoteCreatedFlag};
  // The staff position grows step for step with the displacement.
  rest.displacement = std::int16_t(target - simhost::StaffPositionOf(document, staff, measure, *entry, rest));
  entry->noteCount = 1;
}

}  // namespace musicxml
