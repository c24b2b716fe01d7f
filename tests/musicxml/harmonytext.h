// Chord symbols for the tests: MusicXML <harmony> elements, and real pieces
// given chord symbols they do not have.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One chord symbol put into a piece: in measure `measure` (from 1, counted in
// the document's first part), at the start of the measure, on `staff`.
struct InsertedHarmony {
  int measure;
  int staff;
  std::string element;  // the <harmony> element's text
};

// Answers a <harmony> element: root like "C", "F#", "Bb"; kind a <kind> value;
// bass like root or empty; offset in divisions (0: none written); staff (0:
// none written).
std::string Harmony(const std::string& root, const std::string& kind, const std::string& bass = std::string(),
                    int offset = 0, int staff = 0);

// Answers the text of a score with a chord symbol put at the start of every
// `every`-th measure of its first part (measures 1, 1 + every, ...), on staff
// 1, and every 2 x `every`-th also one on the part's last staff when it has
// several; `inserted` receives them in document order.
std::string WithChordSymbols(const std::string& score, int every, std::vector<InsertedHarmony>* inserted);

// Answers the text of every <harmony> element of a document, in document order.
std::vector<std::string> HarmonyTexts(const std::string& score);

}  // namespace testsupport
