// The way back over the random scores of the explode's property test: on
// every staff the explode changes with its options off, the implode over the
// same selection gives back the score as it was. Seeded; a failure names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/explodefixture.h"
#include "tests/e2e/implodecheck.h"
#include "tests/e2e/randomscore.h"
#include "tests/e2e/staffpicture.h"
#include "tonaropdk/exentry.h"

namespace {

using e2e::RandomScore;

// How many random scores one run tries; ZK_PROPERTY_SCORES overrides it for long runs.
int ScoreCount() {
  const char* text = std::getenv("ZK_PROPERTY_SCORES");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 300;
}

// An entry of a picture as the way back can give it: the explode keeps no
// order or note IDs of the notes a chord gives away, a pitch a chord held
// twice comes back once, and the host gives a rest its note record when the
// explode saves it.
std::string Normalised(const std::string& hex) {
  EXENTRY entry{};
  if (hex.size() != 2 * sizeof entry) return hex;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&entry);
  for (std::size_t i = 0; i < sizeof entry; ++i) bytes[i] = std::uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  std::vector<EXNOTE> notes;
  if ((entry.flags & kEntryNoteFlag) != 0) {
    for (int k = 0; k < entry.noteCount && k < kMaxEntryNotes; ++k) {
      EXNOTE note = entry.notes[k];
      note.noteID = 0;
      note.flags &= ~std::uint32_t(kNoteIDBitsMask);
      auto same = std::find_if(notes.begin(), notes.end(), [&](const EXNOTE& held) {
        return held.displacement == note.displacement && held.raiseLower == note.raiseLower;
      });
      if (same == notes.end())
        notes.push_back(note);
      else
        same->flags |= note.flags & kNoteTieFlag;
    }
    std::sort(notes.begin(), notes.end(), [](const EXNOTE& a, const EXNOTE& b) {
      return a.displacement != b.displacement ? a.displacement < b.displacement : a.raiseLower < b.raiseLower;
    });
  }
  entry.flags &= ~std::uint32_t(kEntryRestRecordFlag);
  entry.noteCount = std::int16_t(notes.size());
  std::memset(static_cast<void*>(entry.notes), 0, sizeof entry.notes);
  std::copy(notes.begin(), notes.end(), entry.notes);
  std::string text;
  for (std::size_t i = 0; i < sizeof entry; ++i) {
    static const char kDigits[] = "0123456789abcdef";
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

e2e::StaffPicture Normalised(e2e::StaffPicture picture) {
  for (auto& item : picture)
    if (item.first.rfind("entry ", 0) == 0) item.second = Normalised(item.second);
  return picture;
}

// Answers both contents of every label whose contents differ.
std::string Contrast(const e2e::StaffPicture& before, const e2e::StaffPicture& after) {
  std::string text;
  for (const auto& item : before) {
    auto found = after.find(item.first);
    if (found != after.end() && found->second != item.second)
      text += item.first + "\n  before " + item.second + "\n  after  " + found->second + "\n";
  }
  return text;
}

class ImplodeProperty : public e2e::ExplodeFixture {
 protected:
  void SetUp() override {
    ExplodeFixture::SetUp();
    ASSERT_TRUE(implode.loaded()) << implode.error();
  }

  // Builds a random score of chords in layer 1; answers the selection.
  EREGION Build(RandomScore& random) {
    host.document = simhost::Document();
    const std::int16_t staves = std::int16_t(random.Between(1, 3));
    const std::int16_t measures = std::int16_t(random.Between(1, 4));
    score.Staves(staves).Measures(measures);
    for (std::int16_t staff = 1; staff <= staves; ++staff) {
      random.FillLayer1(score, staff, measures);
      EXPECT_TRUE(e2e::AddRandomSlurs(random, host.document, score, staff, measures));
    }
    return random.Selection(staves, measures);
  }

  testsupport::PluginLibrary implode{ZK_IMPLODE_PLUGIN_PATH};
};

TEST_F(ImplodeProperty, ImplodingTheExplodesOutputGivesBackTheScore) {
  const int count = ScoreCount();
  int roundTrips = 0;
  for (int seed = 1; seed <= count; ++seed) {
    RandomScore random{std::uint32_t(seed)};
    EREGION region = Build(random);
    std::vector<e2e::StaffPicture> before;
    std::vector<simhost::StaffSnapshot> untouched;
    for (std::int16_t staff : host.document.ScoreOrder()) {
      before.push_back(Normalised(e2e::PictureStaff(host.document, staff)));
      untouched.push_back(simhost::SnapshotStaff(host.document, staff));
    }
    ASSERT_EQ(1, Explode(region)) << "seed " << seed;
    std::vector<bool> exploded;
    for (std::int16_t staff : host.document.ScoreOrder())
      exploded.push_back(simhost::SnapshotStaff(host.document, staff) != untouched[exploded.size()]);
    ASSERT_EQ(1, implode.invoke(0, 0, &region, 0)) << "seed " << seed;
    ASSERT_EQ(0, host.OutstandingFrames()) << "seed " << seed;
    ASSERT_EQ("", e2e::FindLeftovers(host.document)) << "seed " << seed;
    std::size_t s = 0;
    for (std::int16_t staff : host.document.ScoreOrder()) {
      if (exploded[s]) {
        ++roundTrips;
        const e2e::StaffPicture after = Normalised(e2e::PictureStaff(host.document, staff));
        EXPECT_EQ("", e2e::DescribePictureDifferences(before[s], after))
            << "seed " << seed << " staff " << staff << "\n" << Contrast(before[s], after);
      }
      ++s;
    }
    if (HasFailure()) break;
  }
  // The generator must reach the explode often enough to mean something.
  EXPECT_GT(roundTrips, count / 5);
}

TEST_F(ImplodeProperty, AChordHoldingAPitchTwiceComesBackWithItOnce) {
  score.Staves(1).Measures(1);
  ASSERT_TRUE(score.Layer(1, 1, 1, "E4-C4-E4/2 G4-D4/2")) << score.LastError();
  EREGION region = simhost::Document::MakeRegion(1, 1, 1, 1);
  ASSERT_EQ(1, Explode(region));
  ASSERT_EQ("E4/2 G4/2", Layer(1, 1, 1));
  ASSERT_EQ("E4/2 D4/2", Layer(1, 1, 2));
  ASSERT_EQ("C4/2 r/2", Layer(1, 1, 3));
  ASSERT_EQ(1, implode.invoke(0, 0, &region, 0));
  EXPECT_EQ("C4-E4/2 D4-G4/2", Layer(1, 1, 1));
  EXPECT_EQ("", Layer(1, 1, 2));
  EXPECT_EQ("", Layer(1, 1, 3));
}

}  // namespace
