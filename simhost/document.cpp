/*
 * Keeps the score in memory: score order, staff lists, measure count, clef changes and entries per
 * layer. It also mirrors what the host reads into the record store as measure, staff, system-staff
 * and frame-hold records, plus the records attached to entries. Staves and measures must exist
 * before SetEntries accepts a layer. Entries must be stored before tuplets, articulations or slurs
 * can be attached, because those look the entry up by place or number. SetEntries keeps an index
 * from entry number to layer so FindEntry need not scan every layer. Attached records are keyed by
 * entry number and inci, and adding one also sets a flag bit on the stored entry.
 */
#include "simhost/document.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "simhost/recordbytes.h"

namespace simhost {
namespace {

// Layer indexes the document keeps; the host's layer count (HK_GetMaxLayers) is smaller.
constexpr std::int16_t kLayerLimit = 32;

// Offsets in the measure record.
constexpr int kMeasureKeyOffset = 2;
constexpr int kMeasureBeatsOffset = 4;
constexpr int kMeasureBeatDurationOffset = 6;
constexpr int kMeasureAuxFlagsOffset = 8;
constexpr int kSystemStaffSize = 24;

// One static empty vector lets Entries answer a reference for layers with nothing stored.
const std::vector<EXENTRY>& NoEntries() {
  static const std::vector<EXENTRY> none;
  return none;
}

}  // namespace

// One clef definition per clef index from 0 to kClefCount - 1, keyed by that index, holding the
// clef's middle-C position as the 16-bit word at offset 0.
Document::Document() {
  for (std::int16_t clef = 0; clef < kClefCount; ++clef) {
    RecordBytes definition(kClefDefSize, 0);
    WriteAt<std::int16_t>(definition, 0, ClefMiddleCPosition(clef));
    _records.Save(tags::kClefDef, NumberKey(clef), std::move(definition));
  }
}

// ---- Staves ---------------------------------------------------------------

std::int16_t Document::AddStaff(std::int16_t staff) {
  // Staff 0 asks for a fresh number, one more than the largest present: order {3, 1} gives 4, and
  // an empty score gives 1.
  if (staff == 0) {
    staff = 1;
    for (std::int16_t existing : _scoreOrder) staff = std::max<std::int16_t>(staff, std::int16_t(existing + 1));
  }
  if (staff <= 0 || HasStaff(staff)) return 0;
  _scoreOrder.push_back(staff);
  _records.Save(tags::kStaff, ItemKey(std::uint16_t(staff)), RecordBytes(kStaffRecordSize, 0));
  // The unchanged order passes the permutation check, so this only rewrites the system-staff
  // records, now including the new staff.
  SetScoreOrder(_scoreOrder);  // rewrites the system-staff records
  // The new staff gets a frame hold in every existing measure, with the clef ClefAt finds for it.
  for (std::int16_t measure = 1; measure <= _measureCount; ++measure)
    WriteFrameHold(staff, measure, ClefAt(staff, measure));
  return staff;
}

bool Document::HasStaff(std::int16_t staff) const {
  return std::find(_scoreOrder.begin(), _scoreOrder.end(), staff) != _scoreOrder.end();
}

bool Document::SetScoreOrder(const std::vector<std::int16_t>& staves) {
  // Comparing sorted copies accepts only a permutation of the current staves: {2, 1} for {1, 2},
  // but not {1, 1} or {1, 2, 3}.
  std::vector<std::int16_t> sortedNew = staves, sortedOld = _scoreOrder;
  std::sort(sortedNew.begin(), sortedNew.end());
  std::sort(sortedOld.begin(), sortedOld.end());
  if (sortedNew != sortedOld) return false;
  _scoreOrder = staves;
  // Only records whose first key number is 0 are removed before the list is rewritten.
  for (const auto& record : _records.All(tags::kSystemStaff))
    if (KeyNumbers(tags::kSystemStaff, record.first)[0] == 0) _records.Delete(tags::kSystemStaff, record.first);
  // Places count from 0 while slots count from 1, so slot 1 is stored as item (0, 0); each
  // record's first word is its staff number.
  for (std::size_t place = 0; place < _scoreOrder.size(); ++place) {
    RecordBytes systemStaff(kSystemStaffSize, 0);
    WriteAt<std::int16_t>(systemStaff, 0, _scoreOrder[place]);
    _records.Save(tags::kSystemStaff, ItemKey(0, std::int16_t(place)), std::move(systemStaff));
  }
  return true;
}

bool Document::SetStaffList(std::uint16_t list, const std::vector<std::int16_t>& staves) {
  if (list == 0) return false;
  for (std::int16_t staff : staves)
    if (!HasStaff(staff)) return false;
  _staffLists[list] = staves;
  return true;
}

std::int16_t Document::SlotToStaff(std::int16_t slot, std::uint16_t list) const {
  // Slots count from 1 into the chosen list: with order {3, 1, 2}, slot 2 answers staff 1 and slot
  // 4 answers 0.
  const std::vector<std::int16_t>* staves = &_scoreOrder;
  if (list != 0) {
    auto found = _staffLists.find(list);
    if (found == _staffLists.end()) return 0;
    staves = &found->second;
  }
  if (slot < 1 || std::size_t(slot) > staves->size()) return 0;
  return (*staves)[std::size_t(slot - 1)];
}

std::int16_t Document::StaffToSlot(std::int16_t staff, std::uint16_t list) const {
  const std::vector<std::int16_t>* staves = &_scoreOrder;
  if (list != 0) {
    auto found = _staffLists.find(list);
    if (found == _staffLists.end()) return 0;
    staves = &found->second;
  }
  auto at = std::find(staves->begin(), staves->end(), staff);
  // The slot is the staff's index plus 1: with order {3, 1, 2}, staff 2 answers slot 3.
  return at == staves->end() ? 0 : std::int16_t(at - staves->begin() + 1);
}

// ---- Measures -------------------------------------------------------------

void Document::WriteMeasureRecord(std::int16_t measure, TimeSignature time, std::uint16_t key) {
  RecordBytes record(kMeasureRecordSize, 0);
  // Starting from the stored record keeps bytes this function does not write, such as the
  // smart-shape bit AddSlur sets in the aux flags.
  if (const RecordBytes* old = _records.Find(tags::kMeasure, ItemKey(std::uint16_t(measure)))) record = *old;
  WriteAt<std::uint16_t>(record, kMeasureKeyOffset, key);
  WriteAt<std::int16_t>(record, kMeasureBeatsOffset, time.beats);
  WriteAt<std::int16_t>(record, kMeasureBeatDurationOffset, time.beatDuration);
  _records.Save(tags::kMeasure, ItemKey(std::uint16_t(measure)), std::move(record));
}

std::int16_t Document::AddMeasure(TimeSignature time, std::uint16_t key) {
  // Pre-incrementing numbers measures from 1 and makes the count the new measure's number.
  const std::int16_t measure = ++_measureCount;
  WriteMeasureRecord(measure, time, key);
  // Each staff's frame hold for the new measure carries the clef of its latest SetClef, or treble
  // when there is none.
  for (std::int16_t staff : _scoreOrder) WriteFrameHold(staff, measure, ClefAt(staff, measure));
  return measure;
}

std::int16_t Document::AddMeasures(std::int16_t count, TimeSignature time, std::uint16_t key) {
  std::int16_t last = 0;
  for (std::int16_t i = 0; i < count; ++i) last = AddMeasure(time, key);
  return last;
}

bool Document::SetTimeSignature(std::int16_t measure, TimeSignature time) {
  if (measure < 1 || measure > _measureCount) return false;
  // The key is read back, so changing the time keeps the measure's key.
  WriteMeasureRecord(measure, time, GetKey(measure));
  return true;
}

TimeSignature Document::GetTimeSignature(std::int16_t measure) const {
  const RecordBytes* record = _records.Find(tags::kMeasure, ItemKey(std::uint16_t(measure)));
  // Any measure outside 1 to the count answers the default TimeSignature, 4 beats of a quarter.
  if (record == nullptr || measure < 1 || measure > _measureCount) return TimeSignature();
  return TimeSignature{ReadAt<std::int16_t>(*record, kMeasureBeatsOffset),
                       ReadAt<std::int16_t>(*record, kMeasureBeatDurationOffset)};
}

bool Document::SetKey(std::int16_t measure, std::uint16_t key) {
  if (measure < 1 || measure > _measureCount) return false;
  WriteMeasureRecord(measure, GetTimeSignature(measure), key);
  return true;
}

std::uint16_t Document::GetKey(std::int16_t measure) const {
  const RecordBytes* record = _records.Find(tags::kMeasure, ItemKey(std::uint16_t(measure)));
  if (record == nullptr || measure < 1 || measure > _measureCount) return 0;
  return ReadAt<std::uint16_t>(*record, kMeasureKeyOffset);
}

std::int32_t Document::MeasureDuration(std::int16_t staff, std::int16_t measure) const {
  if (!HasStaff(staff) || measure < 1 || measure > _measureCount) return 0;
  // The staff is only checked for existence; all staves share the measure record, so 3 beats of
  // 1024 give 3072 on each.
  return GetTimeSignature(measure).Duration();
}

// ---- Clefs ----------------------------------------------------------------

void Document::WriteFrameHold(std::int16_t staff, std::int16_t measure, std::int16_t clef) {
  // Frame holds use inci 0 of the cell key; an existing hold is copied first so that only its clef
  // word at offset 0 changes.
  const RecordKey key = TripleKey(staff, measure, 0);
  RecordBytes hold(kFrameHoldSize, 0);
  if (const RecordBytes* old = _records.Find(tags::kFrameHold, key)) hold = *old;
  WriteAt<std::int16_t>(hold, 0, clef);
  _records.Save(tags::kFrameHold, key, std::move(hold));
}

bool Document::SetClef(std::int16_t staff, std::int16_t measure, std::int16_t clef) {
  if (!HasStaff(staff) || measure < 1 || measure > _measureCount) return false;
  // The change is remembered per staff and measure so that ClefAt, and this loop in later calls,
  // can find where a clef run ends.
  _clefChanges[{staff, measure}] = clef;
  // Rewrites frame holds forward until the staff's next explicit change: with changes at 1 and 5,
  // SetClef(s, 3, c) writes measures 3 and 4 and stops at 5.
  for (std::int16_t m = measure; m <= _measureCount; ++m) {
    if (m > measure && _clefChanges.count({staff, m}) != 0) break;
    WriteFrameHold(staff, m, clef);
  }
  return true;
}

std::int16_t Document::ClefAt(std::int16_t staff, std::int16_t measure) const {
  // The nearest change at or before the measure: one search, not a walk back
  // measure by measure (entries are inserted in every measure of long scores).
  auto after = _clefChanges.upper_bound({staff, measure});
  // Keys order by staff, then measure, so the entry before upper_bound is the greatest (staff,
  // measure) at or before the one asked; if there is none, nothing precedes it.
  if (after == _clefChanges.begin()) return kClefTreble;
  const auto& nearest = *std::prev(after);
  // That entry may belong to a lower staff: with a change only at (2, 3), ClefAt(3, 1) finds (2,
  // 3) and answers treble, while ClefAt(2, 7) answers its clef.
  if (nearest.first.first != staff || nearest.first.second < 1) return kClefTreble;
  return nearest.second;
}

// ---- Entries --------------------------------------------------------------

bool Document::IsValidLayer(const LayerPlace& place) const {
  return HasStaff(place.staff) && place.measure >= 1 && place.measure <= _measureCount && place.layer >= 0 &&
         place.layer < kLayerLimit;
}

const std::vector<EXENTRY>& Document::Entries(const LayerPlace& place) const {
  const std::vector<EXENTRY>* stored = _layers.Find(place);
  return stored == nullptr ? NoEntries() : *stored;
}

std::vector<EXENTRY>* Document::StoredEntries(const LayerPlace& place) {
  return _layers.Find(place);
}

bool Document::SetEntries(const LayerPlace& place, std::vector<EXENTRY> entries) {
  if (!IsValidLayer(place)) return false;
  // The counts of the numbers this layer held drop by one, so each count tracks the entries stored
  // now; their remembered layer is left as it is.
  if (const std::vector<EXENTRY>* stored = _layers.Find(place))
    for (const EXENTRY& entry : *stored)
      if (EntryNumberPlace* known = PlaceOfNumber(std::int32_t(entry.entryNumber), false))
        if (known->count > 0) --known->count;
  for (EXENTRY& entry : entries) {
    // Entries without a number get a fresh one; supplied numbers are kept, and the largest raises
    // _lastEntryNumber so NewEntryNumber does not hand it out again.
    if (entry.entryNumber == 0) entry.entryNumber = std::uint32_t(NewEntryNumber());
    _lastEntryNumber = std::max(_lastEntryNumber, std::int32_t(entry.entryNumber));
    // The number now points at this layer, the last to store it; a number stored in two layers
    // counts 2.
    EntryNumberPlace* known = PlaceOfNumber(std::int32_t(entry.entryNumber), true);
    known->layer = place;
    ++known->count;
  }
  return _layers.Set(place, std::move(entries));
}

bool Document::UpdateEntry(const EntryPlace& place, const EXENTRY& entry) {
  std::vector<EXENTRY>* stored = StoredEntries(place.layer);
  if (stored == nullptr || place.index < 0 || std::size_t(place.index) >= stored->size()) return false;
  // The number is saved before the copy and restored after it, so the number index stays right
  // whatever the new entry carries.
  const std::uint32_t number = (*stored)[std::size_t(place.index)].entryNumber;
  (*stored)[std::size_t(place.index)] = entry;
  (*stored)[std::size_t(place.index)].entryNumber = number;
  return true;
}

bool Document::FindEntry(std::int32_t entryNumber, EntryPlace* place) const {
  // SetEntries replaces number 0, so 0 is refused without a lookup, and the lookup here never
  // creates an index entry.
  EntryNumberPlace* known = entryNumber == 0 ? nullptr : PlaceOfNumber(entryNumber, false);
  if (known == nullptr || known->count == 0) return false;
  // With a single carrier, only the remembered layer is scanned; if the entry is not there, the
  // full scan below runs.
  if (known->count == 1) {
    const std::vector<EXENTRY>& entries = Entries(known->layer);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (std::int32_t(entries[i].entryNumber) == entryNumber) {
        if (place != nullptr) *place = EntryPlace{known->layer, std::int32_t(i)};
        return true;
      }
  }
  // A number several entries carry answers the first in place order; one whose
  // last layer gave it up is found where it is still stored, and remembered there.
  bool found = false;
  // Once found is set, the inner loop of every later layer stops at once.
  _layers.ForEach([&](const LayerPlace& layer, const std::vector<EXENTRY>& entries) {
    for (std::size_t i = 0; i < entries.size() && !found; ++i)
      if (std::int32_t(entries[i].entryNumber) == entryNumber) {
        found = true;
        if (known->count == 1) known->layer = layer;
        if (place != nullptr) *place = EntryPlace{layer, std::int32_t(i)};
      }
  });
  return found;
}

Document::EntryNumberPlace* Document::PlaceOfNumber(std::int32_t number, bool make) const {
  // Numbers up to twice those kept by number (and a margin) join them; the
  // vector never grows far beyond the numbers in use.
  constexpr std::size_t kMargin = 4096;
  // Casting through uint32 turns a negative number into a huge index, so negatives never reach the
  // vector.
  const std::size_t at = std::size_t(std::uint32_t(number));
  if (at < _placesByNumber.size()) return &_placesByNumber[at];
  // Growth takes the larger of at + 1 and double the size: from size 0, number 1 resizes to 2,
  // while number 5000 exceeds 0 + 4096 and goes to the map.
  if (make && number > 0 && at <= 2 * _placesByNumber.size() + kMargin) {
    _placesByNumber.resize(std::max(at + 1, 2 * _placesByNumber.size()));
    // Numbers kept in the map that now fall within the vector move into it.
    for (auto other = _placesOfOtherNumbers.begin(); other != _placesOfOtherNumbers.end();) {
      if (std::size_t(std::uint32_t(other->first)) < _placesByNumber.size()) {
        _placesByNumber[std::size_t(std::uint32_t(other->first))] = other->second;
        other = _placesOfOtherNumbers.erase(other);
      } else {
        ++other;
      }
    }
    return &_placesByNumber[at];
  }
  // A non-positive number, or one too far past the vector, gets a map entry with count 0 when make
  // is set.
  if (make) return &_placesOfOtherNumbers[number];
  auto found = _placesOfOtherNumbers.find(number);
  return found == _placesOfOtherNumbers.end() ? nullptr : &found->second;
}

const EXENTRY* Document::EntryByNumber(std::int32_t entryNumber) const {
  EntryPlace place;
  if (!FindEntry(entryNumber, &place)) return nullptr;
  return &Entries(place.layer)[std::size_t(place.index)];
}

std::vector<LayerPlace> Document::FilledLayers() const {
  std::vector<LayerPlace> places;
  _layers.ForEach([&places](const LayerPlace& place, const std::vector<EXENTRY>&) { places.push_back(place); });
  return places;
}

// ---- Tuplets --------------------------------------------------------------

std::int16_t Document::AddTuplet(const EntryPlace& first, const TupletRatio& ratio) {
  std::vector<EXENTRY>* stored = StoredEntries(first.layer);
  // A missing layer, an index out of range or an invalid ratio is refused before anything is
  // written.
  if (stored == nullptr || first.index < 0 || std::size_t(first.index) >= stored->size() || !ratio.IsValid())
    return -1;
  EXENTRY& entry = (*stored)[std::size_t(first.index)];
  // The tuplet record holds the raw bytes of a zeroed EDTTuplet2005 with only the ratio written.
  EDTTuplet2005 tuplet{};
  WriteTupletRatio(tuplet, ratio);
  RecordBytes bytes(sizeof(tuplet));
  std::memcpy(bytes.data(), &tuplet, sizeof(tuplet));
  // Inci -1 lets Create assign the next inci under the entry's number; the tuplet flag is set only
  // once the record exists.
  RecordKey key = EntryKey(std::int32_t(entry.entryNumber), -1);
  if (!_records.Create(tags::kTuplet, &key, std::move(bytes))) return -1;
  entry.flags |= kEntryTupletFlag;
  return std::int16_t(KeyNumbers(tags::kTuplet, key)[1]);
}

bool Document::TupletRatioAt(const EXENTRY& entry, std::int16_t inci, TupletRatio* ratio) const {
  // A record is read only when the entry's tuplet flag is set and its number is not 0.
  if ((entry.flags & kEntryTupletFlag) == 0 || entry.entryNumber == 0) return false;
  const RecordBytes* record = _records.Find(tags::kTuplet, EntryKey(std::int32_t(entry.entryNumber), inci));
  if (record == nullptr) return false;
  EDTTuplet2005 tuplet{};
  // A record shorter than the struct fills only its start; the rest stays zero.
  std::memcpy(&tuplet, record->data(), std::min(record->size(), sizeof(tuplet)));
  *ratio = ReadTupletRatio(tuplet);
  return true;
}

std::size_t Document::TupletEnd(const std::vector<EXENTRY>& entries, std::size_t first, std::int16_t inci) const {
  TupletRatio ratio;
  // Without a valid tuplet at this inci, the tuplet covers only its first entry.
  if (!TupletRatioAt(entries[first], inci, &ratio) || !ratio.IsValid()) return first;
  std::int32_t written = 0;
  std::size_t last = first;
  // Sums written durations until the written span is reached or the entries run out: with a span
  // of 1536 over eighths of 512, the loop adds 512 three times and answers first + 2.
  for (std::size_t j = first; j < entries.size() && written < ratio.WrittenSpan();) {
    // A tuplet nested in this one counts with the time it takes, not with its written values.
    const std::int16_t nestedInci = j == first ? std::int16_t(inci + 1) : 0;
    TupletRatio nested;
    // A nested tuplet counts as one block: its end comes from the recursive call, and it adds its
    // elapsed span instead of its entries' written durations.
    if (TupletRatioAt(entries[j], nestedInci, &nested) && nested.IsValid()) {
      last = TupletEnd(entries, j, nestedInci);
      written += nested.ElapsedSpan();
      j = last + 1;
      continue;
    }
    // Grace notes add no time but can still be the last covered entry.
    if ((entries[j].flags & kEntryGraceFlag) == 0) written += entries[j].duration;
    last = j++;
  }
  return last;
}

std::vector<TupletInfo> Document::TupletItems(const std::vector<EXENTRY>& entries) const {
  std::vector<TupletInfo> items;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EXENTRY& entry = entries[i];
    if ((entry.flags & kEntryTupletFlag) == 0 || entry.entryNumber == 0) continue;
    // Incis are read from 0 up until the first missing record.
    for (std::int16_t inci = 0;; ++inci) {
      const RecordBytes* record = _records.Find(tags::kTuplet, EntryKey(std::int32_t(entry.entryNumber), inci));
      if (record == nullptr) break;
      TupletInfo item{};
      item.firstEntry = std::int16_t(i);
      item.inci = inci;
      std::memcpy(&item.tuplet, record->data(), std::min(record->size(), sizeof(item.tuplet)));
      item.lastEntry = std::int16_t(TupletEnd(entries, i, inci));
      items.push_back(item);
    }
  }
  return items;
}

