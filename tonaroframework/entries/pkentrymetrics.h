// The host's engraving metrics of one entry and of its measure, as the host
// reports them after laying the music out: the stem, the noteheads and the
// scaling that turns them into page units. The records are the host's; only
// the fields below are read.
#pragma once

#include <cstdint>

#include "tonaroframework/foundation/pkbase.h"
#include "tonaroframework/score/pkmeasuremetrics.h"

class PKNoteEntry;

class PKEntryMetrics : public __PKBase {
 public:
  static constexpr int kEntryRecordSize = 200;
  static constexpr int kMaxNoteItems = 12;

  // Answers "PKEntryMetrics".
  const char* ClassName() override { return "PKEntryMetrics"; }

  // Asks the host for the entry's metrics (the record zero-filled first);
  // false when the host refuses. A success clears the class-wide update request.
  bool LoadEntry(PKNoteEntry* entry);
  // Asks for the entry's metrics and then its measure's; false when either
  // query is refused. The update request is cleared only when both succeed.
  bool LoadEntryAndMeasure(PKNoteEntry* entry);

  // Answers whether the host drew the stem up.
  bool IsStemUp() const;
  // Answer the upper and the lower end of the stem.
  std::int32_t GetStemTop() const { return _Read32(0x22); }
  std::int32_t GetStemBottom() const { return _Read32(0x2A); }
  // Answers the entry's horizontal reference position.
  std::int32_t GetReferencePosition() const { return _Read32(0x26); }
  // Answers the number of note items (0 to 12).
  int GetNoteItemCount() const;
  // Answer the horizontal position, head width and note ID of note item `index` (0 to 11).
  std::int32_t GetItemPosition(int index) const { return _Read32(_ItemOffset(index) + 4); }
  std::int16_t GetItemWidth(int index) const { return _Read16(_ItemOffset(index) + 8); }
  std::int16_t GetItemNoteID(int index) const { return _Read16(_ItemOffset(index) + 10); }
  // Answer the measure's horizontal and vertical scaling divisors.
  std::int32_t GetHorizontalDivisor() const { return _measure.GetSigned32(0x0E); }
  std::int32_t GetVerticalDivisor() const { return _measure.GetSigned32(0x12); }

  // Answers value x 10000 / divisor truncated toward zero, kept to 16 bits and
  // read as signed; -1 when the divisor is 0.
  static int Scale(std::int32_t value, std::int32_t divisor);

 private:
  bool _QueryEntry(PKNoteEntry* entry);
  static int _ItemOffset(int index) { return 0x38 + 12 * index; }
  std::int32_t _Read32(int offset) const;
  std::int16_t _Read16(int offset) const;

  std::uint8_t _entryRecord[kEntryRecordSize] = {};
  PKMeasureMetrics _measure;  // created zeroed: one query per object
};
