// The command when the host refuses a call: each host call of one run fails
// in turn, and every staff must end either untouched byte for byte or exactly
// as a run without the refusal leaves it (up to the numbers the host hands
// out), with no frame left loaded. Where the refused call is one the command
// makes to put a staff back, no note of layer 1 may be lost. With the
// where-possible option the same holds for each passage of a staff.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/explodefixture.h"
#include "tests/e2e/explodeoracle.h"
#include "tests/e2e/staffpicture.h"

namespace {

using e2e::ExplodeFixture;

class ExplodeFaults : public ExplodeFixture {
 protected:
  // Two staves of chords over two measures: a tuplet, articulations inside
  // and outside the selection, and slurs, one across the bar line.
  void BuildScore() {
    host.document = simhost::Document();
    score.Staves(2).Measures(2);
    ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4/4@s {3:2 D4-F4/8@a E4-G4/8@st F4-A4/8} A4/4 r/4"))
        << score.LastError();
    ASSERT_TRUE(score.Layer(1, 2, 1, "C4-E4-G4-B4/2@t E4-G4/2"));
    ASSERT_TRUE(score.Layer(2, 1, 1, "C3-G3/2 D3-A3/2@a"));
    ASSERT_TRUE(score.Layer(2, 2, 1, "E3/1"));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 1, 1, 1), score.EntryNumber(1, 2, 1, 0)));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 1, 1, 2), score.EntryNumber(1, 1, 1, 4),
                                       simhost::kShapeDashedSlurUp));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(2, 1, 1, 0), score.EntryNumber(2, 1, 1, 1),
                                       simhost::kShapeSlurDown));
  }

  using Pictures = e2e::StaffPictures;
  Pictures TakePictures() const { return e2e::TakeStaffPictures(host.document); }

  // Runs the command on a fresh score with call `nth` refused (0: none) and
  // answers the calls it made.
  std::size_t RunRefusing(const EREGION& region, std::uint32_t nth) {
    BuildScore();
    host.ClearCallLog();
    host.ClearFailures();
    if (nth > 0) host.FailCall("*", nth);
    EXPECT_EQ(1, Explode(region)) << "call " << nth;
    host.ClearFailures();
    return host.CallLogSize();
  }
};

struct RegionCase {
  const char* name;
  EREGION region;
};

class ExplodeFaultSweep : public ExplodeFaults, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(ExplodeFaultSweep, EveryStaffEndsUntouchedOrExplodedAsWithoutTheRefusal) {
  const EREGION region = GetParam().region;
  // Where the host refuses to tell its settings folder, the option being
  // read stays off: the staves may then end as a run without options leaves them.
  RunRefusing(region, 0);
  const Pictures withoutOptions = TakePictures();
  WriteOptions("ZKEXPLODLAYERS_DUPLICATE_UNISONS=1\n");
  BuildScore();
  const Pictures before = TakePictures();
  const std::size_t calls = RunRefusing(region, 0);
  ASSERT_GT(calls, 20u);
  const Pictures clean = TakePictures();
  for (std::size_t s = 0; s < clean.bytes.size(); ++s) ASSERT_NE(before.bytes[s], clean.bytes[s]);
  ASSERT_NE(clean.pictures, withoutOptions.pictures);

  int untouched = 0;
  int exploded = 0;
  for (std::uint32_t n = 1; n <= calls; ++n) {
    RunRefusing(region, n);
    const std::string failed = n <= host.CallLogSize() ? host.CallLog()[n - 1] : "none";
    const std::string where = "refused call " + std::to_string(n) + " (" + failed + ")";
    EXPECT_EQ(0, host.OutstandingFrames()) << where;
    const bool optionsUnread = failed == "HK_GetTonaroPath";
    const Pictures after = TakePictures();
    for (std::size_t s = 0; s < after.bytes.size(); ++s) {
      if (after.bytes[s] == before.bytes[s]) {
        ++untouched;
      } else if (after.pictures[s] == clean.pictures[s] ||
                 (optionsUnread && after.pictures[s] == withoutOptions.pictures[s])) {
        ++exploded;
      } else {
        ADD_FAILURE() << where << ": staff " << s + 1 << " is neither untouched nor exploded as usual:\n"
                      << e2e::DescribePictureDifferences(clean.pictures[s], after.pictures[s]);
      }
    }
  }
  // A refusal hits one staff at most: the other is still exploded.
  EXPECT_GT(exploded, int(calls));
  EXPECT_GT(untouched, 0);
}

const RegionCase kRegions[] = {
    {"FromMidMeasure", simhost::Document::MakeRegion(1, 2, 1, 2, 1024, kEndOfMeasure)},
    {"WholeMeasures", simhost::Document::MakeRegion(1, 2, 1, 2)},
};
INSTANTIATE_TEST_SUITE_P(Regions, ExplodeFaultSweep, ::testing::ValuesIn(kRegions),
                         [](const ::testing::TestParamInfo<RegionCase>& param) { return param.param.name; });

