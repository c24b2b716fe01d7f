// What the report says of each staff, judged from the substitute host's
// document around a real run of the plug-in: one small score per outcome.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/explodefixture.h"
#include "tools/report/explodeobserver.h"

namespace {

using tools::StaffOutcome;
using tools::StaffReport;

class ExplodeObserverTest : public e2e::ExplodeFixture {
 protected:
  // Three measures of one staff; layer 1 of each measure as given ("" for empty).
  void Build(const std::vector<std::string>& layerOne) {
    // Replacing the document drops whatever the previous case built, so each case starts from an
    // empty score before the builder adds one staff of three measures.
    host.document = simhost::Document();
    score.Staves(1).Measures(3);
    // Index m of layerOne fills measure m + 1, so the measures are numbered from 1. An empty
    // string leaves that measure with no entries in layer 1.
    for (std::size_t m = 0; m < layerOne.size(); ++m) {
      if (layerOne[m].empty()) continue;
      // A failed ASSERT here returns only from Build. The failure is still recorded, so the case
      // is marked failed while the caller's loop goes on.
      ASSERT_TRUE(score.Layer(1, std::int16_t(m + 1), 1, layerOne[m])) << score.LastError();
    }
  }

  // Runs the command on the region with the observer around it.
  StaffReport Run(const EREGION& region, bool wherePossible = false) {
    // Before has to see the staff ahead of the command so that After can compare the staff as it
    // was with the staff as the command left it.
    tools::ExplodeObserver observer;
    observer.Before(host, region, wherePossible);
    EXPECT_EQ(1, Explode(region));
    const std::vector<StaffReport> reports = observer.After(host);
    // Each test staff is alone in the region, so exactly one report is expected. If none comes
    // back, a default StaffReport is returned, so the caller's checks fail instead of reading past
    // an empty vector.
    EXPECT_EQ(1u, reports.size());
    return reports.empty() ? StaffReport() : reports[0];
  }
};

// This covers slot 1 across measures 1 to 3. The later call MakeRegion(1, 2, 1, 1) spans slots 1-2
// in measure 1, which shows the arguments are first and last slot, then first and last measure.
const EREGION kWhole = simhost::Document::MakeRegion(1, 1, 1, 3);

// Every case rebuilds the score, applies its prepare step, snapshots staff 1, runs the command,
// then checks the outcome, its wording, and whether the staff really changed.
TEST_F(ExplodeObserverTest, NamesWhatTheCommandDidToEachKindOfStaff) {
  struct Case {
    const char* name;
    std::vector<std::string> layerOne;
    // This runs after Build, so it can add music in layers other than 1 or alter host answers
    // before the observer looks.
    std::function<void(simhost::Host&, simhost::ScoreBuilder&)> prepare;  // further music or host settings
    EREGION region;
    StaffOutcome outcome;
    std::string text;
  };
  const auto nothing = [](simhost::Host&, simhost::ScoreBuilder&) {};
  // In the first case, measures 1 and 3 hold chords and measure 2 holds one note. The largest
  // chord has 3 notes, so the text reads "3 layers over measures 1, 3".
  const Case cases[] = {
      {"exploded",
       {"C4-E4-G4/2 D4-F4/2", "C4/1", "E4-G4/1"},
       nothing,
       kWhole,
       StaffOutcome::kExploded,
       "exploded into 3 layers over measures 1, 3"},
      {"another layer holds music",
       {"C4-E4/1", "C4-E4/1", "C4-E4/1"},
       [](simhost::Host&, simhost::ScoreBuilder& built) { ASSERT_TRUE(built.Layer(1, 2, 3, "G5/1")); },
       kWhole,
       StaffOutcome::kOtherLayerHoldsMusic,
       "left alone: layer 3 holds music (from measure 2); --where-possible would explode measures 1, 3"},
      {"a hidden layer holds music",
       {"C4-E4/1", "", ""},
       [](simhost::Host& answering, simhost::ScoreBuilder& built) {
         // The hidden layer still holds music, and the expected outcome shows that such music
         // blocks the staff as visible music would.
         ASSERT_TRUE(built.Layer(1, 3, 2, "G5/1"));
         // Compare the "layer 1 hidden" case, which passes {true}: index 0 stands for layer 1, so
         // this setting hides layer 2 only.
         answering.settings.hiddenLayers = {false, true};
       },
       kWhole,
       StaffOutcome::kOtherLayerHoldsMusic,
       "left alone: layer 2 holds music (from measure 3); --where-possible would explode measure 1"},
      {"five-note chord",
       {"C4-E4/1", "C4-E4-G4-B4-D5/2 C4-E4-G4-B4-D5-F5/2", "C4-E4-G4-B4-D5/1"},
       nothing,
       kWhole,
       StaffOutcome::kChordTooLarge,
       "left alone: a chord of more than four notes (first in measure 2, the largest has 6); --where-possible would "
       "explode measure 1"},
      {"single notes",
       {"C4/2 D4/2", "r/1", "E4/1"},
       nothing,
       kWhole,
       StaffOutcome::kNoChords,
       "left alone: no chords (single notes only)"},
      {"rests only",
       {"r/1", "r/1", ""},
       nothing,
       kWhole,
       StaffOutcome::kNoChords,
       "left alone: no chords (rests only)"},
      {"empty in the selected measures",
       {"C4-E4/1", "", ""},
       nothing,
       simhost::Document::MakeRegion(1, 1, 2, 3),
       StaffOutcome::kNothingSelected,
       "left alone: nothing of the staff in the selection"},
      {"entries only before the selection's start",
       {"C4-E4/2 D4-F4/2", "", ""},
       nothing,
       simhost::Document::MakeRegion(1, 1, 1, 1, 3072, kEndOfMeasure),
       StaffOutcome::kNothingSelected,
       "left alone: nothing of the staff in the selection"},
      {"layer 1 hidden",
       {"C4-E4/1", "", ""},
       [](simhost::Host& answering, simhost::ScoreBuilder&) { answering.settings.hiddenLayers = {true}; },
       kWhole,
       StaffOutcome::kLayerHidden,
       "left alone: layer 1 is hidden"},
      {"too few layers",
       {"C4-E4-G4/1", "", ""},
       [](simhost::Host& answering, simhost::ScoreBuilder&) { answering.settings.maxLayersAnswer = 2; },
       kWhole,
       StaffOutcome::kTooFewLayers,
       "left alone: the host offers 2 layers, fewer than the largest chord has notes (3)"},
      {"host refuses a frame",
       {"C4-E4/1", "D4-F4/1", ""},
       [](simhost::Host& refusing, simhost::ScoreBuilder&) { refusing.FailCall("HK_LoadTGF", 1); },
       kWhole,
       StaffOutcome::kHostRefused,
       "left alone: the host refused a call"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Cases alter host settings, so the settings are reset each time and pointed back at the
    // fixture's settings folder.
    host.settings = simhost::HostSettings();
    host.settings.settingsFolder = settings.Path();
    // This drops a refusal set by an earlier case. Otherwise "host refuses a frame" would leak
    // into the cases after it.
    host.ClearFailures();
    host.ClearCallLog();  // failures count calls from here
    Build(test.layerOne);
    test.prepare(host, score);
    // The snapshot lets the test judge change from the document itself, not from what the report
    // claims.
    const simhost::StaffSnapshot before = simhost::SnapshotStaff(host.document, 1);
    const StaffReport report = Run(test.region);
    EXPECT_EQ(test.outcome, report.outcome) << tools::DescribeOutcome(report);
    EXPECT_EQ(test.text, tools::DescribeOutcome(report));
    const bool changed = simhost::SnapshotStaff(host.document, 1) != before;
    // Only an exploded staff may differ afterwards. Every left-alone outcome, host refusal
    // included, must leave staff 1 exactly as it was.
    EXPECT_EQ(test.outcome == StaffOutcome::kExploded, changed);
    EXPECT_EQ(changed, report.changed);
    // With one staff in default score order, slot and staff number are both 1.
    EXPECT_EQ(1, report.slot);
    EXPECT_EQ(1, report.staff);
  }
}

// In this test the option comes from the settings file, not from Run's flag alone. Each case also
// puts G3 in layer 2 of measure 2, which splits the selection into passages around that measure.
TEST_F(ExplodeObserverTest, NamesWhatTheCommandDidToEachPassageWithTheWherePossibleOption) {
  struct Case {
    const char* name;
    std::vector<std::string> layerOne;
    std::uint32_t refusedSaveFromEnd;  // 0: none; n: the n-th save from the last is refused
    StaffOutcome outcome;
    std::string text;
    // Only the measures, outcome and layers of each passage are compared below.
    std::vector<tools::PassageReport> passages;
  };
  const Case cases[] = {
      {"passages of different layers",
       {"C4-E4-G4/1", "C4-E4/1", "D4-F4/1"},
       0,
       StaffOutcome::kExploded,
       "exploded into 3 layers over measure 1 and into 2 layers over measure 3; measure 2 left alone: layer 2 "
       "holds music",
       {{{1, 1}, StaffOutcome::kExploded, 3, 0}, {{3, 3}, StaffOutcome::kExploded, 2, 0}}},
      {"a passage of single notes",
       {"C4-E4/1", "C4-E4/1", "D4/1"},
       0,
       StaffOutcome::kExploded,
       "exploded into 2 layers over measure 1; measure 3 left alone: no chords (single notes only); measure 2 "
       "left alone: layer 2 holds music",
       {{{1, 1}, StaffOutcome::kExploded, 2, 0}, {{3, 3}, StaffOutcome::kNoChords, 0, 1}}},
      {"the second passage refused",
       {"C4-E4/1", "C4-E4/1", "D4-F4/1"},
       1,
       StaffOutcome::kExploded,
       "exploded into 2 layers over measure 1; measure 3 left alone: the host refused a call; measure 2 left "
       "alone: layer 2 holds music",
       {{{1, 1}, StaffOutcome::kExploded, 2, 0}, {{3, 3}, StaffOutcome::kHostRefused, 0, 0}}},
  };
  // This is written once, before the loop, and stays in force for every case.
  WriteOptions("ZKEXPLODELAYERS_WHERE_POSSIBLE=1\n");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    host.ClearFailures();
    Build(test.layerOne);
    ASSERT_TRUE(score.Layer(1, 2, 2, "G3/1"));
    // Which call is the wanted save depends on how the command runs. A clean run is made first,
    // and the 1-based position of every HK_SaveTGF in its call log is recorded.
    if (test.refusedSaveFromEnd > 0) {
      // The saves of a clean run tell which one belongs to the second passage.
      host.ClearCallLog();
      EXPECT_EQ(1, Explode(kWhole));
      std::vector<std::size_t> saves;
      for (std::size_t i = 0; i < host.CallLog().size(); ++i)
        if (host.CallLog()[i] == "HK_SaveTGF") saves.push_back(i + 1);
      ASSERT_GE(saves.size(), test.refusedSaveFromEnd);
      // The clean run exploded the score, so it is rebuilt the same way before the observed run.
      Build(test.layerOne);
      ASSERT_TRUE(score.Layer(1, 2, 2, "G3/1"));
      host.ClearCallLog();
      // The position counts calls of any name from the ClearCallLog just before. For example, if
      // the saves fell at positions 7 and 15, refusedSaveFromEnd 1 makes call 15 fail.
      host.FailCall("*", std::uint32_t(saves[saves.size() - test.refusedSaveFromEnd]));
    }
    const StaffReport report = Run(kWhole, true);
    EXPECT_EQ(test.outcome, report.outcome);
    EXPECT_EQ(test.text, tools::DescribeOutcome(report));
    // Layer 2's note in measure 2 divides the selection in every case, so the report is always
    // split.
    EXPECT_TRUE(report.split);
    ASSERT_EQ(test.passages.size(), report.passages.size());
    for (std::size_t i = 0; i < report.passages.size(); ++i) {
      EXPECT_EQ(test.passages[i].measures, report.passages[i].measures) << i;
      EXPECT_EQ(test.passages[i].outcome, report.passages[i].outcome) << i;
      EXPECT_EQ(test.passages[i].layers, report.passages[i].layers) << i;
    }
    // Measure 2 is the one span always left alone, for layer 2's music.
    ASSERT_EQ(1u, report.leftAlone.size());
    EXPECT_EQ((tools::MeasureSpan{2, 2}), report.leftAlone[0].measures);
    EXPECT_EQ(2, report.leftAlone[0].layer);
  }
}

// Score order {3, 1, 2} puts staff 3 in slot 1, staff 1 in slot 2 and staff 2 in slot 3. Reports
// must follow slots, not staff numbers.
TEST_F(ExplodeObserverTest, ReportsEveryStaffOfTheSelectionInSlotOrder) {
  host.document = simhost::Document();
  score.Staves(3).Measures(1);
  ASSERT_TRUE(host.document.SetScoreOrder({3, 1, 2}));
  ASSERT_TRUE(score.Layer(1, 1, 1, "C4-E4-G4-B4/1"));
  ASSERT_TRUE(score.Layer(2, 1, 1, "C4/1"));
  ASSERT_TRUE(score.Layer(3, 1, 1, "C4-E4/1"));
  // Staff 3 holds a two-note chord and staff 1 a four-note chord, hence 2 and 4 layers in the
  // texts below.
  const EREGION region = simhost::Document::MakeRegion(1, 2, 1, 1);  // staves 3 and 1
  tools::ExplodeObserver observer;
  observer.Before(host, region);
  ASSERT_EQ(1, Explode(region));
  const std::vector<StaffReport> reports = observer.After(host);
  ASSERT_EQ(2u, reports.size());
  EXPECT_EQ(1, reports[0].slot);
  EXPECT_EQ(3, reports[0].staff);
  EXPECT_EQ("exploded into 2 layers over measure 1", tools::DescribeOutcome(reports[0]));
  EXPECT_EQ(2, reports[1].slot);
  EXPECT_EQ(1, reports[1].staff);
  EXPECT_EQ("exploded into 4 layers over measure 1", tools::DescribeOutcome(reports[1]));
  // Staff 2 sits in slot 3, outside the region, so its single note stays as written and has no
  // report.
  EXPECT_EQ("C4/1", score.Describe(2, 1, 1));  // outside the selection, not reported
}

}  // namespace
