/*
 * Builds, stores and reads the chord symbol and MIDI expression records kept on one cell. Each Add
 * function packs its value into a fixed-size byte buffer and passes it to AddDetail. AddDetail
 * checks the staff and measure, then creates the record under the key (staff, measure, inci). The
 * list functions walk the store with Details from the cell's first possible key and unpack each
 * record with the matching Read function. Each Bytes/Read pair must therefore use the same byte
 * layout.
 */
#include "simhost/celldetails.h"

#include <cstdint>
#include <cstring>

#include "simhost/recordbytes.h"

namespace simhost {
namespace {

// A cell exists when its staff is in the score order and its measure lies from 1 to the measure
// count.
bool IsCell(const Document& document, std::int16_t staff, std::int16_t measure) {
  return document.HasStaff(staff) && measure >= 1 && measure <= document.MeasureCount();
}

// Stores the record as the cell's next inci.
std::int16_t AddDetail(Document& document, EXTAG tag, std::int16_t staff, std::int16_t measure, RecordBytes bytes) {
  if (!IsCell(document, staff, measure)) return -1;
  // An inci of -1 asks Create for the cell's next free inci; Create writes the chosen key back,
  // and the inci is read from its third number.
  RecordKey key = TripleKey(staff, measure, -1);
  if (!document.Records().Create(tag, &key, std::move(bytes))) return -1;
  return std::int16_t(KeyNumbers(tag, key)[2]);
}

// Reads every record of the cell in inci order, gaps included.
template <class Detail, class Read>
std::vector<Detail> Details(const Document& document, EXTAG tag, std::int16_t staff, std::int16_t measure, Read read) {
  std::vector<Detail> details;
  // Starting below every possible inci makes the first Next land on the cell's lowest record, if
  // there is one.
  RecordKey key = TripleKey(staff, measure, INT16_MIN);
  while (document.Records().Next(tag, &key)) {
    const std::vector<std::int64_t> numbers = KeyNumbers(tag, key);
    // Next moves in key order, so the first key of another staff or measure ends the cell's
    // records.
    if (numbers[0] != staff || numbers[1] != measure) break;
    details.push_back(read(*document.Records().Find(tag, key)));
  }
  return details;
}

}  // namespace

// Starts from a zeroed buffer of kChordSize bytes, so bytes no field writes stay 0; the 32-bit
// position sits at 20, after six 16-bit fields at 0 to 10.
RecordBytes ChordBytes(const ChordSymbol& chord) {
  RecordBytes bytes(std::size_t(kChordSize), 0);
  WriteAt(bytes, 20, chord.position);
  WriteAt(bytes, 0, chord.rootStep);
  WriteAt(bytes, 2, chord.rootAlter);
  WriteAt(bytes, 4, chord.kind);
  WriteAt(bytes, 6, chord.bassStep);
  WriteAt(bytes, 8, chord.bassAlter);
  WriteAt(bytes, 10, chord.source);
  return bytes;
}

ChordSymbol ReadChord(const RecordBytes& bytes) {
  ChordSymbol chord;
  chord.position = ReadAt<std::int32_t>(bytes, 20);
  chord.rootStep = ReadAt<std::int16_t>(bytes, 0);
  chord.rootAlter = ReadAt<std::int16_t>(bytes, 2);
  chord.kind = ReadAt<std::int16_t>(bytes, 4);
  chord.bassStep = ReadAt<std::int16_t>(bytes, 6);
  chord.bassAlter = ReadAt<std::int16_t>(bytes, 8);
  chord.source = ReadAt<std::int16_t>(bytes, 10);
  return chord;
}

// Position is the 32-bit word at 0; controller, value and channel follow as 16-bit words at 4, 6
// and 8.
RecordBytes MidiExpressionBytes(const MidiExpression& expression) {
  RecordBytes bytes(std::size_t(kMidiExpressionSize), 0);
  WriteAt(bytes, 0, expression.position);
  WriteAt(bytes, 4, expression.controller);
  WriteAt(bytes, 6, expression.value);
  WriteAt(bytes, 8, expression.channel);
  return bytes;
}

MidiExpression ReadMidiExpression(const RecordBytes& bytes) {
  MidiExpression expression;
  expression.position = ReadAt<std::int32_t>(bytes, 0);
  expression.controller = ReadAt<std::int16_t>(bytes, 4);
  expression.value = ReadAt<std::int16_t>(bytes, 6);
  expression.channel = ReadAt<std::int16_t>(bytes, 8);
  return expression;
}

std::int16_t AddChordSymbol(Document& document, std::int16_t staff, std::int16_t measure, const ChordSymbol& chord) {
  return AddDetail(document, tags::kChord, staff, measure, ChordBytes(chord));
}

std::vector<ChordSymbol> ChordSymbols(const Document& document, std::int16_t staff, std::int16_t measure) {
  return Details<ChordSymbol>(document, tags::kChord, staff, measure, ReadChord);
}

std::int16_t AddMidiExpression(Document& document, std::int16_t staff, std::int16_t measure,
                               const MidiExpression& expression) {
  return AddDetail(document, tags::kMidiExpression, staff, measure, MidiExpressionBytes(expression));
}

std::vector<MidiExpression> MidiExpressions(const Document& document, std::int16_t staff, std::int16_t measure) {
  return Details<MidiExpression>(document, tags::kMidiExpression, staff, measure, ReadMidiExpression);
}

}  // namespace simhost
