// The region's questions about measures, staves and cells, on the substitute
// host.
#include <gtest/gtest.h>

#include <vector>

#include "simhost/host.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/score/pkstaff.h"

namespace {

// Notes the staff number of every staff it is handed and whether its record
// loaded; refuses the staff at position `refuseAt` (from 1; 0: none).
class StaffCounter : public PKIteratorHandler {
 public:
  explicit StaffCounter(int refuseAt = 0) : _refuseAt(refuseAt) {}
  bool Iterate(__PKBase* object) override {
    auto* staff = static_cast<PKStaff*>(object);
    staves.push_back(staff->GetItemNo());
    loaded.push_back(staff->GetLoadedSize() > 0);
    return int(staves.size()) != _refuseAt;
  }
  std::vector<int> staves;
  std::vector<bool> loaded;

 private:
  int _refuseAt;
};

// A score of three staves and four measures; slot 1 holds staff 3, slot 3 staff 1.
class RegionQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    score.Staves(3);
    host.document.AddMeasures(4);
    host.document.SetScoreOrder({3, 2, 1});
  }
  void TearDown() override { EXPECT_EQ(host.OutstandingFrames(), 0); }

  simhost::Host host;
  simhost::ScoreBuilder score{host.document};
};

TEST_F(RegionQueries, LastEndMeasureAndFullDocumentWidth) {
  struct Case {
    std::int16_t firstMeasure, lastMeasure;
    std::int32_t startPos, endPos;
    bool lastEnd, fullWidth;
  };
  const Case cases[] = {
      {1, 4, 0, kEndOfMeasure, true, true},  {1, 3, 0, kEndOfMeasure, false, false},  // one measure before the last
      {2, 4, 0, kEndOfMeasure, true, false}, {1, 4, 512, kEndOfMeasure, true, false},
      {1, 4, 0, 3072, true, false},          {1, 5, 0, kEndOfMeasure, false, false},  // past the last measure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "measures " << c.firstMeasure << "-" << c.lastMeasure << " positions "
                                    << c.startPos << "-" << c.endPos);
    EREGION record = simhost::Document::MakeRegion(1, 3, c.firstMeasure, c.lastMeasure, c.startPos, c.endPos);
    PKMusicRegion region(&record);
    EXPECT_EQ(c.lastEnd, region.IsLastEndMeasure());
    EXPECT_EQ(c.fullWidth, region.IsFullDocumentWidth());
  }
}

TEST_F(RegionQueries, ForEachStaffHandsTheStavesOfTheSlotsInOrder) {
  EREGION record = simhost::Document::MakeRegion(1, 3, 1, 2);
  PKMusicRegion region(&record);
  StaffCounter all;
  EXPECT_EQ(3, region.ForEachStaff(&all));
  EXPECT_EQ((std::vector<int>{3, 2, 1}), all.staves);
  EXPECT_EQ((std::vector<bool>{true, true, true}), all.loaded);

  StaffCounter first(1);
  EXPECT_EQ(1, region.ForEachStaff(&first));
  EXPECT_EQ((std::vector<int>{3}), first.staves);

  StaffCounter second(2);
  EXPECT_EQ(2, region.ForEachStaff(&second));
  EXPECT_EQ(0, region.ForEachStaff(nullptr));

  EREGION middle = simhost::Document::MakeRegion(2, 2, 1, 1);
  PKMusicRegion oneSlot(&middle);
  StaffCounter one;
  EXPECT_EQ(1, oneSlot.ForEachStaff(&one));
  EXPECT_EQ((std::vector<int>{2}), one.staves);
}

TEST_F(RegionQueries, CellPositionsInsideTheRegion) {
  // Slots 1 to 2 (staves 3 and 2), from position 512 of measure 2 to position 2048 of measure 3.
  EREGION record = simhost::Document::MakeRegion(1, 2, 2, 3, 512, 2048);
  PKMusicRegion region(&record);
  struct Case {
    std::int32_t measure, staff, position;
    bool inside;
  };
  const Case cases[] = {
      {2, 3, 511, false},                                            // before the start position
      {2, 3, 512, true},                                             // at the start position
      {2, 2, 4000, true},  {3, 3, 0, true},     {3, 3, 2048, true},  // at the end position
      {3, 3, 2049, false}, {1, 3, 512, false},                       // measure before the region
      {4, 3, 0, false},    {2, 1, 1024, false},                      // staff 1 sits in slot 3
  };
  for (const Case& c : cases) {
    PKCell cell(c.measure, c.staff);
    EXPECT_EQ(c.inside, region.IsCellPosWithin(&cell, c.position))
        << "measure " << c.measure << " staff " << c.staff << " position " << c.position;
  }
  EXPECT_FALSE(region.IsCellPosWithin(nullptr, 1024));
}

}  // namespace
