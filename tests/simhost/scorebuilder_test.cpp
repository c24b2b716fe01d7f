// The test notation: what it stores and how it reads back.
#include "simhost/scorebuilder.h"

#include <gtest/gtest.h>

#include "simhost/pitch.h"

// Packed host fields are compared as values, +(field): the checks take
// references, which a packed field at an odd address cannot give.
namespace {

// Each test starts with two staves and three measures. Only the third measure has a key, with key
// value 1. Cells are addressed as staff, measure, layer, and going by the calls below, all three
// are counted from 1.
class ScoreBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    score.Staves(2).Measures(2);
    document.AddMeasure(simhost::TimeSignature(), simhost::MakeKeyValue(1));  // measure 3: G major
  }
  simhost::Document document;
  // The builder is declared after the document, so members are built in that order and it is given
  // a document that already exists.
  simhost::ScoreBuilder score{document};
};

TEST_F(ScoreBuilder, StoresChordsRestsAndValues) {
  // The durations are a quarter at 1024, a dotted eighth at 768, a sixteenth at 256 and a half at
  // 2048. They add up to positions 0, 1024, 1792 and 2048.
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4/4 r/8. D4/16 F#4/2"));
  const auto& entries = score.Entries(1, 1, 1);
  ASSERT_EQ(entries.size(), 4u);

  const EXENTRY& chord = entries[0];
  EXPECT_EQ(chord.duration, 1024);
  EXPECT_EQ(+(chord.measurePos), 0);
  EXPECT_EQ(+(chord.flags), kEntryNoteFlag);
  ASSERT_EQ(chord.noteCount, 3);
  for (std::int16_t n = 0; n < 3; ++n) {
    // Displacement counts steps from the key's tonic, C here, so C, E and G give 0, 2 and 4, and
    // F# gives 3.
    EXPECT_EQ(chord.notes[n].displacement, 2 * n);
    EXPECT_EQ(chord.notes[n].noteID, n + 1);
    EXPECT_EQ(+(chord.notes[n].flags), kNoteCreatedFlag | (std::uint32_t(n + 1) << 16));
  }
  EXPECT_NE(+(chord.entryNumber), 0u);

  EXPECT_EQ(+(entries[1].flags), 0u);
  EXPECT_EQ(entries[1].noteCount, 0);
  EXPECT_EQ(entries[1].duration, 768);
  EXPECT_EQ(+(entries[1].measurePos), 1024);
  EXPECT_EQ(+(entries[2].measurePos), 1792);
  EXPECT_EQ(+(entries[3].measurePos), 2048);
  EXPECT_EQ(entries[3].notes[0].displacement, 3);
  EXPECT_EQ(entries[3].notes[0].raiseLower, 1);
  EXPECT_EQ(score.Describe(1, 1, 1), "C4-E4-G4/4 r/8. D4/16 F#4/2");
  // EntryNumber takes a zero-based entry index. Index 4 is past the end and gives 0.
  EXPECT_EQ(score.EntryNumber(1, 1, 1, 3), std::int32_t(entries[3].entryNumber));
  EXPECT_EQ(score.EntryNumber(1, 1, 1, 4), 0);
}

TEST_F(ScoreBuilder, SpellsInTheKeyOfTheMeasureAndUsesTheCellsClef) {
  ASSERT_TRUE(document.SetClef(2, 3, simhost::kClefBass));
  // In this G major measure, G4 is displacement 0 and F# is in the signature. F natural therefore
  // needs raiseLower -1.
  ASSERT_TRUE(score.Layer(2, 3, 2, "G4 F#4 F4"));
  const auto& entries = score.Entries(2, 3, 2);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].notes[0].displacement, 0);
  EXPECT_EQ(entries[1].notes[0].raiseLower, 0);
  EXPECT_EQ(entries[2].notes[0].raiseLower, -1);
  EXPECT_EQ(entries[2].clefIndex, simhost::kClefBass);
  EXPECT_EQ(+(entries[2].measurePos), 2048);  // the value carries on: quarters
  // Describe writes a value on every note, even where the notation left it to carry on.
  EXPECT_EQ(score.Describe(2, 3, 2), "G4/4 F#4/4 F4/4");
  EXPECT_TRUE(score.Entries(2, 3, 1).empty());
}

