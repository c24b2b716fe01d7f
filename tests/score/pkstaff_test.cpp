// Staff records, current staff specs, system staves, staff lists
// and clef definitions through the record protocol on the substitute host.
#include "tonaroframework/score/pkstaff.h"

#include <gtest/gtest.h>

#include <cstring>

#include "simhost/host.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/entries/pknoteentrylayer.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkclefdef.h"
#include "tonaroframework/score/pkstafflistelement.h"
#include "tonaroframework/score/pksystemstaff.h"

namespace {

// Each test builds its own score; TearDown fails a test that leaves any host frame unfreed.
class PKStaffTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(host.OutstandingFrames(), 0); }

  // Writes a 16-bit word into the stored record of a staff.
  void SetStaffWord(std::int16_t staff, int offset, std::uint16_t value) {
    // Finds the stored staff record by tag and item key and patches it in place. memcpy avoids an
    // unaligned write, and the word is stored in native byte order. An ASSERT failure here returns
    // only from this helper, not from the test.
    simhost::RecordBytes* record = host.document.Records().FindMutable(PKStaff::kTag, simhost::ItemKey(staff));
    ASSERT_NE(record, nullptr);
    std::memcpy(record->data() + offset, &value, sizeof value);
  }

  simhost::Host host;
  simhost::ScoreBuilder score{host.document};
};

// Each case writes a word at offset 20 of staff 1's record, then checks the raw word and the
// interval and alteration decoded from it.
TEST_F(PKStaffTest, TranspositionWordHasTwoPackings) {
  score.Staves(1).Measures(1);
  struct Case {
    std::uint16_t word;
    int interval;
    int alteration;
  } cases[] = {{0x0000, 0, 0},  {0x4000, 0, 0},   {0x2001, 1, 0},  {0x20FF, -1, 0}, {0x2F00, 0, -1},
               {0x0F80, -2, 0}, {0x0041, 1, 1},   {0x6001, 1, 0},  {0x27FE, -2, 7}, {0x0FFF, -1, -1}};
  // A fresh staff is loaded for every case, so the values read must come from the patched record.
  for (const Case& c : cases) {
    SetStaffWord(1, 20, c.word);
    PKStaff staff;
    ASSERT_TRUE(staff.Load(1));
    EXPECT_EQ(staff.GetTransposeWord(), c.word);
    EXPECT_EQ(staff.GetTransposeInterval(), c.interval) << std::hex << c.word;
    EXPECT_EQ(staff.GetTransposeAlteration(), c.alteration) << std::hex << c.word;
  }
  // The substitute host writes what the staff record reads back.
  ASSERT_TRUE(score.Transposition(1, -1, -2));  // a B-flat instrument: a step and two fifths down
  PKStaff staff;
  ASSERT_TRUE(staff.Load(1));
  EXPECT_EQ(staff.GetTransposeInterval(), -1);
  EXPECT_EQ(staff.GetTransposeAlteration(), -2);
  // The host refuses an alteration of 9 fifths.
  EXPECT_FALSE(score.Transposition(1, 0, 9)) << "the host's nibble holds -8 to 7 fifths";
}

// Only staves 3 and 5 exist, so item 4 fails to load and LoadNext stops after 5.
TEST_F(PKStaffTest, StaffRecordProtocol) {
  host.document.AddStaff(3);
  host.document.AddStaff(5);
  score.Measures(1);
  PKStaff staff;
  EXPECT_STREQ(staff.ClassName(), "PKStaff");
  EXPECT_EQ(staff.ZorvanVersion(), 0x0F000000u);
  EXPECT_EQ(staff.Tag(), 0x534F4953u);
  EXPECT_EQ(staff.DataSizeLoad(), 114);
  ASSERT_TRUE(staff.LoadFirst()) << "the first staff is the one after item 0";
  EXPECT_EQ(staff.GetItemNo(), 3);
  ASSERT_TRUE(staff.LoadNext());
  EXPECT_EQ(staff.GetItemNo(), 5);
  EXPECT_FALSE(staff.LoadNext());
  EXPECT_FALSE(staff.Load(4));

  // Flags and the full-name block are read from the record; a save writes it back.
  SetStaffWord(5, 22, 0xC000);
  SetStaffWord(5, 30, 17);
  ASSERT_TRUE(staff.Load(5));
  EXPECT_TRUE(staff.HasIndependentKeySignatures());
  EXPECT_TRUE(staff.HasIndependentTimeSignatures());
  EXPECT_EQ(staff.GetFullNameTextBlock(), 17);
  // The clone copies all 114 loaded bytes, and saving it as staff 3 carries the full-name block 17
  // over to that record.
  std::unique_ptr<__PKBaseData> clone(staff.CreateClone());
  ASSERT_STREQ(clone->ClassName(), "PKStaff");
  EXPECT_EQ(clone->GetLoadedSize(), 114);
  EXPECT_EQ(std::memcmp(clone->GetDataBlock(), staff.GetDataBlock(), 114), 0);
  ASSERT_TRUE(static_cast<PKStaff*>(clone.get())->SaveAs(3));
  PKStaff third;
  ASSERT_TRUE(third.Load(3));
  EXPECT_EQ(third.GetFullNameTextBlock(), 17);

  // LoadAll collects the staves in item order, 3 then 5.
  PKStaves staves;
  EXPECT_STREQ(staves.ClassName(), "PKStaves");
  ASSERT_TRUE(staves.LoadAll());
  ASSERT_EQ(staves.GetCount(), 2);
  EXPECT_EQ(staves.GetStaffAt(0)->GetItemNo(), 3);
  EXPECT_EQ(staves.GetStaffAt(1)->GetItemNo(), 5);
}

