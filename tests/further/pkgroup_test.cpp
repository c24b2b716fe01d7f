// Staff groups: the first group of a document, staves placed by score
// order, and the group's names held in text blocks.
#include "tonaroframework/further/pkgroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../records/recordtestsupport.h"
#include "simhost/hostmeaning.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaropdk/hkbinding.h"

namespace {

// Checks staff groups against four staves, 10, 20, 30 and 40, which SetUp adds in that score
// order. Index, span and containment follow the document's current score order between the group's
// start and end staves. Stored group records are walked with LoadFirst and LoadNext, and the names
// live in separate text blocks that the group points to. The record version depends on the
// framework version, which TearDown restores.
class PKGroupTest : public RecordsTest {
 protected:
  void SetUp() override {
    for (std::int16_t staff : {10, 20, 30, 40}) host.document.AddStaff(staff);
  }
  void TearDown() override { SetTonaroFrameworkVersion(kTonaroFrameworkVersion); }
};

TEST_F(PKGroupTest, StavesArePlacedByScoreOrder) {
  PKGroup group;
  group.SetStartStaff(20);
  group.SetEndStaff(30);
  struct Case {
    short staff;
    int index;
    bool contained;
  };
  // The index is the staff's place counted from the start staff; staves outside the range, or
  // absent from the score, give -1 and are not contained.
  const Case cases[] = {{20, 0, true}, {30, 1, true}, {40, -1, false}, {10, -1, false}, {99, -1, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.index, group.CalcStaffIndex(c.staff)) << c.staff;
    EXPECT_EQ(c.contained, group.ContainsStaff(c.staff)) << c.staff;
  }
  EXPECT_EQ(2, group.CalcStaffSpan());
  group.SetEndStaff(40);
  // The span counts staves from start to end inclusive: 20 to 40 covers 20, 30 and 40, which makes
  // 3.
  EXPECT_EQ(3, group.CalcStaffSpan());
  EXPECT_TRUE(group.ContainsStaff(30));
  EXPECT_EQ(1, group.CalcStaffIndex(30));

  // Reordering the score moves staves in and out of the group.
  ASSERT_TRUE(host.document.SetScoreOrder({10, 20, 40, 30}));
  // Under the order 10, 20, 40, 30, the group from 20 to 40 holds only 20 and 40, so 30 drops out
  // and the span is 2.
  EXPECT_FALSE(group.ContainsStaff(30));
  EXPECT_EQ(2, group.CalcStaffSpan());
  // With the start after the end in score order, the span is 0 rather than negative.
  group.SetStartStaff(30);
  group.SetEndStaff(20);
  EXPECT_EQ(0, group.CalcStaffSpan()) << "end before start";
}

TEST_F(PKGroupTest, TheGroupsOwnStavesAreContainedWithoutReadingTheScoreOrder) {
  PKGroup group;
  group.SetStartStaff(20);
  group.SetEndStaff(30);
  // The log is cleared so only ContainsStaff's host calls are counted: none for the start and end
  // staves, some for any other staff.
  host.ClearCallLog();
  EXPECT_TRUE(group.ContainsStaff(20));
  EXPECT_TRUE(group.ContainsStaff(30));
  EXPECT_EQ(0u, host.CallLogSize());
  EXPECT_FALSE(group.ContainsStaff(40));
  EXPECT_NE(0u, host.CallLogSize());
}

TEST_F(PKGroupTest, LoadFirstFindsTheDocumentsFirstGroupWhateverItsNumbers) {
  PKGroup none;
  EXPECT_FALSE(none.LoadFirst());
  // The first two 16-bit words of a group record are its start and end staves; the record at key
  // (0, 5) is all zeros.
  simhost::RecordBytes bytes(32, 0);
  const std::int16_t staves[] = {20, 40};
  std::memcpy(bytes.data(), staves, sizeof staves);
  Store().Save(simhost::tags::kGroup, simhost::TripleKey(0, 3), bytes);
  Store().Save(simhost::tags::kGroup, simhost::TripleKey(0, 5), simhost::RecordBytes(32, 0));
  PKGroup group;
  ASSERT_TRUE(group.LoadFirst());
  EXPECT_EQ(3, group.GetSecond());
  EXPECT_EQ(20, group.GetStartStaff());
  EXPECT_EQ(40, group.GetEndStaff());
  ASSERT_TRUE(group.LoadNext());
  EXPECT_EQ(5, group.GetSecond());
}

TEST_F(PKGroupTest, NewNameBlocksHoldTheNamesAndTheGroupNamesThem) {
  PKGroup group;
  PKString full;
  full.SetCString("Strings");
  PKString abbreviated;
  abbreviated.SetCString("Str.");
  ASSERT_TRUE(group.SaveNewFullNameBlock(&full));
  ASSERT_TRUE(group.SaveNewAbbreviatedNameBlock(&abbreviated));
  EXPECT_NE(0, group.GetFullNameID());
  EXPECT_NE(group.GetFullNameID(), group.GetAbbreviatedNameID());
  std::unique_ptr<PKString> fullBack(group.CreateFullNameString());
  std::unique_ptr<PKString> abbreviatedBack(group.CreateAbbreviatedNameString());
  EXPECT_STREQ("Strings", fullBack->GetCString());
  EXPECT_STREQ("Str.", abbreviatedBack->GetCString());

  // The next HK_CreateEData call is made to fail, so saving a new block fails and the group keeps
  // its old full name ID.
  host.FailCall("HK_CreateEData", host.CallCount("HK_CreateEData") + 1);
  const std::uint16_t before = group.GetFullNameID();
  EXPECT_FALSE(group.SaveNewFullNameBlock(&abbreviated));
  EXPECT_EQ(before, group.GetFullNameID());
}

TEST_F(PKGroupTest, TheRecordVersionFollowsTheHost) {
  PKGroup group;
  // Framework versions below 0x10000000 give record version 0x09000000, and 0x10000000 gives
  // 0x0F000200.
  SetTonaroFrameworkVersion(0x0FFFFFFF);
  EXPECT_EQ(0x09000000u, group.ZorvanVersion());
  SetTonaroFrameworkVersion(0x10000000);
  EXPECT_EQ(0x0F000200u, group.ZorvanVersion());
}

}  // namespace
