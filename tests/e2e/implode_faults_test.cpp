// The implode command when the host refuses a call: each host call of one
// run fails in turn, and every staff must end either untouched byte for byte
// or exactly as a run without the refusal leaves it (up to the numbers the
// host hands out), with no frame left loaded and nothing left behind by the
// emptied entries. Where the refused call is one the command makes to put a
// staff back, no note may be lost from its place.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/implodecheck.h"
#include "tests/e2e/implodefixture.h"
#include "tests/e2e/staffpicture.h"

namespace {

using e2e::ImplodeFixture;

// Every pitch a staff sounds, by measure and position, whatever its layer.
using Sounding = std::set<std::tuple<std::int16_t, std::int32_t, std::int16_t, std::int16_t>>;

Sounding SoundingOf(const simhost::Document& document, std::int16_t staff) {
  Sounding sounding;
  for (const simhost::LayerPlace& place : document.FilledLayers()) {
    if (place.staff != staff) continue;
    for (const EXENTRY& entry : document.Entries(place))
      if ((entry.flags & kEntryNoteFlag) != 0)
        for (int k = 0; k < entry.noteCount; ++k) {
          // The records are packed: their fields are read as values.
          const std::int32_t position = entry.measurePos;
          const std::int16_t displacement = entry.notes[k].displacement;
          const std::int16_t raiseLower = entry.notes[k].raiseLower;
          sounding.emplace(place.measure, position, displacement, raiseLower);
        }
  }
  return sounding;
}

class ImplodeFaults : public ImplodeFixture {
 protected:
  // Two staves over two measures. Staff 1: a tuplet, articulations in both
  // layers, a slur of layer 2 across the bar line and one repeating layer
  // 1's. Staff 2: three layers in the first measure, rhythms that differ in
  // the second.
  void BuildScore() {
    host.document = simhost::Document();
    score.Staves(2).Measures(2);
    ASSERT_TRUE(score.Layer(1, 1, 1, "E4/4@s {3:2 F4/8 G4/8 A4/8} B4/4 r/4")) << score.LastError();
    ASSERT_TRUE(score.Layer(1, 1, 2, "C4/4@sa {3:2 D4/8 E4/8 F4/8} G4/4 r/4"));
    ASSERT_TRUE(score.Layer(1, 2, 1, "G4/2 E4/2"));
    ASSERT_TRUE(score.Layer(1, 2, 2, "E4/2 C4/2@t"));
    ASSERT_TRUE(score.Layer(2, 1, 1, "C5/2 A4/2"));
    ASSERT_TRUE(score.Layer(2, 1, 2, "E4/2 F4/2@a"));
    ASSERT_TRUE(score.Layer(2, 1, 3, "C4/2 C4/2"));
    ASSERT_TRUE(score.Layer(2, 2, 1, "G4/1"));
    ASSERT_TRUE(score.Layer(2, 2, 2, "C4/2 D4/2"));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 1, 1, 4), score.EntryNumber(1, 2, 1, 0)));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 1, 2, 0), score.EntryNumber(1, 2, 2, 0)));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(1, 1, 2, 4), score.EntryNumber(1, 2, 2, 0),
                                       simhost::kShapeSlurAuto));
    ASSERT_NE(0, host.document.AddSlur(score.EntryNumber(2, 1, 2, 0), score.EntryNumber(2, 1, 2, 1)));
  }

  using Pictures = e2e::StaffPictures;
  Pictures TakePictures() const { return e2e::TakeStaffPictures(host.document); }

  // Runs the command on a fresh score with calls `nth` and `second` refused
  // (0: none) and answers the calls it made.
  std::size_t RunRefusing(std::uint32_t nth, std::uint32_t second = 0) {
    BuildScore();
    host.ClearCallLog();
    host.ClearFailures();
    if (nth > 0) host.FailCall("*", nth);
    if (second > 0) host.FailCall("*", second);
    EXPECT_EQ(1, Implode(1, 2, 1, 2)) << "call " << nth;
    host.ClearFailures();
    return host.CallLogSize();
  }
};

TEST_F(ImplodeFaults, EveryStaffEndsUntouchedOrImplodedAsWithoutTheRefusal) {
  BuildScore();
  const Pictures before = TakePictures();
  const std::size_t calls = RunRefusing(0);
  ASSERT_GT(calls, 20u);
  const Pictures clean = TakePictures();
  for (std::size_t s = 0; s < clean.bytes.size(); ++s) ASSERT_NE(before.bytes[s], clean.bytes[s]);
  ASSERT_EQ("", e2e::FindLeftovers(host.document));

  int untouched = 0;
  int imploded = 0;
  for (std::uint32_t n = 1; n <= calls; ++n) {
    RunRefusing(n);
    const std::string failed = n <= host.CallLogSize() ? host.CallLog()[n - 1] : "none";
    const std::string where = "refused call " + std::to_string(n) + " (" + failed + ")";
    EXPECT_EQ(0, host.OutstandingFrames()) << where;
    EXPECT_EQ("", e2e::FindLeftovers(host.document)) << where;
    const Pictures after = TakePictures();
    for (std::size_t s = 0; s < after.bytes.size(); ++s) {
      // The measure marks of all staves share one list per measure: another
      // staff's shapes going can move a staff's marks to lower places.
      if (after.bytes[s] == before.bytes[s] || after.pictures[s] == before.pictures[s]) {
        ++untouched;
      } else if (after.pictures[s] == clean.pictures[s]) {
        ++imploded;
      } else {
        ADD_FAILURE() << where << ": staff " << s + 1 << " is neither untouched nor imploded as usual:\n"
                      << e2e::DescribePictureDifferences(clean.pictures[s], after.pictures[s]);
      }
    }
  }
  // A refusal hits one staff at most: the other is still imploded.
  EXPECT_GT(imploded, int(calls));
  EXPECT_GT(untouched, 0);
}

// A save refused late in a run makes the command put the staff back; when one
// of the calls that put it back is refused too, every note must still sound
// at its place in some layer.
TEST_F(ImplodeFaults, ARefusedRestorationLosesNoNote) {
  const std::size_t calls = RunRefusing(0);
  // The last frame save of staff 1 is the latest refusal that needs the most put back.
  std::uint32_t lastSave = 0;
  const std::vector<std::string> log = host.CallLog();
  for (std::size_t i = 0; i < calls; ++i)
    if (log[i] == "HK_SaveTGF") lastSave = std::uint32_t(i + 1);
  ASSERT_GT(lastSave, 0u);

  BuildScore();
  const Sounding before = SoundingOf(host.document, 2);
  const std::size_t refusedRun = RunRefusing(lastSave);
  ASSERT_GT(refusedRun, std::size_t(lastSave));
  for (std::uint32_t second = lastSave + 1; second <= refusedRun; ++second) {
    RunRefusing(lastSave, second);
    EXPECT_EQ(0, host.OutstandingFrames()) << "second refusal " << second;
    const Sounding after = SoundingOf(host.document, 2);
    for (const auto& note : before)
      EXPECT_EQ(1u, after.count(note)) << "second refusal " << second << ": lost a note of measure "
                                       << std::get<0>(note) << " at " << std::get<1>(note);
  }
}

}  // namespace