TEST_F(ScoreBuilder, SpellsInTheStaffsOwnKeyAndClefChangesInsideTheMeasure) {
  ASSERT_TRUE(score.StaffKey(1, 3, simhost::MakeKeyValue(-3)));  // E-flat major on staff 1 only
  // The alto clef starts at position 2048, so the entry at 1024 still uses treble and the one at
  // 2048 uses alto.
  ASSERT_TRUE(score.Clef(1, 3, simhost::kClefAlto, 2048));
  ASSERT_TRUE(score.Layer(1, 3, 1, "Eb4 G4 Ab4 F#4"));
  ASSERT_TRUE(score.Layer(2, 3, 1, "G4/1"));
  const auto& entries = score.Entries(1, 3, 1);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].notes[0].displacement, 0) << "the tonic of the staff's key";
  EXPECT_EQ(entries[2].notes[0].raiseLower, 0) << "A-flat is in the staff's signature";
  EXPECT_EQ(entries[1].clefIndex, simhost::kClefTreble);
  EXPECT_EQ(entries[2].clefIndex, simhost::kClefAlto);
  EXPECT_EQ(score.Describe(1, 3, 1), "Eb4/4 G4/4 Ab4/4 F#4/4");
  EXPECT_EQ(score.Entries(2, 3, 1)[0].notes[0].displacement, 0) << "staff 2 keeps the measure's G major";
  EXPECT_FALSE(score.Clef(1, 4, simhost::kClefAlto));
  EXPECT_FALSE(score.StaffKey(3, 1, 0));
}

TEST_F(ScoreBuilder, PlacesTupletsAndGraceNotesInTime) {
  // A grace note takes no time, so the next entry also starts at 0. A triplet eighth is 512 × 2/3,
  // rounded to 341. In the second tuplet, F4/4 takes 682, so G4 starts at 1024 + 682 = 1706.
  ASSERT_TRUE(score.Layer(1, 2, 1, "gA4/8 {3:2 C4/8 D4 E4} {3:2/8 F4/4 G4/8} r/2"));
  const auto& entries = score.Entries(1, 2, 1);
  ASSERT_EQ(entries.size(), 7u);
  const std::int32_t positions[] = {0, 0, 341, 682, 1024, 1706, 2048};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(std::int32_t(entries[i].measurePos), positions[i]) << i;
  // The tuplet flag is set only on the first entry of each tuplet.
  EXPECT_NE(entries[0].flags & kEntryGraceFlag, 0u);
  EXPECT_NE(entries[1].flags & kEntryTupletFlag, 0u);
  EXPECT_EQ(entries[2].flags & kEntryTupletFlag, 0u);
  EXPECT_NE(entries[4].flags & kEntryTupletFlag, 0u);

  const std::vector<TupletInfo> items = document.TupletItems(entries);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].firstEntry, 1);
  EXPECT_EQ(items[0].lastEntry, 3);
  EXPECT_EQ(items[1].firstEntry, 4);
  EXPECT_EQ(items[1].lastEntry, 5);
  // A tuplet written without a unit is described with the value of its first note, here /8.
  EXPECT_EQ(score.Describe(1, 2, 1), "gA4/8 {3:2/8 C4/8 D4/8 E4/8} {3:2/8 F4/4 G4/8} r/2");
}

TEST_F(ScoreBuilder, NestedTupletsShareTheirFirstEntryOuterFirst) {
  // A triplet of quarters inside a triplet of quarters: the inner one takes
  // two of the outer's three quarters, so the outer ends at F4, not at E4.
  ASSERT_TRUE(score.Layer(1, 1, 1, "{3:2 {3:2 C4/4 D4 E4} F4/4} G4/2"));
  const auto& entries = score.Entries(1, 1, 1);
  const std::vector<TupletInfo> items = document.TupletItems(entries);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].inci, 0);
  EXPECT_EQ(items[0].lastEntry, 3);
  EXPECT_EQ(items[1].inci, 1);
  EXPECT_EQ(items[1].lastEntry, 2);
  // Each inner quarter is 1024 × 2/3 × 2/3. Three of them come to about 1365.3, which is stored as
  // 1365.
  EXPECT_EQ(std::int32_t(entries[3].measurePos), 1365);  // three quarters at 2/3 of 2/3
  EXPECT_EQ(+(entries[4].measurePos), 2048);
  // The outer triplet ends at 2048, and the half note adds 2048 more.
  EXPECT_EQ(simhost::Document::ElapsedDuration(entries, items), 4096);
  EXPECT_EQ(score.Describe(1, 1, 1), "{3:2/4 {3:2/4 C4/4 D4/4 E4/4} F4/4} G4/2");
}