std::int32_t Document::ElapsedDuration(const std::vector<EXENTRY>& entries, const std::vector<TupletInfo>& tuplets) {
  std::vector<bool> covered(entries.size(), false);
  std::int32_t total = 0;
  // A tuplet takes its elapsed span; tuplets nested in it are part of that span.
  for (const TupletInfo& item : tuplets) {
    const TupletRatio ratio = ReadTupletRatio(item.tuplet);
    // An item whose first entry is already covered lies inside a tuplet counted earlier; in
    // TupletItems' order, outer tuplets come first because they start earlier or share the entry
    // with a lower inci.
    if (!ratio.IsValid() || item.firstEntry < 0 || std::size_t(item.firstEntry) >= entries.size() ||
        covered[std::size_t(item.firstEntry)])
      continue;
    total += ratio.ElapsedSpan();
    for (std::size_t j = std::size_t(item.firstEntry); j <= std::size_t(item.lastEntry) && j < entries.size(); ++j)
      covered[j] = true;
  }
  // Entries outside every tuplet add their written duration, grace notes nothing: if three eighths
  // of 512 form a triplet with elapsed span 1024, a following quarter of 1024 makes 2048.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!covered[i] && (entries[i].flags & kEntryGraceFlag) == 0) total += entries[i].duration;
  return total;
}

