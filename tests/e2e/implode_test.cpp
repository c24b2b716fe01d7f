// The implode command end to end: the real plug-in, reached through its
// exports, gathers layers 2 to 4 of a score in the substitute host into the
// chords of layer 1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/implodecheck.h"
#include "tests/e2e/implodefixture.h"
#include "tests/support/pluginlibrary.h"
#include "tonaropdk/exentry.h"
#include "zkexplodelayers/zkexports.h"

namespace {

using e2e::ImplodeFixture;
using simhost::SnapshotStaff;

// Two measures of one staff, layers 1 to 4 of each before and after the
// command over both measures. A slur is written as '(' and ')' after entries.
struct ImplodeCase {
  // Used as the generated test's name, so it must be a valid, unique identifier.
  const char* name;
  // Indexed [measure - 1][layer - 1]; an empty string leaves that layer unwritten.
  const char* before[2][4];
  // The expected text of each layer after the run, compared with Layer(); an empty string expects
  // the layer empty.
  const char* after[2][4];
  // Copied into the host's settings before the run; {false, true} hides layer 2, and HiddenLayer
  // then expects nothing imploded.
  std::vector<bool> hiddenLayers;
};

class ImplodeTable : public ImplodeFixture, public ::testing::WithParamInterface<ImplodeCase> {};

TEST_P(ImplodeTable, GathersTheLayersOfEveryMeasureThatCanImplode) {
  const ImplodeCase& c = GetParam();
  score.Staves(1).Measures(2);
  // Only layers whose text is non-empty are written, tested by its first character.
  for (std::int16_t measure = 1; measure <= 2; ++measure)
    for (std::int16_t layer = 1; layer <= 4; ++layer)
      if (*c.before[measure - 1][layer - 1] != 0) {
        ASSERT_TRUE(score.Layer(1, measure, layer, c.before[measure - 1][layer - 1])) << score.LastError();
      }
  host.settings.hiddenLayers = c.hiddenLayers;
  // Taken before the run so that a case expecting no change can be checked byte for byte below.
  const auto before = SnapshotStaff(host.document, 1);
  // Slots 1 to 1 over measures 1 to 2, whole measures.
  EXPECT_EQ(1, Implode(1, 1, 1, 2));
  for (std::int16_t measure = 1; measure <= 2; ++measure)
    for (std::int16_t layer = 1; layer <= 4; ++layer)
      EXPECT_EQ(c.after[measure - 1][layer - 1], Layer(1, measure, layer))
          << "measure " << measure << " layer " << layer;
  // The layer text need not show every byte of an entry, so when every layer's text is the same
  // before and after, the staff must also match its snapshot exactly.
  bool unchanged = true;
  for (int m = 0; m < 2; ++m)
    for (int l = 0; l < 4; ++l) unchanged = unchanged && std::string(c.before[m][l]) == c.after[m][l];
  if (unchanged) {
    EXPECT_EQ(before, SnapshotStaff(host.document, 1)) << "a staff left alone changes in no byte";
  }
  // The emptied entries of layers 2 to 4 must leave no tuplet, articulation or shape record keyed
  // to them.
  EXPECT_EQ("", e2e::FindLeftovers(host.document));
}

// Each row shows a rule the command keeps, decided per measure: in RhythmsDifferInOneMeasure
// measure 1 becomes C4-E4/2 D4-F4/2 while measure 2, whose layer 2 splits the whole note in two,
// stays as it was; in SamePitchInTwoLayers the E4 held by three layers comes back once.
const ImplodeCase kCases[] = {
    {"TwoLayersSameRhythm",
     {{"E4/2 F4/2", "C4/2 D4/2", "", ""}, {"G4/1", "E4/1", "", ""}},
     {{"C4-E4/2 D4-F4/2", "", "", ""}, {"E4-G4/1", "", "", ""}},
     {}},
    {"FourLayersSameRhythm",
     {{"B4/4 G4/4 F4/8 A4/8 r/4", "G4/4 E4/4 D4/8 r/8 r/4", "E4/4 C4/4 r/8 r/8 r/4", "C4/4 r/4 r/8 r/8 r/4"},
      {"", "", "", ""}},
     {{"C4-E4-G4-B4/4 C4-E4-G4/4 D4-F4/8 A4/8 r/4", "", "", ""}, {"", "", "", ""}},
     {}},
    {"RhythmsDifferInOneMeasure",
     {{"E4/2 F4/2", "C4/2 D4/2", "", ""}, {"G4/1", "E4/2 D4/2", "", ""}},
     {{"C4-E4/2 D4-F4/2", "", "", ""}, {"G4/1", "E4/2 D4/2", "", ""}},
     {}},
    {"RestInLayer1UnderNotesOfLayer2",
     {{"r/2 G4/2", "C4-E4/2 E4/2", "", ""}, {"r/1", "r/1", "", ""}},
     {{"C4-E4/2 E4-G4/2", "", "", ""}, {"r/1", "", "", ""}},
     {}},
    {"SamePitchInTwoLayers",
     {{"E4/2 G4/2", "E4/2 C4/2", "E4/2 G4/2", ""}, {"", "", "", ""}},
     {{"E4/2 C4-G4/2", "", "", ""}, {"", "", "", ""}},
     {}},
    {"TiesIntoAndOutOfAnImplodedMeasure",
     {{"E4/2 G4~/2", "C4/2 C4~/2", "", ""}, {"G4/2 A4/2", "C4~/2 D4/2", "", ""}},
     {{"C4-E4/2 C4~-G4~/2", "", "", ""}, {"C4~-G4/2 D4-A4/2", "", "", ""}},
     {}},
    {"TieOutOfAMeasureLeftAlone",
     {{"E4/2 G4/2", "C4/2 C4~/2", "", ""}, {"G4/1", "C4/2 D4/2", "", ""}},
     {{"C4-E4/2 C4~-G4/2", "", "", ""}, {"G4/1", "C4/2 D4/2", "", ""}},
     {}},
    {"Tuplet",
     {{"{3:2 E4/8 F4 G4} C5/4 r/2", "{3:2 C4/8 D4 E4} A4/4 r/2", "", ""}, {"", "", "", ""}},
     {{"{3:2/8 C4-E4/8 D4-F4/8 E4-G4/8} A4-C5/4 r/2", "", "", ""}, {"", "", "", ""}},
     {}},
    {"TupletInOneLayerOnly",
     {{"{3:2 E4/8 F4 G4} C5/4 r/2", "{3:2 C4/8 D4 E4} A4/4 r/2", "", ""},
      {"E4/8 F4/8 G4/4 r/2", "{3:2 C4/8 D4 E4} A4/4 r/2", "", ""}},
     {{"{3:2/8 C4-E4/8 D4-F4/8 E4-G4/8} A4-C5/4 r/2", "", "", ""},
      {"E4/8 F4/8 G4/4 r/2", "{3:2/8 C4/8 D4/8 E4/8} A4/4 r/2", "", ""}},
     {}},
    {"SlurOnLayer2",
     {{"E4/4 F4/4 G4/4 A4/4", "C4/4( D4/4 E4/4) F4/4", "", ""}, {"", "", "", ""}},
     {{"C4-E4/4( D4-F4/4 E4-G4/4) F4-A4/4", "", "", ""}, {"", "", "", ""}},
     {}},
    {"SlurRepeatedInLayer2IsDropped",
     {{"E4/4( F4/4) G4/4 A4/4", "C4/4( D4/4) E4/4( F4/4)", "", ""}, {"", "", "", ""}},
     {{"C4-E4/4( D4-F4/4) E4-G4/4( F4-A4/4)", "", "", ""}, {"", "", "", ""}},
     {}},
    {"ArticulationsJoinOneOfEachKind",
     {{"E4/2@s F4/2", "C4/2@sa D4/2@t", "", ""}, {"", "", "", ""}},
     {{"C4-E4/2@sa D4-F4/2@t", "", "", ""}, {"", "", "", ""}},
     {}},
    {"HiddenLayer",
     {{"E4/2 F4/2", "C4/2 D4/2", "", ""}, {"", "", "", ""}},
     {{"E4/2 F4/2", "C4/2 D4/2", "", ""}, {"", "", "", ""}},
     {false, true}},
    {"ChordPastTheHostsNoteLimit",
     {{"C4-D4-E4-F4-G4-A4-B4/1", "C5-D5-E5-F5-G5-A5/1", "", ""}, {"E4/1", "C4/1", "", ""}},
     {{"C4-D4-E4-F4-G4-A4-B4/1", "C5-D5-E5-F5-G5-A5/1", "", ""}, {"C4-E4/1", "", "", ""}},
     {}},
    {"Layer1EmptyWhereLayer2Holds",
     {{"", "C4/1", "", ""}, {"E4/1", "C4/1", "", ""}},
     {{"", "C4/1", "", ""}, {"C4-E4/1", "", "", ""}},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Table, ImplodeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ImplodeCase>& param) { return param.param.name; });

TEST_F(ImplodeFixture, DescribesItsOwnCommand) {
  char record[256];
  // Every byte starts as 0x5A, so a byte the plug-in does not write keeps that value; the check at
  // offset 196 catches writing past the description.
  std::memset(record, 0x5A, sizeof record);
  EXPECT_EQ(1, plugin.enumerate(0, 0, record));
  // The record is read through the description's layout to check its text fields.
  const ZKCommandDescription* description = reinterpret_cast<const ZKCommandDescription*>(record);
  EXPECT_STREQ("DI Veverer Odazoz", description->pluginName);
  EXPECT_STREQ("Implode notes in layers 2 to 4 into layer 1.", description->description);
  EXPECT_STREQ("Implode Layers", description->menuText);
  EXPECT_EQ(0x5A, std::uint8_t(record[196])) << "nothing past the 196 bytes is written";
  // Only the first call answers 1; the second, with 1 as its second argument, answers 0.
  EXPECT_EQ(0, plugin.enumerate(0, 1, record));
  EXPECT_EQ(1, plugin.menuStatus(0));
}

TEST_F(ImplodeFixture, LeavesTheSelectionsOtherStavesAndMeasuresAlone) {
  score.Staves(2).Measures(3);
  for (std::int16_t staff = 1; staff <= 2; ++staff)
    for (std::int16_t measure = 1; measure <= 3; ++measure) {
      ASSERT_TRUE(score.Layer(staff, measure, 1, "E4/2 F4/2"));
      ASSERT_TRUE(score.Layer(staff, measure, 2, "C4/2 D4/2"));
    }
  // Staff 2 lies outside slot 1, so it must keep every byte.
  const auto second = SnapshotStaff(host.document, 2);
  // Slots 1 to 1, measure 2 only: measures 1 and 3 of staff 1 keep both layers.
  EXPECT_EQ(1, Implode(1, 1, 2, 2));
  EXPECT_EQ("E4/2 F4/2", Layer(1, 1, 1));
  EXPECT_EQ("C4/2 D4/2", Layer(1, 1, 2));
  EXPECT_EQ("C4-E4/2 D4-F4/2", Layer(1, 2, 1));
  EXPECT_EQ("", Layer(1, 2, 2));
  EXPECT_EQ("C4/2 D4/2", Layer(1, 3, 2));
  EXPECT_EQ(second, SnapshotStaff(host.document, 2));
}

TEST_F(ImplodeFixture, AMeasureWithNotesOutsideTheSelectionIsLeftAlone) {
  score.Staves(1).Measures(2);
  for (std::int16_t measure = 1; measure <= 2; ++measure) {
    ASSERT_TRUE(score.Layer(1, measure, 1, "E4/2 F4/2"));
    ASSERT_TRUE(score.Layer(1, measure, 2, "C4/2 D4/2"));
  }
  // The region starts inside measure 1 and ends at the end of measure 2, so measure 1 has notes
  // outside it and is left whole, while measure 2 lies fully inside and implodes.
  EXPECT_EQ(1, Implode(simhost::Document::MakeRegion(1, 1, 1, 2, 1024, kEndOfMeasure)));
  EXPECT_EQ("E4/2 F4/2", Layer(1, 1, 1));
  EXPECT_EQ("C4/2 D4/2", Layer(1, 1, 2));
  EXPECT_EQ("C4-E4/2 D4-F4/2", Layer(1, 2, 1));
  EXPECT_EQ("", Layer(1, 2, 2));
}

TEST_F(ImplodeFixture, RestsOutsideTheSelectionDoNotKeepAMeasureFromImploding) {
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "E4/2 F4/2"));
  ASSERT_TRUE(score.Layer(1, 1, 2, "r/2 D4/2"));
  // Only layer 2's opening rest lies before the region's start; the measure still implodes, with
  // D4 joining F4 and the rest dropping since layer 1 already holds E4 there.
  EXPECT_EQ(1, Implode(simhost::Document::MakeRegion(1, 1, 1, 1, 2048, kEndOfMeasure)));
  EXPECT_EQ("E4/2 D4-F4/2", Layer(1, 1, 1));
  EXPECT_EQ("", Layer(1, 1, 2));
}

}  // namespace