// With the where-possible option, a staff whose layer 2 holds music in its
// second measure is exploded in two passages, measures 1 and 3. Each refused
// call must leave each passage either as it was, byte for byte, or as a run
// without the refusal leaves it; measure 2 is never touched.
class PassageFaults : public ExplodeFixture {
 protected:
  void BuildScore() {
    host.document = simhost::Document();
    score.Staves(1).Measures(3);
    ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4/4@s {3:2 D4-F4/8@a E4-G4/8 F4-A4/8} A4/4 r/4")) << score.LastError();
    ASSERT_TRUE(score.Layer(1, 2, 1, "C4-E4/1"));
    ASSERT_TRUE(score.Layer(1, 2, 2, "G3/1"));
    ASSERT_TRUE(score.Layer(1, 3, 1, "C4-E4-G4-B4/2@t E4-G4/2"));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 1, 1, 0), score.EntryNumber(1, 1, 1, 2)));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 3, 1, 0), score.EntryNumber(1, 3, 1, 1)));
  }
  // The entries of every layer of a measure, as bytes, and as the notation reads them.
  struct MeasurePicture {
    std::vector<std::vector<EXENTRY>> entries;
    std::string music;
  };
  MeasurePicture Picture(std::int16_t measure) const {
    MeasurePicture picture;
    for (std::int16_t layer = 1; layer <= 4; ++layer) {
      picture.entries.push_back(host.document.Entries(1, measure, std::int16_t(layer - 1)));
      picture.music += Layer(1, measure, layer) + " | ";
    }
    return picture;
  }
  static bool SameBytes(const MeasurePicture& a, const MeasurePicture& b) {
    for (std::size_t layer = 0; layer < a.entries.size(); ++layer) {
      const auto& x = a.entries[layer];
      const auto& y = b.entries[layer];
      if (x.size() != y.size() || (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(EXENTRY)) != 0))
        return false;
    }
    return true;
  }
  std::size_t RunRefusing(std::uint32_t nth) {
    BuildScore();
    host.ClearCallLog();
    host.ClearFailures();
    if (nth > 0) host.FailCall("*", nth);
    EXPECT_EQ(1, Explode(1, 1, 1, 3)) << "call " << nth;
    host.ClearFailures();
    return host.CallLogSize();
  }
};

TEST_F(PassageFaults, EachPassageEndsAsItWasOrExplodedAsWithoutTheRefusal) {
  WriteOptions("ZKEXPLODELAYERS_WHERE_POSSIBLE=1\n");
  BuildScore();
  const std::vector<MeasurePicture> before = {Picture(1), Picture(2), Picture(3)};
  const std::size_t calls = RunRefusing(0);
  const std::vector<MeasurePicture> clean = {Picture(1), Picture(2), Picture(3)};
  ASSERT_FALSE(SameBytes(before[0], clean[0]));
  ASSERT_TRUE(SameBytes(before[1], clean[1]));
  ASSERT_FALSE(SameBytes(before[2], clean[2]));
  ASSERT_GT(calls, 20u);

  int firstExplodedSecondAsItWas = 0;
  int firstAsItWasSecondExploded = 0;
  for (std::uint32_t n = 1; n <= calls; ++n) {
    RunRefusing(n);
    const std::string where = "refused call " + std::to_string(n) + " (" +
                              (n <= host.CallLogSize() ? host.CallLog()[n - 1] : std::string("none")) + ")";
    EXPECT_EQ(0, host.OutstandingFrames()) << where;
    EXPECT_TRUE(SameBytes(before[1], Picture(2))) << where << ": measure 2 was touched";
    bool asItWas[2];
    for (int p = 0; p < 2; ++p) {
      const std::int16_t measure = std::int16_t(p == 0 ? 1 : 3);
      const MeasurePicture after = Picture(measure);
      asItWas[p] = SameBytes(before[std::size_t(measure - 1)], after);
      if (!asItWas[p]) {
        EXPECT_EQ(clean[std::size_t(measure - 1)].music, after.music)
            << where << ": measure " << measure << " is neither as it was nor exploded as usual";
      }
    }
    if (!asItWas[0] && asItWas[1]) ++firstExplodedSecondAsItWas;
    if (asItWas[0] && !asItWas[1]) ++firstAsItWasSecondExploded;
  }
  // Refusals in the second passage leave the first exploded, and the other way round.
  EXPECT_GT(firstExplodedSecondAsItWas, 5);
  EXPECT_GT(firstAsItWasSecondExploded, 5);
}

// A save refused late in a run makes the command put the staff back; when
// one of the calls that put it back is refused too, layer 1 must still hold
// every note it had (copies left in the new layers are acceptable).
TEST_F(ExplodeFaults, ARefusedRestorationLosesNoNoteOfLayer1) {
  const EREGION region = simhost::Document::MakeRegion(1, 1, 1, 2);
  const std::size_t calls = RunRefusing(region, 0);
  // The last save of layer 1 is the latest refusal that needs the most put back.
  std::uint32_t lastSave = 0;
  std::uint32_t saves = 0;
  const std::vector<std::string> log = host.CallLog();
  for (std::size_t i = 0; i < calls; ++i)
    if (log[i] == "HK_SaveTGF") lastSave = std::uint32_t(i + 1), ++saves;
  ASSERT_GT(saves, 2u);

  BuildScore();
  const auto before = e2e::TakeStaves(host.document);
  const std::size_t refusedRun = RunRefusing(region, lastSave);
  ASSERT_EQ(before[0].snapshot, simhost::SnapshotStaff(host.document, 1)) << "a single refusal puts everything back";
  for (std::uint32_t second = lastSave + 1; second <= refusedRun; ++second) {
    BuildScore();
    host.ClearCallLog();
    host.FailCall("*", lastSave);
    host.FailCall("*", second);
    EXPECT_EQ(1, Explode(region));
    host.ClearFailures();
    EXPECT_EQ(0, host.OutstandingFrames()) << "second refusal " << second;
    EXPECT_EQ("", e2e::FindLostNote(host.document, before[0])) << "second refusal " << second;
  }
}

}  // namespace
