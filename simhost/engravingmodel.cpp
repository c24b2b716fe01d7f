#include "simhost/engravingmodel.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "simhost/pitch.h"

namespace simhost {
namespace {

// Stem lengths by written value: the shortest value first; a flag more, a
// step longer. Values from a whole note up have no stem.
struct ValueRow {
  std::int32_t longestDuration;  // rows apply up to this duration
  std::int32_t stemLength;
  std::int16_t headWidth;
};
constexpr ValueRow kValueTable[] = {
    {64, 132, 24},      // 64th notes and shorter (two flags more than a 16th)
    {128, 120, 24},     // 32nd
    {256, 108, 24},     // 16th
    {512, 96, 24},      // eighth
    {4096 - 1, 84, 24},  // quarter and half notes, dotted included
    {8192 - 1, 0, 33},  // whole notes, dotted included
    {0x7FFF, 0, 44},    // breves and longer
};

const ValueRow& RowOf(std::int32_t duration) {
  for (const ValueRow& row : kValueTable)
    if (duration <= row.longestDuration) return row;
  return kValueTable[std::size(kValueTable) - 1];
}

}  // namespace

std::int16_t ClefOffsetOf(const Document& document, std::int16_t clef) {
  const RecordBytes* definition = document.Records().Find(tags::kClefDef, NumberKey(clef));
  std::int16_t offset = 0;
  if (definition != nullptr && definition->size() >= sizeof(offset)) std::memcpy(&offset, definition->data(), 2);
  return offset;
}

std::int32_t StemLengthOf(std::int32_t duration) { return RowOf(duration).stemLength; }

std::int16_t NoteheadWidthOf(std::int32_t duration) { return RowOf(duration).headWidth; }

std::int32_t StaffPositionOf(const Document& document, std::int16_t staff, std::int16_t measure, const EXENTRY& entry,
                             const EXNOTE& note) {
  std::uint16_t key = document.GetKey(measure);
  document.StaffKeyAt(staff, measure, &key);
  std::int16_t interval = 0;
  std::int16_t alteration = 0;
  document.GetTransposition(staff, &interval, &alteration);
  return note.displacement + ClefOffsetOf(document, entry.clefIndex) + interval + KeyTonicSteps(key);
}

std::int32_t MidiKeyOf(const EXNOTE& note, std::uint16_t key) {
  static const std::int32_t kSemitones[] = {0, 2, 4, 5, 7, 9, 11};  // C D E F G A B
  static const char kSteps[] = "CDEFGAB";
  const Pitch pitch = PitchFromNote(note, key);
  const std::int32_t step = std::int32_t(std::strchr(kSteps, pitch.step) - kSteps);
  return (pitch.octave + 1) * 12 + kSemitones[step] + pitch.alter;
}

EntryEngraving EngraveEntry(const Document& document, std::int16_t staff, std::int16_t measure,
                            const EXENTRY& entry) {
  EntryEngraving layout;
  layout.reference = kEntryLeftMargin + entry.measurePos * kUnitsPerQuarter / kQuarterNote;
  if ((entry.flags & kEntryNoteFlag) == 0 || entry.noteCount <= 0) return layout;
  const std::size_t count = std::size_t(std::min<std::int16_t>(entry.noteCount, kMaxEntryNotes));
  std::vector<std::int32_t> positions(count);
  for (std::size_t i = 0; i < count; ++i)
    positions[i] = StaffPositionOf(document, staff, measure, entry, entry.notes[i]);
  const auto [lowest, highest] = std::minmax_element(positions.begin(), positions.end());
  layout.stemUp = *lowest + *highest < 2 * kMiddleLinePosition;
  const std::int32_t length = StemLengthOf(entry.duration);
  layout.stemBottom = *lowest * kUnitsPerStaffPosition - (layout.stemUp ? 0 : length);
  layout.stemTop = *highest * kUnitsPerStaffPosition + (layout.stemUp ? length : 0);

  // Heads from the stem's base: upward for a stem up, downward for a stem down.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return layout.stemUp ? positions[a] < positions[b] : positions[a] > positions[b];
  });
  const std::int16_t width = NoteheadWidthOf(entry.duration);
  std::vector<bool> acrossStem(count, false);
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t previous = order[k - 1];
    const std::size_t current = order[k];
    const std::int32_t gap = positions[current] - positions[previous];
    acrossStem[current] = !acrossStem[previous] && (gap == 1 || gap == -1);
  }
  layout.heads.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A stem up has its heads on the left unless moved across; a stem down on the right.
    const bool right = layout.stemUp == acrossStem[i];
    layout.heads[i] = NoteheadPlace{entry.notes[i].noteID, layout.reference - (right ? 0 : width), width};
  }
  return layout;
}

}  // namespace simhost