// ---- Articulations --------------------------------------------------------

std::int16_t Document::ArticulationDefinition(ArticulationKind kind) {
  // The first existing definition of that kind is reused; a new one is created only when none
  // exists.
  for (const auto& record : _records.All(tags::kArticulationDef))
    if (!record.second->empty() && ArticulationKindOf(record.second->data()) == kind)
      return std::int16_t(KeyNumbers(tags::kArticulationDef, record.first)[0]);
  RecordBytes definition(kArticulationDefSize, 0);
  definition[0] = ArticulationSymbol(kind);
  definition[3] = 24;                            // symbol size
  WriteAt<std::uint16_t>(definition, 0x0A, 0x0008);  // automatic placement
  RecordKey key = ItemKey(0xFFFF, -1);
  _records.Create(tags::kArticulationDef, &key, std::move(definition));
  return std::int16_t(KeyNumbers(tags::kArticulationDef, key)[0]);
}

ArticulationKind Document::ArticulationKindOfDefinition(std::int16_t definition) const {
  const RecordBytes* record = _records.Find(tags::kArticulationDef, ItemKey(std::uint16_t(definition)));
  if (record == nullptr || record->empty()) return ArticulationKind::kOther;
  return ArticulationKindOf(record->data());
}

std::int16_t Document::AddArticulation(std::int32_t entryNumber, std::int16_t definition) {
  EntryPlace place;
  // The entry must be stored, both to key the record by its number and to set its flag.
  if (!FindEntry(entryNumber, &place)) return -1;
  RecordBytes bytes(kArticulationSize, 0);
  WriteAt<std::int16_t>(bytes, 0, definition);
  // Inci -1 lets Create assign the next free inci under the entry's number; the flag is set only
  // after the record exists.
  RecordKey key = EntryKey(entryNumber, -1);
  if (!_records.Create(tags::kArticulation, &key, std::move(bytes))) return -1;
  (*StoredEntries(place.layer))[std::size_t(place.index)].flags |= kEntryArticulationFlag;
  return std::int16_t(KeyNumbers(tags::kArticulation, key)[1]);
}

