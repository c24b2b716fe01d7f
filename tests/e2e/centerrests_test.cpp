// Centring rests end to end: with the option on, the real plug-in puts every
// rest of the exploded layers on the middle line of its staff, the filler
// rests outside the selection four steps above the top line, under any clef
// and key; with the option off it moves no rest.
#include <gtest/gtest.h>

#include <string>

#include "simhost/engravingmodel.h"
#include "tests/e2e/explodefixture.h"
#include "tonaropdk/exentry.h"

namespace {

using e2e::ExplodeFixture;

constexpr std::int32_t kMiddleLine = -4;
constexpr std::int32_t kAboveTheStaff = 4;

// Layer 1 of measure 1, before and after the selection's start at beat 3, and
// measure 2 wholly inside the selection.
constexpr const char* kMeasure1 = "C4-E4/4 r/4 D4-F4/4 r/4";
constexpr const char* kMeasure2 = "E4-G4/2 r/2";
const EREGION kFromBeat3 = simhost::Document::MakeRegion(1, 1, 1, 2, 2 * simhost::kQuarterNote);

struct RestCase {
  const char* name;
  std::int16_t clef;
  std::uint16_t key;
  std::int16_t interval = 0;    // the staff's transposition: diatonic steps
  std::int16_t alteration = 0;  // and fifths
};

class CenterRests : public ExplodeFixture, public ::testing::WithParamInterface<RestCase> {
 protected:
  // Answers the staff position of the rest at `index` of a layer, as the host lays it out;
  // a rest that is not movable answers a position no rest can have.
  std::int32_t RestPosition(std::int16_t measure, std::int16_t layer, std::size_t index) const {
    const EXENTRY& entry = Entry(1, measure, layer, index);
    if ((entry.flags & kEntryNoteFlag) != 0 || entry.noteCount < 1 || entry.notes[0].noteID != kMovableRestNoteID)
      return 1000;
    return simhost::StaffPositionOf(host.document, 1, measure, entry, entry.notes[0]);
  }
};

TEST_P(CenterRests, EveryRestOfTheExplodedLayersLandsOnItsTarget) {
  const RestCase& c = GetParam();
  score.Staves(1).Measures(2, simhost::TimeSignature(), c.key);
  ASSERT_TRUE(host.document.SetClef(1, 1, c.clef));
  if (c.interval != 0) {
    ASSERT_TRUE(score.Transposition(1, c.interval, c.alteration));
  }
  ASSERT_TRUE(score.Layer(1, 1, 1, kMeasure1)) << score.LastError();
  ASSERT_TRUE(score.Layer(1, 2, 1, kMeasure2)) << score.LastError();
  WriteOptions("ZKEXPLODELAYERS_CENTER_RESTS=1\n");
  ASSERT_EQ(1, Explode(kFromBeat3));

  // The notes are where the command puts them without the option.
  EXPECT_EQ("C4-E4/4 r/4 F4/4 r/4", Layer(1, 1, 1));
  EXPECT_EQ("r/4 r/4 D4/4 r/4", Layer(1, 1, 2));
  EXPECT_EQ("G4/2 r/2", Layer(1, 2, 1));
  EXPECT_EQ("E4/2 r/2", Layer(1, 2, 2));

  struct Target {
    std::int16_t measure, layer;
    std::size_t index;
    std::int32_t position;
  };
  const Target targets[] = {
      {1, 1, 1, kMiddleLine},     // a rest of layer 1 before the selection
      {1, 1, 3, kMiddleLine},     // a rest of layer 1 inside it
      {1, 2, 0, kAboveTheStaff},  // filler rests of layer 2 before the selection
      {1, 2, 1, kAboveTheStaff},
      {1, 2, 3, kMiddleLine},     // a rest of layer 2 inside the selection
      {2, 1, 1, kMiddleLine},
      {2, 2, 1, kMiddleLine},
  };
  for (const Target& t : targets)
    EXPECT_EQ(t.position, RestPosition(t.measure, t.layer, t.index))
        << "measure " << t.measure << " layer " << t.layer << " entry " << t.index;
}

const RestCase kRestCases[] = {
    {"TrebleInCMajor", simhost::kClefTreble, 0x0000},
    {"BassInCMajor", simhost::kClefBass, 0x0000},
    {"AltoInSevenSharps", simhost::kClefAlto, 0x0007},
    {"TrebleOctaveDownInEFlat", simhost::kClefTreble8vb, 0x00FD},
    {"BassOctaveDownInAMinor", simhost::kClefBass8vb, 0x0100},
    {"TenorInSevenFlats", simhost::kClefTenor, 0x00F9},
    {"TrebleOnABFlatStaff", simhost::kClefTreble, 0x00FF, 1, 2},
    {"BassOnAnFStaff", simhost::kClefBass, 0x0002, -4, -1},
};
INSTANTIATE_TEST_SUITE_P(Table, CenterRests, ::testing::ValuesIn(kRestCases),
                         [](const ::testing::TestParamInfo<RestCase>& param) { return param.param.name; });

class CenterRestsOption : public ExplodeFixture {};

TEST_F(CenterRestsOption, OffLeavesEveryRestWhereItWas) {
  score.Staves(1).Measures(2);
  ASSERT_TRUE(score.Layer(1, 1, 1, kMeasure1));
  ASSERT_TRUE(score.Layer(1, 2, 1, kMeasure2));
  WriteOptions("ZKEXPLODELAYERS_CENTER_RESTS=0\n");
  ASSERT_EQ(1, Explode(kFromBeat3));
  EXPECT_EQ("r/4 r/4 D4/4 r/4", Layer(1, 1, 2));
  for (std::int16_t measure = 1; measure <= 2; ++measure)
    for (std::int16_t layer = 1; layer <= 2; ++layer)
      for (const EXENTRY& entry : score.Entries(1, measure, layer))
        if ((entry.flags & kEntryNoteFlag) == 0) {
          EXPECT_FALSE(entry.noteCount > 0 && entry.notes[0].noteID == kMovableRestNoteID)
              << "measure " << measure << " layer " << layer;
        }
}

TEST_F(CenterRestsOption, NotesOfEveryLayerKeepTheirDisplacements) {
  score.Staves(1).Measures(1, simhost::TimeSignature(), 0x0002);
  ASSERT_TRUE(score.Layer(1, 1, 1, "D4-F#4-A4/4 r/4 C#5-E5/2"));
  WriteOptions("ZKEXPLODELAYERS_CENTER_RESTS=1\n");
  ASSERT_EQ(1, Explode(1, 1, 1, 1));
  EXPECT_EQ("A4/4 r/4 E5/2", Layer(1, 1, 1));
  EXPECT_EQ("F#4/4 r/4 C#5/2", Layer(1, 1, 2));
  EXPECT_EQ("D4/4 r/4 r/2", Layer(1, 1, 3));
  EXPECT_EQ(0, Entry(1, 1, 3, 0).notes[0].displacement);  // D4 is the tonic of D major
  EXPECT_EQ(1, Entry(1, 1, 3, 0).noteCount);
}

}  // namespace
