// The command when the host refuses a call: each host call of one run fails
// in turn, and every staff must end either untouched byte for byte or exactly
// as a run without the refusal leaves it (up to the numbers the host hands
// out), with no frame left loaded. Where the refused call is one the command
// makes to put a staff back, no note of layer 1 may be lost.
#include <gtest/gtest.h>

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