std::vector<std::int16_t> Document::Articulations(std::int32_t entryNumber) const {
  std::vector<std::int16_t> definitions;
  // Reading stops at the first missing inci, so records past a gap are not answered.
  for (std::int16_t inci = 0;; ++inci) {
    const RecordBytes* record = _records.Find(tags::kArticulation, EntryKey(entryNumber, inci));
    if (record == nullptr) break;
    definitions.push_back(ReadAt<std::int16_t>(*record, 0));
  }
  return definitions;
}

// ---- Smart shapes ---------------------------------------------------------

std::uint16_t Document::AddSlur(std::int32_t startEntry, std::int32_t endEntry, std::int16_t type) {
  EntryPlace start, end;
  if (!FindEntry(startEntry, &start) || !FindEntry(endEntry, &end) || start.layer.measure > end.layer.measure)
    return 0;
  RecordBytes shape(kSmartShapeSize, 0);
  WriteAt<std::int16_t>(shape, kShapeTypeOffset, type);
  WriteAt<std::uint16_t>(shape, kShapeFlagsOffset, kShapeEntryAttached);
  const EntryPlace ends[2] = {start, end};
  const std::int32_t numbers[2] = {startEntry, endEntry};
  const int offsets[2] = {kShapeStartOffset, kShapeEndOffset};
  // Each end point stores its staff, measure and entry number at its own offset, start first.
  for (int i = 0; i < 2; ++i) {
    WriteAt<std::int16_t>(shape, offsets[i] + kEndPointStaff, ends[i].layer.staff);
    WriteAt<std::int16_t>(shape, offsets[i] + kEndPointMeasure, ends[i].layer.measure);
    WriteAt<std::int32_t>(shape, offsets[i] + kEndPointEntry, numbers[i]);
  }
  RecordKey shapeKey = ItemKey(0xFFFF, -1);
  if (!_records.Create(tags::kSmartShape, &shapeKey, std::move(shape))) return 0;
  const std::uint16_t number = std::uint16_t(KeyNumbers(tags::kSmartShape, shapeKey)[0]);

  // Every spanned measure gets a mark holding the shape number and a centre-shape number, which
  // stays 0 in the first and last measures: a slur from 2 to 5 marks 2 to 5 and makes centre
  // shapes in 3 and 4.
  for (std::int16_t measure = start.layer.measure; measure <= end.layer.measure; ++measure) {
    std::uint16_t centre = 0;
    if (measure != start.layer.measure && measure != end.layer.measure) {
      // Each centre shape is keyed by shape number with -1 in the second slot; the number assigned
      // there is what the measure mark stores.
      RecordKey centreKey = TripleKey(std::int16_t(number), -1, 0);
      _records.Create(tags::kCenterShape, &centreKey, RecordBytes(kCenterShapeSize, 0));
      centre = std::uint16_t(KeyNumbers(tags::kCenterShape, centreKey)[1]);
    }
    RecordBytes mark(kShapeMeasureMarkSize, 0);
    WriteAt<std::uint16_t>(mark, 0, number);
    WriteAt<std::uint16_t>(mark, 2, centre);
    RecordKey markKey = ItemKey(std::uint16_t(measure), -1);
    _records.Create(tags::kShapeMeasureMark, &markKey, std::move(mark));
    // The measure's aux flags gain the smart-shape bit by OR, keeping their other bits.
    if (RecordBytes* measureRecord = _records.FindMutable(tags::kMeasure, ItemKey(std::uint16_t(measure))))
      WriteAt<std::uint16_t>(*measureRecord, kMeasureAuxFlagsOffset,
                             ReadAt<std::uint16_t>(*measureRecord, kMeasureAuxFlagsOffset) |
                                 kMeasureCarriesSmartShapes);
  }
  for (int i = 0; i < 2; ++i) {
    // A slur that starts and ends on the same entry gets a single entry mark.
    if (i == 1 && endEntry == startEntry) break;
    RecordBytes mark(kShapeEntryMarkSize, 0);
    WriteAt<std::uint16_t>(mark, 0, number);
    RecordKey markKey = EntryKey(numbers[i], -1);
    _records.Create(tags::kShapeEntryMark, &markKey, std::move(mark));
    (*StoredEntries(ends[i].layer))[std::size_t(ends[i].index)].flags2 |= kEntrySmartShapeFlag;
  }
  return number;
}

