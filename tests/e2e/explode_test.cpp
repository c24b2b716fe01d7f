// The command end to end: the real plug-in explodes the chords of layer 1 of
// a score in the substitute host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/explodefixture.h"
#include "tonaropdk/exentry.h"

namespace {

using e2e::ExplodeFixture;
using simhost::Document;
using simhost::DescribeDifferences;
using simhost::SnapshotStaff;

// Adds nothing to ExplodeFixture. It only groups the single-scenario tests below, which all build
// a score, run the command through Explode and read layers back as text.
class ExplodeCommand : public ExplodeFixture {};

// One chord of each kind in a measure of layer 1, and what each layer holds afterwards.
struct ChordCase {
  // Used as the suffix of each generated test name by the generator lambda below, so it must be a
  // unique identifier.
  const char* name;
  bool duplicateUnisons;
  // Expected text of layers 1 to 4 of measure 1 after the run, in the same notation score.Layer
  // accepts; an empty string is a layer with no entries.
  const char* layers[4];
};

class ExplodeChords : public ExplodeFixture, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(ExplodeChords, SpreadsEachChordHighestToLowest) {
  const ChordCase& c = GetParam();
  score.Staves(1).Measures(1);
  // One measure with a four-note chord, a three-note chord, a two-note chord, a single note and a
  // rest. The four-note chord makes the staff use all four layers.
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4-B4/4 C4-E4-G4/4 D4-F4/8 A4/8 r/4")) << score.LastError();
  // With no option line the command does not copy single notes into the new layers, as the
  // UnisonsOff row shows.
  WriteOptions(c.duplicateUnisons ? "ZKEXPLODLAYERS_DUPLICATE_UNISONS=1\n" : "");
  // The four numbers select slots 1 to 1 and measures 1 to 1. The command answers 1 in every test
  // here, including those that change nothing, so only the layers show whether a staff was
  // exploded.
  EXPECT_EQ(1, Explode(1, 1, 1, 1));
  for (std::int16_t layer = 1; layer <= 4; ++layer)
    EXPECT_EQ(c.layers[layer - 1], Layer(1, 1, layer)) << "layer " << layer;
}

// Traced for UnisonsOff: C4-E4-G4-B4 gives B4, G4, E4, C4 down layers 1 to 4. C4-E4-G4 gives G4,
// E4, C4 and a rest in layer 4. D4-F4 gives F4, D4, then rests. A4 stays only in layer 1. With
// UnisonsOn the single A4 appears in every layer instead.
const ChordCase kChordCases[] = {
    {"UnisonsOff", false,
     {"B4/4 G4/4 F4/8 A4/8 r/4", "G4/4 E4/4 D4/8 r/8 r/4", "E4/4 C4/4 r/8 r/8 r/4", "C4/4 r/4 r/8 r/8 r/4"}},
    {"UnisonsOn", true,
     {"B4/4 G4/4 F4/8 A4/8 r/4", "G4/4 E4/4 D4/8 A4/8 r/4", "E4/4 C4/4 r/8 A4/8 r/4", "C4/4 r/4 r/8 A4/8 r/4"}},
};
// Names each instance after ChordCase::name, giving names such as
// Table/ExplodeChords.SpreadsEachChordHighestToLowest/UnisonsOn.
INSTANTIATE_TEST_SUITE_P(Table, ExplodeChords, ::testing::ValuesIn(kChordCases),
                         [](const ::testing::TestParamInfo<ChordCase>& param) { return param.param.name; });

// Two-note chords over three measures. The higher note stays in layer 1 and the lower one moves to
// layer 2. The rest opening measure 2 is repeated in layer 2, and layer 3 stays empty because no
// chord has three notes.
TEST_F(ExplodeCommand, NewEntriesAreNumberedAndKeepTheRhythmAcrossMeasures) {
  score.Staves(1).Measures(3);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/2 D4-F4/2"));
  ASSERT_TRUE(score.Layer(1, 2, 1, "r/4 E4-G4/2."));
  ASSERT_TRUE(score.Layer(1, 3, 1, "C4-G4/1"));
  EXPECT_EQ(1, Explode(1, 1, 1, 3));
  EXPECT_EQ("E4/2 F4/2", Layer(1, 1, 1));
  EXPECT_EQ("C4/2 D4/2", Layer(1, 1, 2));
  EXPECT_EQ("r/4 G4/2.", Layer(1, 2, 1));
  EXPECT_EQ("r/4 E4/2.", Layer(1, 2, 2));
  EXPECT_EQ("C4/1", Layer(1, 3, 2));
  EXPECT_EQ("", Layer(1, 1, 3));
  for (std::int16_t measure = 1; measure <= 3; ++measure)
    for (std::size_t i = 0; i < score.Entries(1, measure, 2).size(); ++i) {
      // Unary plus turns each field into a plain integer value before gtest takes it by reference.
      // Each new entry must get a nonzero number and the position and duration of the layer 1
      // entry at the same index.
      EXPECT_NE(0u, +Entry(1, measure, 2, i).entryNumber);
      EXPECT_EQ(+Entry(1, measure, 1, i).measurePos, +Entry(1, measure, 2, i).measurePos);
      EXPECT_EQ(+Entry(1, measure, 1, i).duration, +Entry(1, measure, 2, i).duration);
    }
}

// Staff 1 has music in layer 2, so it must stay byte for byte as it was. Staff 2, selected in the
// same run, is still exploded.
TEST_F(ExplodeCommand, OnlyQualifyingStavesChange) {
  score.Staves(2).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/1"));
  ASSERT_TRUE(score.Layer(1, 1, 2, "G4/1"));  // staff 1 already uses layer 2
  ASSERT_TRUE(score.Layer(2, 1, 1, "D4-F4/1"));
  const auto staff1 = SnapshotStaff(host.document, 1);
  EXPECT_EQ(1, Explode(1, 2, 1, 1));
  EXPECT_EQ(staff1, SnapshotStaff(host.document, 1));
  EXPECT_EQ("F4/1", Layer(2, 1, 1));
  EXPECT_EQ("D4/1", Layer(2, 1, 2));
}

// Staves the command must leave exactly as they are.
struct UntouchedCase {
  const char* name;
  const char* layer1;
  // When null, otherLayerNumber is ignored and only layer 1 gets music.
  const char* otherLayer;  // music for another layer, or null
  std::int16_t otherLayerNumber;
  // Copied into the host settings. Index 0 stands for layer 1, and an empty vector hides nothing.
  std::vector<bool> hiddenLayers;
  // The host's answer for how many layers it offers. A staff whose largest chord needs more layers
  // than this is left alone.
  std::int32_t reportedLayers;
};

class ExplodeUntouched : public ExplodeFixture, public ::testing::WithParamInterface<UntouchedCase> {};

// Any difference between the snapshots is printed in full so a failing case shows what the command
// touched.
TEST_P(ExplodeUntouched, LeavesTheStaffAsItWas) {
  const UntouchedCase& c = GetParam();
  host.settings.hiddenLayers = c.hiddenLayers;
  host.settings.maxLayersAnswer = c.reportedLayers;
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, c.layer1)) << score.LastError();
  if (c.otherLayer != nullptr) {
    ASSERT_TRUE(score.Layer(1, 1, c.otherLayerNumber, c.otherLayer));
  }
  const auto before = SnapshotStaff(host.document, 1);
  EXPECT_EQ(1, Explode(1, 1, 1, 1));
  const auto after = SnapshotStaff(host.document, 1);
  EXPECT_EQ(before, after) << DescribeDifferences(before, after);
}

