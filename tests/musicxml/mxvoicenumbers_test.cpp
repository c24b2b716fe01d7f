// The export's guard against crowded staves: a written part may show at most
// four voices on a staff (readers keep no more), or as many as it was read with.
#include <gtest/gtest.h>

#include "musicxml/reading/mxreader.h"
#include "musicxml/hostexport/mxvoicenumbers.h"
#include "tests/musicxml/scoretext.h"

namespace {

using testsupport::Note;

// A part whose staff 1 holds one eighth note per voice given, one after the other.
musicxml::MxPart PartOfVoices(const std::vector<int>& voices) {
  std::string measure;
  for (int voice : voices) measure += Note("C5", 2, "eighth", voice, "", 1);
  measure += Note("C3", 16, "whole", 5, "", 2).insert(0, "<backup><duration>" + std::to_string(2 * voices.size()) +
                                                            "</duration></backup>");
  musicxml::MxScore score;
  const musicxml::MxResult read =
      musicxml::MxReader::ReadMemory(testsupport::ScoreWith(measure, std::string(), 2), "voices.musicxml", &score);
  EXPECT_TRUE(read) << read.Message();
  return score.parts.at(0);
}

TEST(MxVoiceNumbers, RefusesAWrittenPartThatShowsMoreVoicesOnAStaffThanReadersKeep) {
  struct Case {
    const char* name;
    std::vector<int> read, written;
    const char* problem;  // "" when the written part is fine
  };
  const Case cases[] = {
      {"four voices", {1, 1, 1, 1, 1}, {1, 2, 3, 4, 1}, ""},
      {"a fifth voice", {1, 1, 1, 1, 1}, {1, 2, 3, 4, 6}, "staff 1 of part \"P1\" would show 5 voices (1, 2, 3, 4, 6)"},
      {"five voices already read", {1, 2, 3, 4, 6}, {1, 2, 3, 4, 6}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const musicxml::MxVoiceNumbers numbers(PartOfVoices(c.read));
    const std::string problem = numbers.Check(PartOfVoices(c.written));
    if (*c.problem == '\0') {
      EXPECT_EQ("", problem);
    } else {
      EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
    }
  }
}

}  // namespace
