// The command over many random scores: every staff is either untouched byte
// for byte, or its chords are spread highest to lowest over new layers with
// the rhythm of layer 1, no note lost, and the markings of layer 1 (tuplets,
// ties, grace notes, articulations, slurs) carried as the rules say. Seeded;
// a failure names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>
#include <string>

#include "tests/e2e/explodefixture.h"
#include "tests/e2e/explodemarkings.h"
#include "tests/e2e/explodeoracle.h"
#include "tests/e2e/randomscore.h"

namespace {

using e2e::ExplodeFixture;
using e2e::RandomScore;
using e2e::RunConditions;

// How many random scores one run tries; ZK_PROPERTY_SCORES overrides it for long runs.
int ScoreCount() {
  const char* text = std::getenv("ZK_PROPERTY_SCORES");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 300;
}

class ExplodeProperty : public ExplodeFixture {
 protected:
  // Slurs between entries of layer 1 of a staff, the start no later than the
  // end, of the types the command changes and of one it keeps.
  void AddSlurs(RandomScore& random, std::int16_t staff, std::int16_t measures) {
    EXPECT_TRUE(e2e::AddRandomSlurs(random, host.document, score, staff, measures));
  }

  // Builds a random score and the conditions of a run on it.
  RunConditions Build(RandomScore& random) {
    host.document = simhost::Document();
    const std::int16_t staves = std::int16_t(random.Between(1, 3));
    const std::int16_t measures = std::int16_t(random.Between(1, 4));
    score.Staves(staves).Measures(measures);
    for (std::int16_t staff = 1; staff <= staves; ++staff) {
      random.FillLayer1(score, staff, measures);
      if (random.Chance(15)) {
        EXPECT_TRUE(score.Layer(staff, std::int16_t(random.Between(1, measures)), std::int16_t(random.Between(2, 4)),
                                "r/4 " + random.Pitch() + "/4"));
      }
      AddSlurs(random, staff, measures);
    }
    RunConditions run;
    run.hiddenLayers.assign(4, false);
    if (random.Chance(15)) run.hiddenLayers[std::size_t(random.Between(0, 3))] = true;
    run.duplicateUnisons = random.Chance(50);
    run.region = random.Selection(staves, measures);
    host.settings.hiddenLayers = run.hiddenLayers;
    WriteOptions(run.duplicateUnisons ? "ZKEXPLODLAYERS_DUPLICATE_UNISONS=1\n" : "");
    return run;
  }
};

TEST_F(ExplodeProperty, EveryStaffIsUntouchedOrExplodedCorrectly) {
  const int count = ScoreCount();
  int exploded = 0;
  std::size_t copiedShapes = 0;
  for (int seed = 1; seed <= count; ++seed) {
    RandomScore random{std::uint32_t(seed)};
    const RunConditions run = Build(random);
    const auto before = e2e::TakeStaves(host.document);
    const simhost::Document document = host.document;
    ASSERT_EQ(1, Explode(run.region)) << "seed " << seed;
    ASSERT_EQ(0, host.OutstandingFrames()) << "seed " << seed;
    copiedShapes += host.document.EntryShapes().size() - document.EntryShapes().size();
    for (const auto& staff : before) {
      const std::string problem = e2e::JudgeStaff(host.document, staff, run);
      ASSERT_EQ("", problem) << "seed " << seed;
      ASSERT_EQ("", e2e::FindLostNote(host.document, staff)) << "seed " << seed;
      ASSERT_EQ("", e2e::JudgeMarkings(document, host.document, staff, run)) << "seed " << seed;
      if (simhost::SnapshotStaff(host.document, staff.staff) != staff.snapshot) ++exploded;
    }
  }
  // The generator must reach both outcomes often enough to mean something.
  EXPECT_GT(exploded, count / 5);
  EXPECT_GT(copiedShapes, std::size_t(count / 5));
}

}  // namespace