// Staff 2's clef turns to bass at 2048 of measure 1. The entries sit at 0, 1024, 2048 and 3072, so
// the entry exactly at 2048 already reads bass. Every spec carries the staff's transposition of 1
// and 2.
TEST_F(PKStaffTest, CurrentStaffSpecIsTheStaffAtAPlace) {
  score.Staves(2).Measures(2);
  ASSERT_TRUE(score.Transposition(2, 1, 2));
  ASSERT_TRUE(score.Clef(2, 1, simhost::kClefBass, 2048));  // bass clef from beat 3 of measure 1 on
  ASSERT_TRUE(score.Layer(2, 1, 1, "C4/4 D4 E3 F3"));
  PKNoteEntryLayer layer(0, 2, 1, 1);
  ASSERT_TRUE(layer.Load());

  struct Case {
    int entry;
    std::int16_t clef;
  } cases[] = {{0, simhost::kClefTreble}, {1, simhost::kClefTreble}, {2, simhost::kClefBass}, {3, simhost::kClefBass}};
  for (const Case& c : cases) {
    PKCurrentStaffSpec spec;
    ASSERT_TRUE(spec.Load(layer.GetItemAt(c.entry)));
    EXPECT_EQ(spec.GetStaff(), 2);
    EXPECT_EQ(spec.GetMeasure(), 1);
    EXPECT_EQ(spec.GetPosition(), c.entry * 1024);
    EXPECT_EQ(spec.GetTransposeInterval(), 1);
    EXPECT_EQ(spec.GetTransposeAlteration(), 2);
    std::int16_t clef = -1;
    // Reads the clef word at its offset in the spec's record bytes; memcpy is used because the
    // offset may be unaligned.
    std::memcpy(&clef, spec.GetRecordBytes() + simhost::kStaffClefOffset, sizeof clef);
    EXPECT_EQ(clef, c.clef) << "entry " << c.entry;
  }
  // The cell overload names the place itself; measure 2 starts in the clef measure 1 ended in.
  PKCell cell(2, 2);
  PKCurrentStaffSpec spec;
  ASSERT_TRUE(spec.Load(&cell, 0));
  EXPECT_EQ(spec.GetMeasure(), 2);
  EXPECT_EQ(spec.GetRecordBytes()[simhost::kStaffClefOffset], simhost::kClefBass);
  // Staff 9 does not exist.
  PKCell nowhere(1, 9);
  PKCurrentStaffSpec missing;
  EXPECT_FALSE(missing.Load(&nowhere, 0));
  EXPECT_EQ(missing.GetTransposeInterval(), 0) << "a failed load keeps the zeroed block";
  EXPECT_FALSE(missing.Load(static_cast<PKCell*>(nullptr), 0));
}

TEST_F(PKStaffTest, CurrentStaffSpecRefusesWithoutCallingTheHost) {
  score.Staves(1).Measures(1);
  PKCell cell(1, 1);
  PKCurrentStaffSpec spec;
  EXPECT_STREQ(spec.ClassName(), "PKCurrentStaffSpec");
  EXPECT_EQ(spec.Tag(), 0x534F5343u);
  ASSERT_TRUE(spec.Load(&cell, 0));
  const std::size_t records = host.document.Records().Count();
  host.ClearCallLog();
  // The uint16_t cast picks the item-number overload, which fails like both saves, without calling
  // the host or adding records.
  EXPECT_FALSE(spec.Load(std::uint16_t(1)));
  EXPECT_FALSE(spec.SaveAs(1));
  EXPECT_FALSE(spec.SaveNew());
  EXPECT_EQ(spec.GetItemNo(), 0);
  EXPECT_EQ(host.CallLogSize(), 0u);
  EXPECT_EQ(host.document.Records().Count(), records);
  std::unique_ptr<__PKBaseData> made(spec.CreateObject());
  EXPECT_STREQ(made->ClassName(), "PKStaff") << "the staff's CreateObject is inherited";
}

