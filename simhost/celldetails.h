// The details the host hangs on a cell (one staff in one measure) that the
// score itself does not need: chord symbols and MIDI expressions. They are
// records of the document's record store, numbered by inci within their cell
// in the order they were added; these functions build and read them for the
// MusicXML code, the score builder and the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "simhost/document.h"
#include "simhost/hostmeaning.h"

namespace simhost {

// Adds a chord symbol to the cell as its next inci; answers the inci, or -1
// for an unknown staff or measure.
std::int16_t AddChordSymbol(Document& document, std::int16_t staff, std::int16_t measure, const ChordSymbol& chord);
// Answers the cell's chord symbols in inci order.
std::vector<ChordSymbol> ChordSymbols(const Document& document, std::int16_t staff, std::int16_t measure);

// Adds a MIDI expression to the cell as its next inci; answers the inci, or -1
// for an unknown staff or measure.
std::int16_t AddMidiExpression(Document& document, std::int16_t staff, std::int16_t measure,
                               const MidiExpression& expression);
// Answers the cell's MIDI expressions, inci 0 and up until the first missing
// inci.
std::vector<MidiExpression> MidiExpressions(const Document& document, std::int16_t staff, std::int16_t measure);

// The bytes of the records, as the host stores them.
RecordBytes ChordBytes(const ChordSymbol& chord);
ChordSymbol ReadChord(const RecordBytes& bytes);
RecordBytes MidiExpressionBytes(const MidiExpression& expression);
MidiExpression ReadMidiExpression(const RecordBytes& bytes);

}  // namespace simhost
