// The score's staff groups and measure numbers as the substitute host keeps
// them: every <part-group> of the part list becomes a staff group from the
// first staff of its first part to the last staff of its last part, and the
// measure numbers of the first part become measure number regions, one per
// run of numbers that count up by one with the same text around them (a
// pickup numbered 0, restarts, implicit measures numbered "X1"...). The
// export writes each measure's number back from the host's regions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"

namespace musicxml {

class MxHostNumbering {
 public:
  // A part group of the part list: its first and last part (indexes into the
  // score's parts), names and symbol.
  struct PartGroup {
    std::int32_t firstPart = 0;
    std::int32_t lastPart = 0;
    std::string name;
    std::string abbreviation;
    std::string symbol;
  };

  // A measure number split into the text before its digits, its value and the
  // text after.
  struct MeasureNumber {
    std::string prefix;
    std::int32_t value = 0;
    std::string suffix;
  };

  // Gives the document the score's staff groups and measure number regions.
  static void Import(const MxScore &score, const MxHostBinding &binding, simhost::Document *document);
  // Sets every measure's number to the text the host's regions give it
  // (measures no region covers keep theirs).
  static void Export(const simhost::Document &document, MxScore *score);

  // Answers the part groups of the score's part list, in the order they start;
  // unmatched starts end at the last part.
  static std::vector<PartGroup> PartGroups(const MxScore &score);
  // Splits a measure number; false when it has no digits or they do not fit the
  // host's 16 bits.
  static bool ParseMeasureNumber(const std::string &text, MeasureNumber *number);
};

}  // namespace musicxml
