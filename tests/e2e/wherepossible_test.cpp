// The where-possible option: a staff that does not qualify over the whole
// selection has each of its passages exploded exactly as a selection of that
// passage alone is. Each case lays the same music on two staves, runs the
// command once with the option over the selection on staff 1, and once per
// passage without it on staff 2; both staves must then read alike, and the
// measures outside the passages must be as they were.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/explodefixture.h"

namespace {

using e2e::ExplodeFixture;

constexpr std::int16_t kLayers = 4;

// One measure of music: layer 1, and layer 2 where it holds music already.
struct MeasureMusic {
  const char* layer1;
  const char* layer2;  // "" when empty
};

struct PassageCase {
  const char* name;
  std::vector<MeasureMusic> measures;
  std::int32_t startPos;                            // the selection's offset into measure 1
  std::vector<std::pair<std::int16_t, std::int16_t>> passages;  // the runs exploded, as measures
  std::vector<const char*> expected;  // per measure, its layers joined by " | " after the run ("" for none)
};

void PrintTo(const PassageCase& c, std::ostream* out) { *out << c.name; }

const PassageCase kCases[] = {
    {"SplitByLayer2Music",
     {{"C4-E4/2 D4-F4/2", ""}, {"E4-G4/1", "C4/1"}, {"C4-E4-G4/2 r/2", ""}},
     0,
     {{1, 1}, {3, 3}},
     {"E4/2 F4/2 | C4/2 D4/2", "E4-G4/1 | C4/1", "G4/2 r/2 | E4/2 r/2 | C4/2 r/2"}},
    {"SplitByAFiveNoteChord",
     {{"C4-E4-G4-B4/1", ""}, {"C4-E4-G4-B4-D5/1", ""}, {"D4-F4/1", ""}},
     0,
     {{1, 1}, {3, 3}},
     {"B4/1 | G4/1 | E4/1 | C4/1", "C4-E4-G4-B4-D5/1", "F4/1 | D4/1"}},
    {"SplitByBoth",
     {{"C4-E4/1", ""},
      {"D4-F4/1", ""},
      {"C4-D4-E4-F4-G4/1", ""},
      {"E4-G4/1", ""},
      {"F4-A4/1", "F3/1"},
      {"G4-B4-D5/1", ""}},
     0,
     {{1, 2}, {4, 4}, {6, 6}},
     {"E4/1 | C4/1", "F4/1 | D4/1", "C4-D4-E4-F4-G4/1", "G4/1 | E4/1", "F4-A4/1 | F3/1", "D5/1 | B4/1 | G4/1"}},
    {"TieFromAPassageIntoAMeasureLeftAlone",
     {{"C4-E4/2 G4-C5~/2", ""}, {"C5/1", "C4/1"}},
     0,
     {{1, 1}},
     {"E4/2 C5~/2 | C4/2 G4/2", "C5/1 | C4/1"}},
    {"TupletAtThePassageEdge",
     {{"C4-E4/2 {3:2 D4-F4/4 E4-G4 F4-A4}", ""}, {"G4-B4/1", "G3/1"}},
     0,
     {{1, 1}},
     {"E4/2 {3:2/4 F4/4 G4/4 A4/4} | C4/2 {3:2/4 D4/4 E4/4 F4/4}", "G4-B4/1 | G3/1"}},
    {"SelectionStartingMidMeasure",
     {{"C4-E4/4 D4-F4/4 E4-G4/2", ""}, {"F4-A4/1", "F3/1"}, {"G4-B4/1", ""}},
     1024,
     {{1, 1}, {3, 3}},
     {"C4-E4/4 F4/4 G4/2 | r/4 D4/4 E4/2", "F4-A4/1 | F3/1", "B4/1 | G4/1"}},
    {"TwoPassagesOfDifferentLayers",
     {{"C4-E4-G4-B4/1", ""}, {"D4-F4/1", "A3/1"}, {"E4-G4/1", ""}},
     0,
     {{1, 1}, {3, 3}},
     {"B4/1 | G4/1 | E4/1 | C4/1", "D4-F4/1 | A3/1", "G4/1 | E4/1"}},
};

class WherePossible : public ExplodeFixture, public ::testing::WithParamInterface<PassageCase> {
 protected:
  void Lay(std::int16_t staff, const PassageCase& c) {
    for (std::size_t m = 0; m < c.measures.size(); ++m) {
      const std::int16_t measure = std::int16_t(m + 1);
      ASSERT_TRUE(score.Layer(staff, measure, 1, c.measures[m].layer1)) << score.LastError();
      if (*c.measures[m].layer2 != 0) {
        ASSERT_TRUE(score.Layer(staff, measure, 2, c.measures[m].layer2)) << score.LastError();
      }
    }
  }
  // The layers of a staff in a measure, joined by " | ", the empty ones left out.
  std::string Layers(std::int16_t staff, std::int16_t measure) const {
    std::string text;
    for (std::int16_t layer = 1; layer <= kLayers; ++layer) {
      const std::string music = Layer(staff, measure, layer);
      if (!music.empty()) text += (text.empty() ? "" : " | ") + music;
    }
    return text;
  }
};

TEST_P(WherePossible, ExplodesEachPassageAsASelectionOfItAlone) {
  const PassageCase& c = GetParam();
  const std::int16_t last = std::int16_t(c.measures.size());
  score.Staves(2).Measures(last);
  Lay(1, c);
  Lay(2, c);

  WriteOptions("ZKEXPLODELAYERS_WHERE_POSSIBLE=1\n");
  EXPECT_EQ(1, Explode(simhost::Document::MakeRegion(1, 1, 1, last, c.startPos, kEndOfMeasure)));
  WriteOptions("");
  for (const auto& passage : c.passages) {
    const std::int32_t start = passage.first == 1 ? c.startPos : 0;
    EXPECT_EQ(1, Explode(simhost::Document::MakeRegion(2, 2, passage.first, passage.second, start, kEndOfMeasure)));
  }
  for (std::int16_t measure = 1; measure <= last; ++measure) {
    SCOPED_TRACE("measure " + std::to_string(measure));
    EXPECT_EQ(c.expected[std::size_t(measure - 1)], Layers(1, measure));
    EXPECT_EQ(Layers(2, measure), Layers(1, measure));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WherePossible, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PassageCase>& param) { return param.param.name; });

class WherePossibleOption : public ExplodeFixture {};

TEST_F(WherePossibleOption, IsOffUnlessTheSettingsSayOne) {
  // Layer 2 holds music in measure 2: without the option the staff is left alone.
  const char* const values[] = {"0", "yes", "01", ""};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    host.document = simhost::Document();
    score.Staves(1).Measures(2);
    ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/1"));
    ASSERT_TRUE(score.Layer(1, 2, 1, "D4-F4/1"));
    ASSERT_TRUE(score.Layer(1, 2, 2, "A3/1"));
    WriteOptions(std::string("ZKEXPLODELAYERS_WHERE_POSSIBLE=") + value + "\n");
    EXPECT_EQ(1, Explode(1, 1, 1, 2));
    EXPECT_EQ("C4-E4/1", Layer(1, 1, 1));
    EXPECT_EQ("", Layer(1, 1, 2));
  }
  WriteOptions("zkexplodelayers_where_possible = 1\n");
  EXPECT_EQ(1, Explode(1, 1, 1, 2));
  EXPECT_EQ("E4/1", Layer(1, 1, 1));
  EXPECT_EQ("C4/1", Layer(1, 1, 2));
}

TEST_F(WherePossibleOption, LeavesAStaffThatQualifiesAsAWholeAsWithoutIt) {
  score.Staves(2).Measures(2);
  for (std::int16_t staff = 1; staff <= 2; ++staff) {
    ASSERT_TRUE(score.Layer(staff, 1, 1, "C4-E4/1"));
    ASSERT_TRUE(score.Layer(staff, 2, 1, "D4/2 r/2"));
  }
  // Measure 2 holds no chord: as a passage of its own it would be left as it is.
  WriteOptions("ZKEXPLODELAYERS_WHERE_POSSIBLE=1\n");
  EXPECT_EQ(1, Explode(1, 1, 1, 2));
  WriteOptions("");
  EXPECT_EQ(1, Explode(2, 2, 1, 2));
  for (std::int16_t measure = 1; measure <= 2; ++measure)
    for (std::int16_t layer = 1; layer <= kLayers; ++layer)
      EXPECT_EQ(Layer(2, measure, layer), Layer(1, measure, layer)) << measure << " " << layer;
  EXPECT_EQ("r/2 r/2", Layer(1, 2, 2)) << "layer 2 spans the staff exploded as a whole";
}

}  // namespace
