#include "zkexplodelayers/pkexplodestaffundo.h"

#include <algorithm>
#include <cstring>

#include "tonaropdk/cleantgf.h"
#include "tonaropdk/hkservices.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/entries/pknoteentrylayer.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaroframework/smartshapes/pksmartshape.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
// Frames loaded to be written back, not shown.
constexpr std::int16_t kCopyLoad = 0;
// The records the command keys by the entry numbers of the new layers.
constexpr EXTAG kEntryRecordTags[] = {PKTuplet::kTag, PKArticulation::kTag, PKSmartShapeEntryMark::kTag};
// No entry carries more records of one tag than this; a host that keeps
// answering yes to deletions is not followed further.
constexpr int kMostRecordsPerEntry = 0x7FFF;

int EntryCount(const EXTGF2005a* frame) {
  return (frame == nullptr || frame->entries == nullptr) ? 0 : std::max<int>(frame->entryCount, 0);
}

// Frees a frame loaded here when it goes out of scope.
struct LoadedFrame {
  EXTGF2005a* frame;
  ~LoadedFrame() {
    if (frame != nullptr) HK_FreeTGF(frame, kVersion);
  }
};

// Saves records that came from the document as they were: the normalisation
// every save goes through would give rests a note record they never had.
bool SaveAsTheyWere(EXTGF2005a* frame) {
  const bool addRestRecords = CanAddNoteRecordToRests;
  CanAddNoteRecordToRests = false;
  const bool saved = HK_SaveTGF(frame, kVersion) != 0;
  CanAddNoteRecordToRests = addRestRecords;
  return saved;
}

bool DeleteEntryRecord(EXTAG tag, std::int32_t entryNumber, std::int16_t inci) {
  std::uint8_t key[__PKBaseData::kKeySize];
  __PKEntryDetail::_MakeKey(entryNumber, inci, key);
  return HK_DeleteEData(tag, key, kVersion) != 0;
}

}  // namespace

PKExplodeStaffUndo::PKExplodeStaffUndo(PKNoteEntryLayer* source)
    : _staff(source->GetStaff()), _startMeasure(source->GetStartMeasure()) {
  std::size_t total = 0;
  for (int k = 0; k < source->GetFrameCount(); ++k) total += std::size_t(EntryCount(source->GetFrame(k)));
  _sourceRecords.reserve(total);
  _measureStarts.reserve(std::size_t(source->GetFrameCount()) + 1);
  _measureStarts.push_back(0);
  for (int k = 0; k < source->GetFrameCount(); ++k) {
    const EXTGF2005a* frame = source->GetFrame(k);
    const int count = EntryCount(frame);
    if (count > 0) _sourceRecords.insert(_sourceRecords.end(), frame->entries, frame->entries + count);
    _measureStarts.push_back(_sourceRecords.size());
  }
}

void PKExplodeStaffUndo::NoteLayerWritten(std::int16_t layer) {
  if (std::find(_layersWritten.begin(), _layersWritten.end(), layer) == _layersWritten.end())
    _layersWritten.push_back(layer);
}

void PKExplodeStaffUndo::NoteShape(std::uint16_t shape) {
  if (shape != 0) _shapes.push_back(shape);
}

bool PKExplodeStaffUndo::Restore() {
  if (_sourceWritten && !_RestoreSource()) return false;
  bool complete = true;
  for (std::uint16_t shape : _shapes) complete = _DeleteShape(shape) && complete;
  for (std::int16_t layer : _layersWritten) complete = _EmptyLayer(layer) && complete;
  return complete;
}

bool PKExplodeStaffUndo::_RestoreSource() {
  const std::int16_t slot = HK_InstToSlot(_staff, 0, kVersion);
  for (std::size_t k = 0; k + 1 < _measureStarts.size(); ++k) {
    const EXENTRY* records = _sourceRecords.data() + _measureStarts[k];
    const std::size_t count = _measureStarts[k + 1] - _measureStarts[k];
    LoadedFrame loaded{HK_LoadTGF(0, slot, std::int16_t(_startMeasure + int(k)), 0, kCopyLoad, kVersion)};
    // Explode never changes how many entries layer 1 holds.
    if (loaded.frame == nullptr || std::size_t(EntryCount(loaded.frame)) != count) return false;
    if (count == 0) continue;
    const std::size_t bytes = count * sizeof(EXENTRY);
    if (std::memcmp(loaded.frame->entries, records, bytes) == 0) continue;  // never saved
    std::memcpy(static_cast<void*>(loaded.frame->entries), records, bytes);
    if (!SaveAsTheyWere(loaded.frame)) return false;
  }
  return true;
}

bool PKExplodeStaffUndo::_DeleteShape(std::uint16_t shape) {
  PKSmartShape loaded;
  if (!loaded.Load(shape)) return false;
  loaded._LoadCenterShapes();
  const int first = loaded.GetStartSegment()->GetMeasure();
  const int last = loaded.GetEndSegment()->GetMeasure();
  loaded.DeleteEverything();
  // A centre shape whose measure mark was refused is not found through the marks.
  for (int inci = 1; inci <= last - first; ++inci) {
    PKCenterSmartShape centre;
    if (centre.Load(shape, std::uint16_t(inci))) centre.DeleteData();
  }
  PKSmartShape gone;
  return !gone.Load(shape);
}

bool PKExplodeStaffUndo::_EmptyLayer(std::int16_t layer) {
  const std::int16_t slot = HK_InstToSlot(_staff, 0, kVersion);
  bool complete = true;
  for (std::size_t k = 0; k + 1 < _measureStarts.size(); ++k) {
    LoadedFrame loaded{HK_LoadTGF(0, slot, std::int16_t(_startMeasure + int(k)), layer, kCopyLoad, kVersion)};
    if (loaded.frame == nullptr) {
      complete = false;
      continue;
    }
    const int count = EntryCount(loaded.frame);
    if (count == 0) continue;
    for (int i = 0; i < count; ++i)
      if (loaded.frame->entries[i].entryNumber != 0) _DeleteEntryRecords(std::int32_t(loaded.frame->entries[i].entryNumber));
    complete = HK_DeleteEXENTRY(loaded.frame, 0, std::int16_t(count), kVersion) != 0 &&
               HK_SaveTGF(loaded.frame, kVersion) != 0 && complete;
  }
  return complete;
}

void PKExplodeStaffUndo::_DeleteEntryRecords(std::int32_t entryNumber) {
  for (EXTAG tag : kEntryRecordTags) {
    // Hosts that close the gap a deletion leaves move the next record to
    // inci 0; others leave it where it was.
    int deleted = 0;
    while (deleted < kMostRecordsPerEntry && DeleteEntryRecord(tag, entryNumber, 0)) ++deleted;
    for (std::int16_t inci = 1; deleted < kMostRecordsPerEntry && DeleteEntryRecord(tag, entryNumber, inci); ++inci)
      ++deleted;
  }
}
