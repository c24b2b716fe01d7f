// The services that answer from the engraving model (engravingmodel.h): the
// MIDI key of a note record and the metrics of an entry (the measure metrics
// that scale them are a score service). Records are read and filled through
// the addresses the library passes.
#include <cstring>

#include "simhost/engravingmodel.h"
#include "simhost/serviceentry.h"
#include "tonaropdk/hostabi.h"

namespace simhost {
namespace {

constexpr const char* kNoteToMidi = "HK_NoteToMidi";
constexpr const char* kEntryMetrics = "HK_GetEntryMetrics";

Host& CurrentHost() { return *Host::Current(); }

template <class Value>
void Put(void* record, int offset, Value value) {
  std::memcpy(static_cast<std::uint8_t*>(record) + offset, &value, sizeof(value));
}

std::int32_t TONARO_CALL NoteToMidi(EXNOTE* note, std::int32_t key, std::uint32_t version) {
  if (!EnterService(kNoteToMidi, version) || note == nullptr) return 0;
  return MidiKeyOf(*note, std::uint16_t(key));
}

// Fills the record for the stored entry with that number; 0 when no entry of
// that staff and measure has it.
std::int32_t TONARO_CALL GetEntryMetrics(std::int32_t staff, std::int32_t measure, std::int32_t entryNumber,
                                         void* record, std::int32_t /*reserved*/, std::int32_t update,
                                         std::uint32_t version) {
  if (!EnterService(kEntryMetrics, version) || record == nullptr) return 0;
  Host& host = CurrentHost();
  host.lastMetricsUpdate = std::int16_t(update);
  EntryPlace place;
  if (!host.document.FindEntry(entryNumber, &place) || place.layer.staff != std::int16_t(staff) ||
      place.layer.measure != std::int16_t(measure))
    return 0;
  const EXENTRY& entry = host.document.Entries(place.layer)[std::size_t(place.index)];
  const EntryEngraving layout = EngraveEntry(host.document, place.layer.staff, place.layer.measure, entry);
  using namespace entrymetrics;
  Put(record, kNoteItemCount, std::int16_t(layout.heads.size()));
  Put(record, kStemFlags, std::uint32_t(layout.stemUp ? kStemUpBit : 0));
  Put(record, kStemTop, layout.stemTop);
  Put(record, kReference, layout.reference);
  Put(record, kStemBottom, layout.stemBottom);
  for (std::size_t i = 0; i < layout.heads.size(); ++i) {
    const int item = kNoteItems + int(i) * kNoteItemSize;
    Put(record, item + kItemX, layout.heads[i].x);
    Put(record, item + kItemWidth, layout.heads[i].width);
    Put(record, item + kItemNoteID, layout.heads[i].noteID);
  }
  return 1;
}

}  // namespace

void AppendEngravingServices(std::vector<ServiceEntry>& services) {
  services.insert(services.end(), {
                                      MakeService(kNoteToMidi, &NoteToMidi),
                                      MakeService(kEntryMetrics, &GetEntryMetrics),
                                  });
}

}  // namespace simhost