// Each row breaks one condition for exploding: no chord of two or more notes, a chord over four
// notes, an empty or hidden layer 1, music already in another layer (even a hidden one), or a host
// offering too few layers.
const UntouchedCase kUntouchedCases[] = {
    {"SingleNotesOnly", "C4/2 D4/2", nullptr, 0, {}, 4},
    {"FiveNoteChord", "C4-E4-G4-B4-D5/2 C4-E4/2", nullptr, 0, {}, 4},
    {"Layer1Empty", "", nullptr, 0, {}, 4},
    {"Layer1Hidden", "C4-E4/1", nullptr, 0, {true}, 4},
    {"MusicInHiddenLayer3", "C4-E4/1", "G5/1", 3, {false, false, true}, 4},
    {"MusicInLayer4", "C4-E4/1", "r/2 G5/2", 4, {}, 4},
    {"FewerLayersThanTheChordNeeds", "C4-E4-G4/1", nullptr, 0, {}, 2},
    {"HostWithOneLayer", "C4-E4/1", nullptr, 0, {}, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, ExplodeUntouched, ::testing::ValuesIn(kUntouchedCases),
                         [](const ::testing::TestParamInfo<UntouchedCase>& param) { return param.param.name; });

// The region starts at position 2048, the second half note. The layer 2 note at position 0 lies
// before it and still stops the staff from being exploded.
TEST_F(ExplodeCommand, AnEntryOfLayer2OutsideTheSelectedPositionsStillCounts) {
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/2 D4-F4/2"));
  ASSERT_TRUE(score.Layer(1, 1, 2, "G5/4"));  // at position 0, before the selection
  const auto before = SnapshotStaff(host.document, 1);
  EXPECT_EQ(1, Explode(Document::MakeRegion(1, 1, 1, 1, 2048, kEndOfMeasure)));
  EXPECT_EQ(before, SnapshotStaff(host.document, 1));
}

// The largest chord has three notes, so exactly layers 2 and 3 are filled. The whole-note measure
// gets a whole rest in layer 3, and layer 4 gets nothing in either measure.
TEST_F(ExplodeCommand, ThreeNoteChordsMakeExactlyLayers2And3) {
  score.Staves(1).Measures(2);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4/2 D4-F4/2"));
  ASSERT_TRUE(score.Layer(1, 2, 1, "A4/1"));
  EXPECT_EQ(1, Explode(1, 1, 1, 2));
  EXPECT_EQ("G4/2 F4/2", Layer(1, 1, 1));
  EXPECT_EQ("E4/2 D4/2", Layer(1, 1, 2));
  EXPECT_EQ("C4/2 r/2", Layer(1, 1, 3));
  EXPECT_EQ("r/1", Layer(1, 2, 3));
  EXPECT_EQ("", Layer(1, 1, 4));
  EXPECT_EQ("", Layer(1, 2, 4));
}

// A tuplet over the first three eighths, then a quarter outside it. The tuplet is rebuilt around
// the same entries in layer 2.
TEST_F(ExplodeCommand, TupletsFollowIntoEveryNewLayer) {
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "{3:2/8 C4-E4/8 D4-F4/8 E4-G4/8} C4-E4/4 r/2")) << score.LastError();
  EXPECT_EQ(1, Explode(1, 1, 1, 1));
  EXPECT_EQ("{3:2/8 E4/8 F4/8 G4/8} E4/4 r/2", Layer(1, 1, 1));
  EXPECT_EQ("{3:2/8 C4/8 D4/8 E4/8} C4/4 r/2", Layer(1, 1, 2));
  // Only the entry the tuplet starts at carries the tuplet flag. The second tuplet note (index 1)
  // must not carry it either.
  EXPECT_NE(0u, Entry(1, 1, 2, 0).flags & kEntryTupletFlag);
  EXPECT_EQ(0u, Entry(1, 1, 2, 1).flags & kEntryTupletFlag);
}

