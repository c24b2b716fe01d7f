#include "zkimplodelayers/pkimplodestaffundo.h"

#include <cstring>

#include "tonaropdk/cleantgf.h"
#include "tonaropdk/hkservices.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/entries/pknoteentrylayer.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
// Frames loaded to be written back, not shown.
constexpr std::int16_t kCopyLoad = 0;

}  // namespace

PKImplodeStaffUndo::PKImplodeStaffUndo(PKNoteEntryLayer* source) : _source(source), _staff(source->GetStaff()) {}

void PKImplodeStaffUndo::NoteArticulation(std::int32_t entryNumber, std::int16_t inci) {
  _articulations.push_back(AddedRecord{entryNumber, inci});
}

void PKImplodeStaffUndo::NoteFrameEmptied(std::int16_t layer, std::int16_t measure, const EXENTRY* records,
                                          int count) {
  _emptied.push_back(EmptiedFrame{layer, measure, std::vector<EXENTRY>(records, records + count)});
}

bool PKImplodeStaffUndo::Restore() {
  bool complete = true;
  for (const EmptiedFrame& emptied : _emptied) complete = _RefillFrame(emptied) && complete;
  // Layer 1 is put back only when the other layers hold their notes again.
  if (!complete || !_source.Restore()) return false;
  // Later incis first: a host that closes gaps moves nothing still to delete.
  for (auto added = _articulations.rbegin(); added != _articulations.rend(); ++added) {
    PKArticulation articulation;
    if (articulation.Load(added->entryNumber, added->inci)) complete = articulation.DeleteData() && complete;
  }
  return complete;
}

bool PKImplodeStaffUndo::_RefillFrame(const EmptiedFrame& emptied) {
  EXTGF2005a* frame =
      HK_LoadTGF(0, HK_InstToSlot(_staff, 0, kVersion), emptied.measure, emptied.layer, kCopyLoad, kVersion);
  if (frame == nullptr) return false;
  const int count = frame->entries == nullptr ? 0 : frame->entryCount;
  const int wanted = int(emptied.records.size());
  bool complete = true;
  // A frame whose save was refused still holds its records.
  if (count != wanted || (count > 0 && std::memcmp(frame->entries, emptied.records.data(),
                                                   emptied.records.size() * sizeof(EXENTRY)) != 0)) {
    complete = (count == 0 || HK_DeleteEXENTRY(frame, 0, std::int16_t(count), kVersion) != 0) &&
               HK_InsertEXENTRY(frame, 0, std::int16_t(wanted), kVersion) != 0 && frame->entryCount == wanted;
    if (complete) {
      std::memcpy(static_cast<void*>(frame->entries), emptied.records.data(), emptied.records.size() * sizeof(EXENTRY));
      // The records come back as they were: the save's normalisation would
      // give rests a note record they never had.
      const bool addRestRecords = CanAddNoteRecordToRests;
      CanAddNoteRecordToRests = false;
      complete = HK_SaveTGF(frame, kVersion) != 0;
      CanAddNoteRecordToRests = addRestRecords;
    }
  }
  HK_FreeTGF(frame, kVersion);
  return complete;
}
