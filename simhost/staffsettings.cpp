// The document's per-staff settings: transpositions and independent
// signatures in the staff records and independent cell details, mid-measure
// clef changes, the current staff spec of a place, and the staff
// lists that say which staves an item is shown on.
#include <algorithm>
#include <cstring>

#include "simhost/document.h"
#include "simhost/recordbytes.h"

namespace simhost {

// ---- Mid-measure clef changes ----------------------------------------------

bool Document::SetClefChange(std::int16_t staff, std::int16_t measure, std::int32_t position, std::int16_t clef) {
  // The call fails and changes nothing unless the staff exists, the measure lies in
  // 1.._measureCount and the position is not negative.
  if (!HasStaff(staff) || measure < 1 || measure > _measureCount || position < 0) return false;
  // A change at position 0 is the measure's own clef, so it goes to SetClef rather than into the
  // mid-measure list.
  if (position == 0) return SetClef(staff, measure, clef);
  // The list for (staff, measure) stays sorted by ascending position with one clef per position: a
  // change at an existing position replaces its clef, and any other is inserted before the first
  // later change; with changes at 256 and 768, one at 512 lands between them.
  auto& changes = _midClefChanges[{staff, measure}];
  auto at = std::find_if(changes.begin(), changes.end(), [position](const auto& c) { return c.first >= position; });
  if (at != changes.end() && at->first == position)
    at->second = clef;
  else
    changes.insert(at, {position, clef});
  // Entries at or after the new position get their clef index again from ClefAtPosition, which now
  // sees the new change; earlier entries keep theirs.
  _layers.ForEach([&](const LayerPlace& place, std::vector<EXENTRY>& entries) {
    if (place.staff != staff || place.measure != measure) return;
    for (EXENTRY& entry : entries)
      if (entry.measurePos >= position) entry.clefIndex = ClefAtPosition(staff, measure, entry.measurePos);
  });
  // When the next measure has no entry in _clefChanges, it is given the clef in force at the end
  // of this one, so the change carries on past the barline; the last measure has no next one.
  const std::int16_t next = std::int16_t(measure + 1);
  if (next <= _measureCount && _clefChanges.count({staff, next}) == 0)
    SetClef(staff, next, ClefAtPosition(staff, measure, kEndOfMeasure));
  return true;
}

std::int16_t Document::ClefAtPosition(std::int16_t staff, std::int16_t measure, std::int32_t position) const {
  // The result starts at the measure's clef, and each change at or before the position overrides
  // it; the list is sorted, so the last such change wins. With changes (256, 3) and (768, 1),
  // position 500 gives 3, position 768 gives 1, and position 100 gives the measure's clef.
  std::int16_t clef = ClefAt(staff, measure);
  auto found = _midClefChanges.find({staff, measure});
  if (found == _midClefChanges.end()) return clef;
  for (const auto& change : found->second)
    if (change.first <= position) clef = change.second;
  return clef;
}

std::vector<std::pair<std::int32_t, std::int16_t>> Document::ClefChangesIn(std::int16_t staff,
                                                                           std::int16_t measure) const {
  // Answers a copy of the sorted (position, clef) list, or an empty list when the measure has
  // none.
  auto found = _midClefChanges.find({staff, measure});
  if (found == _midClefChanges.end()) return {};
  return found->second;
}

// ---- Staff records ---------------------------------------------------------

bool Document::SetStaffWord(std::int16_t staff, int offset, std::uint16_t value) {
  // Writing needs both a known staff and a staff record; without either, the call answers false
  // and writes nothing.
  RecordBytes* record = _records.FindMutable(tags::kStaff, ItemKey(std::uint16_t(staff)));
  if (!HasStaff(staff) || record == nullptr) return false;
  WriteAt<std::uint16_t>(*record, offset, value);
  return true;
}

std::uint16_t Document::StaffWord(std::int16_t staff, int offset) const {
  // A staff without a record reads every word as 0.
  const RecordBytes* record = _records.Find(tags::kStaff, ItemKey(std::uint16_t(staff)));
  return record == nullptr ? 0 : ReadAt<std::uint16_t>(*record, offset);
}

bool Document::SetTransposition(std::int16_t staff, std::int16_t interval, std::int16_t alteration) {
  // The host's packing holds a signed byte of steps and a signed nibble of fifths.
  if (interval < -128 || interval > 127 || alteration < -8 || alteration > 7) return false;
  // This also answers false when the staff has no record, because SetStaffWord writes nothing
  // then.
  return SetStaffWord(staff, kStaffTransposeOffset, EncodeTransposition(interval, alteration));
}

void Document::GetTransposition(std::int16_t staff, std::int16_t* interval, std::int16_t* alteration) const {
  // An unknown staff decodes the word 0.
  DecodeTransposition(StaffWord(staff, kStaffTransposeOffset), interval, alteration);
}

// ---- Independent signatures ------------------------------------------------

void Document::WriteIndependentCell(std::int16_t staff, std::int16_t measure, std::uint16_t flag, int offset,
                                    const std::vector<std::int16_t>& words) {
  // Key and time details share one record per (staff, measure, 0). Starting from the stored
  // record, when there is one, keeps the other signature and its flag; otherwise the record starts
  // as zeros. The words go in order two bytes apart, and the flag is ORed in, so no flag is ever
  // cleared.
  const RecordKey key = TripleKey(staff, measure, 0);
  RecordBytes detail(kIndependentCellSize, 0);
  if (const RecordBytes* old = _records.Find(tags::kIndependentCell, key)) detail = *old;
  for (std::size_t i = 0; i < words.size(); ++i) WriteAt<std::int16_t>(detail, offset + int(2 * i), words[i]);
  WriteAt<std::uint16_t>(detail, kIndependentFlagsOffset, ReadAt<std::uint16_t>(detail, kIndependentFlagsOffset) | flag);
  _records.Save(tags::kIndependentCell, key, std::move(detail));
}

bool Document::SetStaffKey(std::int16_t staff, std::int16_t measure, std::uint16_t key) {
  // The measure is checked first, so the staff-wide independent-keys flag is set only for a valid
  // measure; the write fails for a staff without a record.
  if (measure < 1 || measure > _measureCount ||
      !SetStaffWord(staff, kStaffSignatureFlagsOffset,
                    StaffWord(staff, kStaffSignatureFlagsOffset) | kStaffIndependentKeys))
    return false;
  WriteIndependentCell(staff, measure, kIndependentHasKey, kIndependentKeyOffset, {std::int16_t(key)});
  return true;
}

bool Document::SetStaffTime(std::int16_t staff, std::int16_t measure, TimeSignature time) {
  if (measure < 1 || measure > _measureCount ||
      !SetStaffWord(staff, kStaffSignatureFlagsOffset,
                    StaffWord(staff, kStaffSignatureFlagsOffset) | kStaffIndependentTimes))
    return false;
  // Beats and beat duration are written as consecutive words from kIndependentBeatsOffset.
  WriteIndependentCell(staff, measure, kIndependentHasTime, kIndependentBeatsOffset, {time.beats, time.beatDuration});
  return true;
}

bool Document::StaffKeyAt(std::int16_t staff, std::int16_t measure, std::uint16_t* key) const {
  // A key counts only when both the staff-wide flag and the cell's own flag are set; on false,
  // *key is left untouched.
  if ((StaffWord(staff, kStaffSignatureFlagsOffset) & kStaffIndependentKeys) == 0) return false;
  const RecordBytes* detail = _records.Find(tags::kIndependentCell, TripleKey(staff, measure, 0));
  if (detail == nullptr || (ReadAt<std::uint16_t>(*detail, kIndependentFlagsOffset) & kIndependentHasKey) == 0)
    return false;
  *key = ReadAt<std::uint16_t>(*detail, kIndependentKeyOffset);
  return true;
}

bool Document::StaffTimeAt(std::int16_t staff, std::int16_t measure, TimeSignature* time) const {
  // As in StaffKeyAt, both flags must be set, and on false *time is left untouched.
  if ((StaffWord(staff, kStaffSignatureFlagsOffset) & kStaffIndependentTimes) == 0) return false;
  const RecordBytes* detail = _records.Find(tags::kIndependentCell, TripleKey(staff, measure, 0));
  if (detail == nullptr || (ReadAt<std::uint16_t>(*detail, kIndependentFlagsOffset) & kIndependentHasTime) == 0)
    return false;
  time->beats = ReadAt<std::int16_t>(*detail, kIndependentBeatsOffset);
  time->beatDuration = ReadAt<std::int16_t>(*detail, kIndependentDurationOffset);
  return true;
}

std::uint16_t Document::KeyAt(std::int16_t staff, std::int16_t measure) const {
  std::uint16_t key = 0;
  // Without an independent key for this staff and measure, the document-wide key of the measure
  // applies.
  return StaffKeyAt(staff, measure, &key) ? key : GetKey(measure);
}

// ---- Current staff specs and staff lists -----------------------------------

RecordBytes Document::StaffSpecAt(std::int16_t staff, std::int16_t measure, std::int32_t position) const {
  // The answer is a copy of the staff record whose clef field holds the clef in force at the
  // position; the stored record itself is not changed. An unknown staff gives empty bytes.
  const RecordBytes* record = _records.Find(tags::kStaff, ItemKey(std::uint16_t(staff)));
  if (record == nullptr) return RecordBytes();
  RecordBytes spec = *record;
  WriteAt<std::int16_t>(spec, kStaffClefOffset, ClefAtPosition(staff, measure, position));
  return spec;
}

void Document::SetItemStaffList(EXTAG kind, std::uint16_t list, const std::vector<std::int16_t>& staves) {
  // The old elements are deleted at places 0, 1, 2 and so on, up to the first place that holds
  // none.
  for (std::int16_t place = 0;; ++place)
    if (!_records.Delete(kind, ItemKey(list, place))) break;
  for (std::size_t place = 0; place < staves.size(); ++place) {
    // Each element is a zeroed record with its staff number at offset 0, keyed by the list number
    // and its index in `staves`.
    RecordBytes element(kStaffListElementSize, 0);
    WriteAt<std::int16_t>(element, 0, staves[place]);
    _records.Save(kind, ItemKey(list, std::int16_t(place)), std::move(element));
  }
}

}  // namespace simhost