TEST_F(ExplodeCommand, ArticulationsFollowIntoEveryNewLayerInsideTheRegion) {
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4/4@s D4-F4/4@a E4-G4/4@tm r/4@s")) << score.LastError();
  // From the second beat on: the first chord stays whole and its copies are fillers.
  EXPECT_EQ(1, Explode(Document::MakeRegion(1, 1, 1, 1, 1024, kEndOfMeasure)));
  // The rest's articulation stays on layer 1, and the first chord, outside the region, keeps its
  // notes and articulation.
  EXPECT_EQ("C4-E4-G4/4@s F4/4@a G4/4@tm r/4@s", Layer(1, 1, 1));
  // Only new entries that hold a note take the articulations: never a rest.
  EXPECT_EQ("r/4 D4/4@a E4/4@tm r/4", Layer(1, 1, 2));
  EXPECT_EQ("r/4 r/4 r/4 r/4", Layer(1, 1, 3));
  // Row 0 is layer 2 and row 1 is layer 3. Layer 3 is all rests because no chord inside the region
  // has a third note.
  const bool flagged[2][4] = {{false, true, true, false}, {false, false, false, false}};
  for (std::int16_t layer = 2; layer <= 3; ++layer)
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(flagged[layer - 2][i], (Entry(1, 1, layer, i).flags & kEntryArticulationFlag) != 0)
          << "layer " << layer << " entry " << i;
}

