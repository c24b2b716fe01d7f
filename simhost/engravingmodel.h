// The substitute host's small engraving model: where it puts a note on the
// staff, which MIDI key a note record sounds, and the metrics it reports for
// an entry after laying it out (stem direction and ends, noteheads and their
// horizontal places). The real program computes these from its full layout;
// this model is only as rich as the library's questions need.
//
// Vertical units: 12 to a staff position (24 to a staff space), position 0
// (the top line) at 0, higher is larger. Horizontal units: an entry's
// reference position is kEntryLeftMargin plus kUnitsPerQuarter for every
// quarter note of its measure position.
//
// Rules of the model:
// - A note's staff position is its displacement plus the clef offset of the
//   entry's clef definition, plus the transposition interval of the staff,
//   plus the diatonic steps from C up to the tonic of the key in effect (the
//   staff's own key of the measure where it has one, else the measure's).
// - The stem points up when the chord's highest and lowest staff positions lie
//   on average below the middle line (-4); on or above it, down.
// - A stem up runs from the lowest notehead up past the highest by the stem
//   length of the entry's value (StemLengthOf); a stem down from the highest
//   down past the lowest.
// - Noteheads take the width of the entry's value (NoteheadWidthOf). Heads on
//   the right of the stem stand at the entry's reference position, heads on
//   the left one head width before it. A head stands on the side away from
//   the stem (left for a stem up, right for a stem down) unless it lies a
//   second from the previous head on that side, counted from the stem's base,
//   when it moves across the stem.
#pragma once

#include <cstdint>
#include <vector>

#include "simhost/document.h"
#include "tonaropdk/exentry.h"

namespace simhost {

// Layout of the entry-metrics record (200 bytes) the host fills.
namespace entrymetrics {
constexpr std::int32_t kSize = 200;
constexpr int kNoteItemCount = 0x08;  // 16-bit signed: number of note items
constexpr int kStemFlags = 0x0A;      // 32-bit: bit 0 the stem points up
constexpr int kStemTop = 0x22;        // 32-bit signed: upper end of the stem
constexpr int kReference = 0x26;      // 32-bit signed: horizontal reference of the entry
constexpr int kStemBottom = 0x2A;     // 32-bit signed: lower end of the stem
constexpr int kNoteItems = 0x38;      // 12 items of 12 bytes
constexpr int kNoteItemSize = 12;
constexpr int kItemX = 4;             // 32-bit signed: horizontal place of the head
constexpr int kItemWidth = 8;         // 16-bit signed: head width
constexpr int kItemNoteID = 10;       // 16-bit signed: the note's ID
constexpr std::uint32_t kStemUpBit = 0x1;
}  // namespace entrymetrics

constexpr std::int32_t kUnitsPerStaffPosition = 12;
constexpr std::int32_t kEntryLeftMargin = 24;
constexpr std::int32_t kUnitsPerQuarter = 96;
// The middle line of a five-line staff.
constexpr std::int32_t kMiddleLinePosition = -4;

// Answers the stem length the host gives an entry of this written duration
// (0 for values drawn without a stem: whole notes and longer).
std::int32_t StemLengthOf(std::int32_t duration);
// Answers the notehead width the host draws for this written duration.
std::int16_t NoteheadWidthOf(std::int32_t duration);

// Answers the clef offset of a clef definition: the staff position of C
// major's displacement 0 under the clef; 0 when the document has no definition.
std::int16_t ClefOffsetOf(const Document& document, std::int16_t clef);

// Answers the staff position of a note record of an entry that stands on
// `staff` in `measure` (the rule above); a clef without definition adds 0.
std::int32_t StaffPositionOf(const Document& document, std::int16_t staff, std::int16_t measure,
                             const EXENTRY& entry, const EXNOTE& note);

// Answers the MIDI key a note record sounds in a key (key value as pitch.h
// reads it); middle C is 60.
std::int32_t MidiKeyOf(const EXNOTE& note, std::uint16_t key);

// A notehead as the layout places it.
struct NoteheadPlace {
  std::int16_t noteID = 0;
  std::int32_t x = 0;
  std::int16_t width = 0;
};

// The layout of one entry.
struct EntryEngraving {
  bool stemUp = false;
  std::int32_t stemTop = 0;
  std::int32_t stemBottom = 0;
  std::int32_t reference = 0;
  std::vector<NoteheadPlace> heads;  // in the entry's note order; none for a rest
};

// Answers the layout of an entry that stands on `staff` in `measure`.
EntryEngraving EngraveEntry(const Document& document, std::int16_t staff, std::int16_t measure,
                            const EXENTRY& entry);

}  // namespace simhost
