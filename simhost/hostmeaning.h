// What the substitute host makes of the bytes that the library carries as
// "the host's": where a tuplet keeps its ratio, which articulation definition
// is which mark, which smart-shape types are slurs, where each clef puts
// middle C, and the record tags the host keeps. Everything the host knows
// about these bytes is here and nowhere else. How the host lays notes out
// (staff positions, stems, noteheads, MIDI keys) is its engraving model, in
// engravingmodel.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "tonaropdk/extgf.h"
#include "tonaropdk/hostabi.h"

namespace simhost {

// Host time units: 1024 to the quarter note.
constexpr std::int32_t kQuarterNote = 1024;

// Record tags the host keeps (four characters, most significant byte first).
namespace tags {
constexpr EXTAG kMeasure = MakeTag('S', 'O', 'M', 'S');           // measure record, 26 bytes, key (measure, 0)
constexpr EXTAG kStaff = MakeTag('S', 'O', 'I', 'S');             // staff record, 114 bytes, key (staff, 0)
constexpr EXTAG kCurrentStaffSpec = MakeTag('S', 'O', 'S', 'C');  // staff at a place: key (staff, measure, position)
constexpr EXTAG kSystemStaff = MakeTag('S', 'O', 'I', 'u');       // key (system, place): 16-bit staff number
constexpr EXTAG kClefDef = MakeTag('g', 'b', 'c', 'f');           // clef definition, 18 bytes, key (clef index)
constexpr EXTAG kFrameHold = MakeTag('S', 'D', 'G', 'F');         // cell frame hold, 10 bytes, key (staff, measure, 0)
constexpr EXTAG kIndependentCell = MakeTag('d', 't', 'F', 'L');   // independent signatures of a cell
constexpr EXTAG kChord = MakeTag('S', 'D', 'C', 'h');             // chord symbol, cell detail
constexpr EXTAG kMidiExpression = MakeTag('d', 't', 'M', 'E');    // MIDI expression, cell detail
constexpr EXTAG kTuplet = MakeTag('E', 3, 'T', 'P');              // EDTTuplet2005, 30 bytes, key (entry, inci)
constexpr EXTAG kArticulation = MakeTag('e', 'd', 'I', 'M');      // articulation, 10 bytes, key (entry, inci)
constexpr EXTAG kArticulationDef = MakeTag('O', 4, 'I', 'X');     // articulation definition, 48 bytes, key (item, 0)
constexpr EXTAG kSmartShape = MakeTag('O', 8, 'S', 'x');          // smart shape, 92 bytes, key (shape, 0)
constexpr EXTAG kShapeMeasureMark = MakeTag('o', 't', 'M', 'x');  // measure mark, 12 bytes, key (measure, inci)
constexpr EXTAG kShapeEntryMark = MakeTag('e', 'd', 'E', 'x');    // entry mark, 10 bytes, key (entry, inci)
constexpr EXTAG kDotMod = MakeTag('e', 'd', 'D', 'M');            // dot modification, 10 bytes, key (entry, inci)
constexpr EXTAG kCenterShape = MakeTag('D', 3, 'C', 'x');         // centre shape, 22 bytes, key (shape, inci, 0)
constexpr EXTAG kGroup = MakeTag('S', 'D', 'N', 'G');             // staff group, key (first, second, 0)
// Texts and expressions (layouts in texts.h).
constexpr EXTAG kPageRawText = MakeTag('t', 'x', 'b', 'l');        // raw text of a page text, key (number, 0)
constexpr EXTAG kExpressionRawText = MakeTag('t', 'x', 'x', 'p');  // raw text of an expression, key (number, 0)
constexpr EXTAG kTextBlock = MakeTag('S', 'O', 'T', 'X');          // text block, 26 bytes, key (block, 0)
constexpr EXTAG kPageText = MakeTag('S', 'O', 'P', 'T');           // page text, 24 bytes, key (number, 0)
constexpr EXTAG kTextExpressionDef = MakeTag('S', 'O', 'D', 'T');  // text expression definition, key (definition, 0)
constexpr EXTAG kExpression = MakeTag('S', 'O', 'D', 'Y');         // expression, 24 bytes, key (measure, inci)
constexpr EXTAG kEnclosure = MakeTag('o', 't', 'D', 'e');          // enclosure, 12 bytes, key (definition, 0)
constexpr EXTAG kFontName = MakeTag('f', 'n', 't', 'N');           // font table: name bytes, key (font number, 0)
constexpr EXTAG kStaffList1 = MakeTag('o', 't', 'D', 'C');        // staff lists, four kinds: key (list, place),
constexpr EXTAG kStaffList2 = MakeTag('o', 't', 'd', 'c');        // 2 bytes each: a staff number
constexpr EXTAG kStaffList3 = MakeTag('o', 't', 'I', 'O');
constexpr EXTAG kStaffList4 = MakeTag('o', 't', 'i', 'o');
}  // namespace tags

// Record sizes the host uses for the records it writes itself.
constexpr std::int32_t kMeasureRecordSize = 26;
constexpr std::int32_t kStaffRecordSize = 114;
constexpr std::int32_t kClefDefSize = 18;
constexpr std::int32_t kFrameHoldSize = 10;
constexpr std::int32_t kArticulationSize = 10;
constexpr std::int32_t kArticulationDefSize = 48;
constexpr std::int32_t kSmartShapeSize = 92;
constexpr std::int32_t kShapeMeasureMarkSize = 12;
constexpr std::int32_t kShapeEntryMarkSize = 10;
constexpr std::int32_t kCenterShapeSize = 22;

// ---------------------------------------------------------------------------
// Tuplets. The host keeps a tuplet's ratio in the first eight bytes of
// EDTTuplet2005 (the bytes before the library's appearance word): `actualCount`
// notes of `actualUnit` take the time of `normalCount` notes of `normalUnit`.
// A triplet of eighths is {3, 512, 2, 512}. The tuplet starts at the entry it is
// keyed by and runs over the following entries of the frame until their
// written durations add up to actualCount x actualUnit.
struct TupletRatio {
  std::int16_t actualCount = 3;
  std::int16_t actualUnit = 512;
  std::int16_t normalCount = 2;
  std::int16_t normalUnit = 512;