// With unisons copied, the single A4 reaches layer 2 together with its articulation. Without that,
// layer 2 gets a plain rest there. The rest of layer 1 never passes its articulation on.
TEST_F(ExplodeCommand, ASingleNoteDuplicatedIntoANewLayerKeepsItsArticulations) {
  struct Case {
    const char* options;
    const char* layer2;
  };
  const Case cases[] = {{"ZKEXPLODLAYERS_DUPLICATE_UNISONS=1\n", "C4/2@a A4/4@s r/4"},
                        {"ZKEXPLODLAYERS_DUPLICATE_UNISONS=0\n", "C4/2@a r/4 r/4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Starts each case from an empty document so the first case's result cannot feed the second.
    host.document = Document();
    WriteOptions(c.options);
    score.Staves(1).Measures(1);
    ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/2@a A4/4@s r/4@f")) << score.LastError();
    EXPECT_EQ(1, Explode(1, 1, 1, 1));
    EXPECT_EQ("E4/2@a A4/4@s r/4@f", Layer(1, 1, 1));
    EXPECT_EQ(c.layer2, Layer(1, 1, 2));
  }
}

// Slurs of layer 1 over two measures: entries 0-2 of measure 1 (type 1), entry
// 1 of measure 1 to entry 0 of measure 2 (type 8), entries 2-3 of measure 1 (type 3).
class ExplodeSlurs : public ExplodeFixture {
 protected:
  // Each AddSlur must answer nonzero, so a setup that could not add a slur stops the test before
  // the command runs.
  void SetUp() override {
    ExplodeFixture::SetUp();
    score.Staves(1).Measures(2);
    ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/4 D4-F4/4 E4-G4/4 F4-A4/4"));
    ASSERT_TRUE(score.Layer(1, 2, 1, "G4-B4/1"));
    ASSERT_NE(0, host.document.AddSlur(Number(1, 1, 0), Number(1, 1, 2), 1));
    ASSERT_NE(0, host.document.AddSlur(Number(1, 1, 1), Number(2, 0, 0), 8));
    ASSERT_NE(0, host.document.AddSlur(Number(1, 1, 2), Number(1, 1, 3), 3));
  }
  // The entry number of entry `index` of a measure's user layer (staff 1); the
  // layer is given for new layers, 1 otherwise.
  std::int32_t Number(std::int16_t measure, std::int16_t layer, std::int32_t index) const {
    // A layer of 0 also means layer 1, which lets Number(2, 0, 0) name entry 0 of measure 2.
    return score.EntryNumber(1, measure, layer == 0 ? 1 : layer, index);
  }
  // The slurs whose ends both lie in a user layer, as "measure.index-measure.index:type".
  std::vector<std::string> SlursOfLayer(std::int16_t layer) const {
    // A shape with only one end in the layer, or none, is left out, so a slur linking two layers
    // never shows here.
    std::vector<std::string> slurs;
    for (const simhost::EntryShape& shape : host.document.EntryShapes()) {
      const std::string start = PlaceOf(shape.startEntry, layer), end = PlaceOf(shape.endEntry, layer);
      if (!start.empty() && !end.empty()) slurs.push_back(start + "-" + end + ":" + std::to_string(shape.type));
    }
    return slurs;
  }

 private:
  // Looks only through measures 1 and 2 of staff 1, matching the fixture's score. It answers an
  // empty string when the entry is not in that layer.
  std::string PlaceOf(std::int32_t entryNumber, std::int16_t layer) const {
    for (std::int16_t measure = 1; measure <= 2; ++measure)
      for (std::size_t i = 0; i < score.Entries(1, measure, layer).size(); ++i)
        if (std::int32_t(score.Entries(1, measure, layer)[i].entryNumber) == entryNumber)
          return std::to_string(measure) + "." + std::to_string(i);
    return "";
  }
};

// The chords have two notes, so only layer 2 is made and it gets a copy of every slur. Types 1 and
// 8 change to 15 and 16 in the copies while type 3 is kept.
TEST_F(ExplodeSlurs, EveryNewLayerGetsTheSlursBetweenItsOwnEntries) {
  EXPECT_EQ(1, Explode(1, 1, 1, 2));
  const std::vector<std::string> original = {"1.0-1.2:1", "1.1-2.0:8", "1.2-1.3:3"};
  EXPECT_EQ(SlursOfLayer(1), original) << "layer 1 keeps its own slurs";
  EXPECT_EQ(SlursOfLayer(2), (std::vector<std::string>{"1.0-1.2:15", "1.1-2.0:16", "1.2-1.3:3"}));
  EXPECT_TRUE(SlursOfLayer(3).empty());
  // Every entry of layer 2 in measure 1 ends at least one copied slur, and so does the first entry
  // of measure 2.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NE(0, Entry(1, 1, 2, i).flags2 & kEntrySmartShapeFlag) << "entry " << i;
  EXPECT_NE(0, Entry(1, 2, 2, 0).flags2 & kEntrySmartShapeFlag);
}

TEST_F(ExplodeSlurs, ASlurStartingBeforeTheRegionIsNotCopied) {
  // From the second beat of measure 1 on: the slur from entry 0 starts outside.
  EXPECT_EQ(1, Explode(Document::MakeRegion(1, 1, 1, 2, 1024, kEndOfMeasure)));
  // The slur from entry 0 is dropped, while the slurs starting at entries 1 and 2 are copied,
  // including the one ending in measure 2.
  EXPECT_EQ(SlursOfLayer(2), (std::vector<std::string>{"1.1-2.0:16", "1.2-1.3:3"}));
  // Entry 0 of layer 2 ends no copied shape, so it must not carry the smart-shape flag.
  EXPECT_EQ(0, Entry(1, 1, 2, 0).flags2 & kEntrySmartShapeFlag);
}

TEST_F(ExplodeSlurs, AStaffWhoseSlurCopiesFindNoShapeNumberStaysAsItWas) {
  // The host's smart-shape numbers are 16 bits: with the last one taken, no copy
  // can be numbered, and none may wrap round to 0.
  host.document.Records().Save(simhost::tags::kSmartShape, simhost::ItemKey(0xFFFF), simhost::RecordBytes(92, 0));
  const auto before = SnapshotStaff(host.document, 1);
  const std::size_t shapes = host.document.Records().Count(simhost::tags::kSmartShape);
  EXPECT_EQ(1, Explode(1, 1, 1, 2));
  EXPECT_EQ(before, SnapshotStaff(host.document, 1)) << DescribeDifferences(before, SnapshotStaff(host.document, 1));
  // The shape count is checked as well, so the staff cannot have been left unchanged while copies
  // were still added.
  EXPECT_EQ(shapes, host.document.Records().Count(simhost::tags::kSmartShape));
}

// Equal pitches sort the same, so their written order settles it: the tied C4, written first, goes
// down to layer 2.
TEST_F(ExplodeCommand, ARepeatedPitchSendsTheEarlierCopyDown) {
  score.Staves(1).Measures(1);
  // The tie tells the two copies of C4 apart.
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4~-C4/1"));
  EXPECT_EQ(1, Explode(1, 1, 1, 1));
  EXPECT_EQ("C4/1", Layer(1, 1, 1));
  EXPECT_EQ("C4~/1", Layer(1, 1, 2));
}

// The region runs from position 2048 of measure 1 to 2047 of measure 2. The first two chords of
// measure 1 and the second half of measure 2 lie outside it.
TEST_F(ExplodeCommand, ARegionFromMidMeasureLeavesEarlierChordsWholeWithMarkedFillers) {
  score.Staves(1).Measures(2);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/4 D4-F4/4 E4-G4/4 F4-A4/4"));
  ASSERT_TRUE(score.Layer(1, 2, 1, "G4-B4/2 A4-C5/2"));
  // From the third beat of measure 1 up to the first half of measure 2.
  EXPECT_EQ(1, Explode(Document::MakeRegion(1, 1, 1, 2, 2048, 2047)));
  EXPECT_EQ("C4-E4/4 D4-F4/4 G4/4 A4/4", Layer(1, 1, 1));
  EXPECT_EQ("r/4 r/4 E4/4 F4/4", Layer(1, 1, 2));
  EXPECT_EQ("B4/2 A4-C5/2", Layer(1, 2, 1));
  EXPECT_EQ("G4/2 r/2", Layer(1, 2, 2));
  // Only rests standing for chords outside the region carry the filler mark. The new entries
  // inside it, and layer 1 itself, do not.
  const std::uint32_t expectedMarks[] = {kEntryFillerRestMark, kEntryFillerRestMark, 0, 0};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(expectedMarks[i], Entry(1, 1, 2, i).flags & kEntryFillerRestMark) << "entry " << i;
  EXPECT_EQ(0u, Entry(1, 2, 2, 0).flags & kEntryFillerRestMark);
  EXPECT_EQ(kEntryFillerRestMark, Entry(1, 2, 2, 1).flags & kEntryFillerRestMark);
  EXPECT_EQ(0u, Entry(1, 1, 1, 0).flags & kEntryFillerRestMark);
}

// Each region is empty, reversed, or lies past the score's slots. The command still answers 1 and
// leaves both staves, including the one with a three-note chord, exactly as they were.
TEST_F(ExplodeCommand, OddRegionsChangeNothing) {
  struct OddRegion {
    const char* name;
    EREGION region;
  };
  const OddRegion cases[] = {
      {"empty", EREGION{}},
      {"reversed slots", Document::MakeRegion(2, 1, 1, 1)},
      {"start past end in one measure", Document::MakeRegion(1, 2, 1, 1, 3072, 1024)},
      {"reversed measures", Document::MakeRegion(1, 2, 2, 1)},
      {"slots past the score", Document::MakeRegion(3, 5, 1, 1)},
  };
  score.Staves(2).Measures(2);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/2 D4-F4/2"));
  ASSERT_TRUE(score.Layer(2, 2, 1, "C4-E4-G4/1"));
  const auto staff1 = SnapshotStaff(host.document, 1);
  const auto staff2 = SnapshotStaff(host.document, 2);
  for (const OddRegion& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(1, Explode(c.region));
    EXPECT_EQ(staff1, SnapshotStaff(host.document, 1));
    EXPECT_EQ(staff2, SnapshotStaff(host.document, 2));
  }
}

// A last measure of 30 is limited to the document's 2 measures. The chord in measure 2 is exploded
// and no measures are added.
TEST_F(ExplodeCommand, MeasuresPastTheEndOfTheDocumentAreLimitedToIt) {
  score.Staves(1).Measures(2);
  ASSERT_TRUE(score.Layer(1, 2, 1, "C4-E4/1"));
  EXPECT_EQ(1, Explode(1, 1, 1, 30));
  EXPECT_EQ("E4/1", Layer(1, 2, 1));
  EXPECT_EQ("C4/1", Layer(1, 2, 2));
  EXPECT_EQ(2, host.document.MeasureCount());
}

// The first run fills layer 2, so on the second run the staff no longer qualifies and the snapshot
// after the first run must hold.
TEST_F(ExplodeCommand, ASecondRunFindsLayer2TakenAndChangesNothing) {
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4/1"));
  EXPECT_EQ(1, Explode(1, 1, 1, 1));
  const auto once = SnapshotStaff(host.document, 1);
  EXPECT_EQ(1, Explode(1, 1, 1, 1));
  EXPECT_EQ(once, SnapshotStaff(host.document, 1));
}

}  // namespace