// The score order is 2, 3, 1. Load(0, 1) gives the second place, staff 3, while LoadFirst finds
// nothing.
TEST_F(PKStaffTest, SystemStavesListTheScoreOrder) {
  score.Staves(3).Measures(1);
  ASSERT_TRUE(host.document.SetScoreOrder({2, 3, 1}));
  PKSystemStaff first;
  EXPECT_FALSE(first.LoadFirst());
  ASSERT_TRUE(first.Load(0, 1));
  EXPECT_EQ(first.GetStaff(), 3);
  EXPECT_EQ(first.DataSizeLoad(), 24);
  PKSystemStaves staves;
  EXPECT_STREQ(staves.ClassName(), "PKSystemStaves");
  ASSERT_TRUE(staves.LoadAllForItem(0));
  ASSERT_EQ(staves.GetCount(), 3);
  const std::int16_t expected[] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(staves.GetSystemStaffAt(i)->GetStaff(), expected[i]);
  // An unknown item fails and leaves the list empty.
  EXPECT_FALSE(staves.LoadAllForItem(7));
  EXPECT_EQ(staves.GetCount(), 0);
}

// Modes 1..4 each map to their own tag, and item 6 gets a list {mode, 4} under each. Mode 0
// (kNone) and mode 5 map to tag 0.
TEST_F(PKStaffTest, StaffListsOfEveryKind) {
  score.Staves(4).Measures(1);
  const EXTAG kinds[] = {simhost::tags::kStaffList1, simhost::tags::kStaffList2, simhost::tags::kStaffList3,
                         simhost::tags::kStaffList4};
  for (int mode = 1; mode <= 4; ++mode) {
    EXPECT_EQ(PKStaffListElement::TagOfMode(PKStaffListElement::STAFFLIST_MODES(mode)), kinds[mode - 1]);
    host.document.SetItemStaffList(kinds[mode - 1], 6, {std::int16_t(mode), 4});
  }
  EXPECT_EQ(PKStaffListElement::TagOfMode(PKStaffListElement::kNone), 0u);
  EXPECT_EQ(PKStaffListElement::TagOfMode(PKStaffListElement::STAFFLIST_MODES(5)), 0u);

  PKStaffListElement element;
  EXPECT_EQ(element.Tag(), 0x6F744443u);
  // The override replaces the element's own tag.
  element.SetTagOverride(0x6F74696F);
  EXPECT_EQ(element.Tag(), 0x6F74696Fu);

  for (int mode = 1; mode <= 4; ++mode) {
    PKStaffListElements list;
    EXPECT_STREQ(list.ClassName(), "PKStaffListElements");
    list.SetMode(PKStaffListElement::STAFFLIST_MODES(mode));
    ASSERT_TRUE(list.LoadAllForItem(6));
    ASSERT_EQ(list.GetCount(), 2) << "mode " << mode;
    EXPECT_EQ(list.GetStaffListElementAt(0)->GetStaff(), mode);
    EXPECT_EQ(list.GetStaffListElementAt(1)->GetStaff(), 4);
  }
  // A new element is saved as the next place of a list.
  PKStaffListElements list;
  list.SetMode(PKStaffListElement::kMode3);
  ASSERT_TRUE(list.LoadAllForItem(6));
  std::unique_ptr<__PKBaseData> copy(list.GetStaffListElementAt(0)->CreateClone());
  auto* added = static_cast<PKStaffListElement*>(copy.get());
  added->SetStaff(2);
  ASSERT_TRUE(added->SaveNew(6));
  EXPECT_EQ(added->GetInci(), 2);
  ASSERT_TRUE(list.LoadAllForItem(6));
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetStaffListElementAt(2)->GetStaff(), 2);
}

TEST_F(PKStaffTest, ClefDefinitionsGiveTheClefOffset) {
  struct Case {
    std::int16_t clef;
    std::int16_t offset;
  } cases[] = {{simhost::kClefTreble, -10}, {simhost::kClefAlto, -4},       {simhost::kClefTenor, -2},
               {simhost::kClefBass, 2},     {simhost::kClefPercussion, -4}, {simhost::kClefTreble8vb, -3},
               {simhost::kClefBass8vb, 9},  {simhost::kClefTreble8va, -17}};
  PKClefDef definition;
  EXPECT_STREQ(definition.ClassName(), "PKClefDef");
  EXPECT_EQ(definition.ZorvanVersion(), 0x0F000000u);
  EXPECT_EQ(definition.DataSizeLoad(), 18);
  // Before any load the offset reads 0.
  EXPECT_EQ(definition.GetClefOffset(), 0);
  for (const Case& c : cases) {
    ASSERT_TRUE(definition.Load(c.clef));
    EXPECT_EQ(definition.GetClefOffset(), c.offset) << "clef " << c.clef;
  }
  // LoadFirst accounts for the initial count of 1. Definitions run from 0 to kClefCount - 1, which
  // is why Load(kClefCount) fails.
  ASSERT_TRUE(definition.LoadFirst());
  int count = 1;
  while (definition.LoadNext()) ++count;
  EXPECT_EQ(count, simhost::kClefCount);
  EXPECT_FALSE(definition.Load(simhost::kClefCount));
  ASSERT_TRUE(definition.Load(simhost::kClefBass));
  // The clone keeps the bass clef's loaded offset of 2.
  std::unique_ptr<__PKBaseData> clone(definition.CreateClone());
  EXPECT_EQ(static_cast<PKClefDef*>(clone.get())->GetClefOffset(), 2);
}

}  // namespace