  // Answers the written duration the tuplet spans (actualCount x actualUnit).
  std::int32_t WrittenSpan() const { return std::int32_t(actualCount) * actualUnit; }
  // Answers the time the tuplet takes in the measure (normalCount x normalUnit).
  std::int32_t ElapsedSpan() const { return std::int32_t(normalCount) * normalUnit; }
  // Answers whether the ratio can be applied (all four numbers positive).
  bool IsValid() const { return actualCount > 0 && actualUnit > 0 && normalCount > 0 && normalUnit > 0; }
  bool operator==(const TupletRatio& other) const {
    return actualCount == other.actualCount && actualUnit == other.actualUnit &&
           normalCount == other.normalCount && normalUnit == other.normalUnit;
  }
};

// Answers the ratio stored in a tuplet record.
inline TupletRatio ReadTupletRatio(const EDTTuplet2005& record) {
  std::int16_t words[4];
  std::memcpy(words, record.host00, sizeof(words));
  return TupletRatio{words[0], words[1], words[2], words[3]};
}

// Stores a ratio in a tuplet record; the other bytes are kept.
inline void WriteTupletRatio(EDTTuplet2005& record, const TupletRatio& ratio) {
  const std::int16_t words[4] = {ratio.actualCount, ratio.actualUnit, ratio.normalCount, ratio.normalUnit};
  std::memcpy(record.host00, words, sizeof(words));
}

// ---------------------------------------------------------------------------
// Articulation definitions. The host tells what an articulation definition
// stands for by its main symbol's character code (offset 0 of the 48-byte
// definition record) in the host's music font (font number 0).
enum class ArticulationKind {
  kStaccato,       // '.'
  kAccent,         // '>'
  kTenuto,         // '-'
  kStaccatissimo,  // '\''
  kMarcato,        // '^'
  kFermata,        // 'U'
  kInvertedFermata,  // 'n'
  kDetachedLegato,   // '_'
  kSpiccato,         // '!'
  kStress,           // '*'
  kUnstress,         // 'o'
  kSoftAccent,       // '<'
  kBreathMark,       // ','
  kCaesura,          // '/'
  kOther,          // any other symbol
};

// Answers the main symbol character the host uses for a kind ('?' for kOther).
inline std::uint8_t ArticulationSymbol(ArticulationKind kind) {
  switch (kind) {
    case ArticulationKind::kStaccato: return '.';
    case ArticulationKind::kAccent: return '>';
    case ArticulationKind::kTenuto: return '-';
    case ArticulationKind::kStaccatissimo: return '\'';
    case ArticulationKind::kMarcato: return '^';
    case ArticulationKind::kFermata: return 'U';
    case ArticulationKind::kInvertedFermata: return 'n';
    case ArticulationKind::kDetachedLegato: return '_';
    case ArticulationKind::kSpiccato: return '!';
    case ArticulationKind::kStress: return '*';
    case ArticulationKind::kUnstress: return 'o';
    case ArticulationKind::kSoftAccent: return '<';
    case ArticulationKind::kBreathMark: return ',';
    case ArticulationKind::kCaesura: return '/';
    case ArticulationKind::kOther: break;
  }
  return '?';
}

// Answers what a definition record (at least 1 byte) stands for.
inline ArticulationKind ArticulationKindOf(const std::uint8_t* definition) {
  switch (definition[0]) {
    case '.': return ArticulationKind::kStaccato;
    case '>': return ArticulationKind::kAccent;
    case '-': return ArticulationKind::kTenuto;
    case '\'': return ArticulationKind::kStaccatissimo;
    case '^': return ArticulationKind::kMarcato;
    case 'U': return ArticulationKind::kFermata;
    case 'n': return ArticulationKind::kInvertedFermata;
    case '_': return ArticulationKind::kDetachedLegato;
    case '!': return ArticulationKind::kSpiccato;
    case '*': return ArticulationKind::kStress;
    case 'o': return ArticulationKind::kUnstress;
    case '<': return ArticulationKind::kSoftAccent;
    case ',': return ArticulationKind::kBreathMark;
    case '/': return ArticulationKind::kCaesura;
    default: return ArticulationKind::kOther;
  }
}

// ---------------------------------------------------------------------------
// Smart-shape types (offset 0 of the smart-shape record). The explode command
// turns types 0/1 into 15 and 8/9 into 16 on the shapes it copies: the host
// reads these as slurs with a fixed direction becoming slurs whose direction
// follows the layer.
enum SmartShapeType : std::int16_t {
  kShapeSlurDown = 0,
  kShapeSlurUp = 1,
  kShapeDecrescendo = 2,     // hairpin closing
  kShapeCrescendo = 3,       // hairpin opening
  kShapeTrill = 4,
  kShapeOctaveUp = 5,        // 8va
  kShapeDashedSlurDown = 8,
  kShapeDashedSlurUp = 9,
  kShapeSlurAuto = 15,       // direction follows the layer
  kShapeDashedSlurAuto = 16, // direction follows the layer
};

// Answers whether the host draws a shape of this type as a slur (solid or dashed).
inline bool IsSlurType(std::int16_t type) {
  return type == kShapeSlurDown || type == kShapeSlurUp || type == kShapeDashedSlurDown ||
         type == kShapeDashedSlurUp || type == kShapeSlurAuto || type == kShapeDashedSlurAuto;
}

// Offsets inside the 92-byte smart-shape record.
constexpr int kShapeTypeOffset = 0;        // 16-bit signed type
constexpr int kShapeFlagsOffset = 4;       // 16-bit flags; 0x4000: attached to entries
constexpr int kShapeStartOffset = 6;       // 30-byte start end point
constexpr int kShapeEndOffset = 36;        // 30-byte end end point
constexpr std::uint16_t kShapeEntryAttached = 0x4000;
// Inside an end point: staff (16-bit), measure (16-bit), entry number or position (32-bit).
constexpr int kEndPointStaff = 0;
constexpr int kEndPointMeasure = 2;
constexpr int kEndPointEntry = 4;

// ---------------------------------------------------------------------------
// Clefs. The host's clef definitions are global records numbered from 0; the
// first 16-bit field is the staff position (0: top line, -8: bottom line)
// where C major's displacement 0, middle C, sits under the clef.
enum ClefIndex : std::int16_t {
  kClefTreble = 0,      // G clef on line 2
  kClefAlto = 1,        // C clef on line 3
  kClefTenor = 2,       // C clef on line 4
  kClefBass = 3,        // F clef on line 4
  kClefPercussion = 4,  // drawn like the alto position
  kClefTreble8vb = 5,   // G clef, sounding an octave lower
  kClefBass8vb = 6,     // F clef, sounding an octave lower
  kClefTreble8va = 7,   // G clef, sounding an octave higher
  kClefCount = 8,
};

// Answers the staff position of middle C under a clef; 0 for an unknown index.
inline std::int16_t ClefMiddleCPosition(std::int16_t clef) {
  static const std::int16_t positions[kClefCount] = {-10, -4, -2, 2, -4, -3, 9, -17};
  return (clef >= 0 && clef < kClefCount) ? positions[clef] : 0;
}

// Bits of the measure record's aux flags (offset 8) the host sets.
constexpr std::uint16_t kMeasureCarriesSmartShapes = 0x2000;

// ---------------------------------------------------------------------------
// Staff records (114 bytes). The current staff spec of a place is
// the staff's record with offset 4 holding the clef in effect there.
constexpr int kStaffClefOffset = 4;           // 16-bit clef index (current staff spec)
constexpr int kStaffTransposeOffset = 20;     // 16-bit transposition word
constexpr int kStaffSignatureFlagsOffset = 22;
constexpr int kStaffFullNameOffset = 30;      // 16-bit text block number of the full name
constexpr std::uint16_t kStaffIndependentKeys = 0x8000;
constexpr std::uint16_t kStaffIndependentTimes = 0x4000;
constexpr int kSystemStaffRecordSize = 24;
constexpr int kStaffListElementSize = 2;

// The host writes transpositions in the packing with bit 13 set: interval in
// the low byte, alteration in bits 8 to 11, both signed. No transposition is 0.
inline std::uint16_t EncodeTransposition(std::int16_t interval, std::int16_t alteration) {
  if (interval == 0 && alteration == 0) return 0;
  return std::uint16_t(0x2000 | ((alteration & 0x0F) << 8) | (interval & 0xFF));
}

// Reads either packing of a transposition word (bit 14 alone: none).
inline void DecodeTransposition(std::uint16_t word, std::int16_t* interval, std::int16_t* alteration) {
  *interval = 0;
  *alteration = 0;
  if ((word & ~0x4000) == 0) return;
  if ((word & 0x2000) != 0) {
    *interval = std::int16_t(std::int8_t(word & 0xFF));
    const int alter = (word & 0x0F00) >> 8;
    *alteration = std::int16_t((alter & 0x8) != 0 ? alter - 16 : alter);
  } else {
    const int interval6 = (word >> 6) & 63;
    const int alter6 = word & 63;
    *interval = std::int16_t((interval6 & 32) != 0 ? interval6 - 64 : interval6);
    *alteration = std::int16_t((alter6 & 32) != 0 ? alter6 - 64 : alter6);
  }
}

// Independent cell detail (10 bytes): the signatures a staff keeps for one
// measure when its staff record allows independent signatures.
constexpr std::int32_t kIndependentCellSize = 10;
constexpr int kIndependentKeyOffset = 0;       // 16-bit key value
constexpr int kIndependentBeatsOffset = 2;     // 16-bit beats
constexpr int kIndependentDurationOffset = 4;  // 16-bit beat duration
constexpr int kIndependentFlagsOffset = 8;
constexpr std::uint16_t kIndependentHasKey = 0x0800;
constexpr std::uint16_t kIndependentHasTime = 0x0400;

// Frame holds (10 bytes): offset 0 the clef the cell starts with; offset 6 the
// address of the caller's array of one 16-bit value per layer, which the host
// fills on a load with 1 for each layer of the cell that holds entries (only
// where addresses are 32 bits wide, as in the host's own process).
constexpr int kFrameHoldClefOffset = 0;
constexpr int kFrameHoldLayersOffset = 6;

// Measure metrics (80 bytes), filled by HK_GetMeasureMetrics: offset 0 the
// measure's width in host space units (a quarter note takes 288), offsets 0x0E
// and 0x12 the horizontal and vertical scaling in hundredths of a percent.
constexpr std::int32_t kMeasureMetricsSize = 80;
constexpr int kMetricsWidthOffset = 0;
constexpr int kMetricsHorizontalScaleOffset = 0x0E;
constexpr int kMetricsVerticalScaleOffset = 0x12;
constexpr std::int32_t kSpaceUnitsPerQuarter = 288;
constexpr std::int32_t kFullScale = 10000;

// ---------------------------------------------------------------------------
// Chord symbols (cell details "SDCh", 30 bytes) and MIDI expressions (cell
// details "dtME", 10 bytes), keyed (staff, measure, inci). The library carries
// both records whole; these are the host's readings of their bytes.
constexpr std::int32_t kChordSize = 30;
constexpr std::int32_t kMidiExpressionSize = 10;

// A chord symbol: where it stands in the measure, its root and bass as a
// diatonic step (0: C ... 6: B, -1: none) with an alteration in semitones, the
// host's chord-kind code, and which chord symbol of the measure it was made
// from when it was read from a file (-1: none).
struct ChordSymbol {
  std::int32_t position = 0;   // offset 20
  std::int16_t rootStep = -1;  // offset 0
  std::int16_t rootAlter = 0;  // offset 2
  std::int16_t kind = 0;       // offset 4
  std::int16_t bassStep = -1;  // offset 6
  std::int16_t bassAlter = 0;  // offset 8
  std::int16_t source = -1;    // offset 10; the other bytes are 0

  bool operator==(const ChordSymbol& other) const {
    return position == other.position && rootStep == other.rootStep && rootAlter == other.rootAlter &&
           kind == other.kind && bassStep == other.bassStep && bassAlter == other.bassAlter &&
           source == other.source;
  }
};

// A MIDI expression: a controller change at a position of the measure.
struct MidiExpression {
  std::int32_t position = 0;    // offset 0
  std::int16_t controller = 7;  // offset 4: the MIDI controller number
  std::int16_t value = 0;       // offset 6
  std::int16_t channel = 0;     // offset 8

  bool operator==(const MidiExpression& other) const {
    return position == other.position && controller == other.controller && value == other.value &&
           channel == other.channel;
  }
};

}  // namespace simhost