std::vector<EntryShape> Document::EntryShapes() const {
  std::vector<EntryShape> shapes;
  for (const auto& record : _records.All(tags::kSmartShape)) {
    const RecordBytes& bytes = *record.second;
    if ((ReadAt<std::uint16_t>(bytes, kShapeFlagsOffset) & kShapeEntryAttached) == 0) continue;
    EntryShape shape;
    shape.number = std::uint16_t(KeyNumbers(tags::kSmartShape, record.first)[0]);
    shape.type = ReadAt<std::int16_t>(bytes, kShapeTypeOffset);
    shape.startEntry = ReadAt<std::int32_t>(bytes, kShapeStartOffset + kEndPointEntry);
    shape.endEntry = ReadAt<std::int32_t>(bytes, kShapeEndOffset + kEndPointEntry);
    shapes.push_back(shape);
  }
  return shapes;
}

// ---- Regions --------------------------------------------------------------

EREGION Document::MakeRegion(std::int16_t firstSlot, std::int16_t lastSlot, std::int16_t firstMeasure,
                             std::int16_t lastMeasure, std::int32_t startPos, std::int32_t endPos) {
  EREGION region{};
  region.startSlot = firstSlot;
  region.endSlot = lastSlot;
  region.startMeasure = firstMeasure;
  region.endMeasure = lastMeasure;
  region.startPos = startPos;
  region.endPos = endPos;
  return region;
}

EREGION Document::WholeDocument() const {
  // An empty score answers an all-zero region; otherwise slots 1 to StaffCount and measures 1 to
  // the count, with positions from 0 to kEndOfMeasure by default.
  if (_scoreOrder.empty() || _measureCount == 0) return EREGION{};
  return MakeRegion(1, StaffCount(), 1, _measureCount);
}

}  // namespace simhost