TEST_F(ScoreBuilder, TiesAndArticulations) {
  // A tilde after a note marks a tie on that note only, so E4 in the same chord gets none.
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4~-E4/2@s C4-E4/4@sa r/4@t"));
  const auto& entries = score.Entries(1, 1, 1);
  EXPECT_NE(entries[0].notes[0].flags & kNoteTieFlag, 0u);
  EXPECT_EQ(entries[0].notes[1].flags & kNoteTieFlag, 0u);
  EXPECT_NE(entries[0].flags & kEntryArticulationFlag, 0u);
  const auto marks = document.Articulations(std::int32_t(entries[1].entryNumber));
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(document.ArticulationKindOfDefinition(marks[0]), simhost::ArticulationKind::kStaccato);
  EXPECT_EQ(document.ArticulationKindOfDefinition(marks[1]), simhost::ArticulationKind::kAccent);
  // The second entry's staccato uses the same definition as the first entry's.
  EXPECT_EQ(document.Articulations(std::int32_t(entries[0].entryNumber))[0], marks[0]);  // one definition per kind
  EXPECT_EQ(score.Describe(1, 1, 1), "C4~-E4/2@s C4-E4/4@sa r/4@t");
}

TEST_F(ScoreBuilder, SlursBetweenEntriesAndAcrossMeasures) {
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4/4@if( D4/4( E4/4)) {3:2 F4/8( G4/8) A4/8}"));
  const auto& entries = score.Entries(1, 1, 1);
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (const simhost::EntryShape& shape : document.EntryShapes()) ends.emplace_back(shape.startEntry, shape.endEntry);
  const auto number = [&entries](std::size_t i) { return std::int32_t(entries[i].entryNumber); };
  // The inner slur closes first; a slur may end and another start on one entry.
  EXPECT_EQ(ends, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                      {number(1), number(2)}, {number(0), number(2)}, {number(3), number(4)}}));
  EXPECT_EQ(score.Describe(1, 1, 1), "C4/4@if( D4/4( E4/4)) {3:2/8 F4/8( G4/8) A4/8}");
  ASSERT_TRUE(score.Layer(1, 2, 1, "B4/1"));
  // After a slur is added across measures, the next two lines show its opening and closing marks
  // in the description of each measure.
  ASSERT_NE(0, document.AddSlur(number(5), score.EntryNumber(1, 2, 1, 0)));
  EXPECT_EQ(score.Describe(1, 1, 1), "C4/4@if( D4/4( E4/4)) {3:2/8 F4/8( G4/8) A4/8(}");
  EXPECT_EQ(score.Describe(1, 2, 1), "B4/1)");
}

TEST_F(ScoreBuilder, RefusesBadNotationAndStoresNothing) {
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4/1"));
  const char* bad[] = {"C4/3", "H4", "C4-", "{3:2 C4/8 D4", "C4}", "{3 C4}", "C4@x", "C4/4 r/7", "C4/2( D4/2",
                       "C4/2) D4/2"};
  for (const char* notation : bad) {
    // Each refusal must leave the layer exactly as it was, "C4/1", and must set an error message.
    EXPECT_FALSE(score.Layer(1, 1, 1, notation)) << notation;
    EXPECT_FALSE(score.LastError().empty());
    EXPECT_EQ(score.Describe(1, 1, 1), "C4/1") << notation;
  }
  // The staff, measure and layer must all exist. There are two staves and three measures, and
  // layer 0 is refused.
  EXPECT_FALSE(score.Layer(3, 1, 1, "C4"));
  EXPECT_FALSE(score.Layer(1, 4, 1, "C4"));
  EXPECT_FALSE(score.Layer(1, 1, 0, "C4"));
  // An empty notation succeeds and clears the layer.
  EXPECT_TRUE(score.Layer(1, 1, 1, ""));  // an empty layer
  EXPECT_TRUE(score.Entries(1, 1, 1).empty());
}

TEST(ScoreValues, DurationsAndValueTokens) {
  struct Case {
    const char* value;
    std::int32_t duration;
  };
  // A whole note is 4096 and each dot adds half of the last part. A dotted half is 2048 + 1024,
  // and a double-dotted quarter is 1024 + 512 + 256 = 1792.
  const Case cases[] = {{"1", 4096}, {"2.", 3072}, {"4", 1024}, {"4..", 1792}, {"8", 512}, {"128", 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(simhost::DurationOfValue(c.value), c.duration) << c.value;
    EXPECT_EQ(simhost::ValueOfDuration(c.duration), c.value);
  }
  // "5" is no value and gives duration 0. 1000 is no value's duration and gives an empty string.
  EXPECT_EQ(simhost::DurationOfValue("5"), 0);
  EXPECT_EQ(simhost::ValueOfDuration(1000), "");
}

}  // namespace
