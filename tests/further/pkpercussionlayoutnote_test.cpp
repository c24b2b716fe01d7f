// Percussion layout notes: the note type and order ID packed in the first
// word, the staff position, and the tag by host version.
#include "tonaroframework/further/pkpercussionlayoutnote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../records/recordtestsupport.h"
#include "tonaropdk/hkbinding.h"

namespace {

class PKPercussionLayoutNoteTest : public RecordsTest {
 protected:
  // One test changes the framework version, and later tests must see the default version again.
  void TearDown() override { SetTonaroFrameworkVersion(kTonaroFrameworkVersion); }
};

// Builds a 12-byte record holding the first word and the staff position in the machine's byte
// order. The last eight bytes are filled with 0xEE, so bytes that are never read are not zero.
simhost::RecordBytes NoteRecord(std::uint16_t first, std::int16_t position) {
  simhost::RecordBytes bytes(12, 0xEE);
  std::memcpy(bytes.data(), &first, 2);
  std::memcpy(bytes.data() + 2, &position, 2);
  return bytes;
}

TEST_F(PKPercussionLayoutNoteTest, TheFirstWordHoldsNoteTypeAndSignedOrderID) {
  struct Case {
    std::uint16_t first;
    int noteType;
    int orderID;
  };
  // The low 12 bits are the note type and the top 4 bits a signed order ID. So 0x3005 gives type 5
  // and order 3, 0xF005 gives order -1, and 0x8FFF gives type 4095 and order -8.
  const Case cases[] = {{0x3005, 5, 3}, {0xF005, 5, -1}, {0x8FFF, 4095, -8}, {0x7000, 0, 7}, {0x0000, 0, 0}};
  for (const Case &c : cases) {
    PKPercussionLayoutNote note;
    Store().Save(note.Tag(), simhost::ItemKey(4, 2), NoteRecord(c.first, -6));
    ASSERT_TRUE(note.Load(4, 2));
    EXPECT_EQ(c.noteType, note.GetNoteType()) << std::hex << c.first;
    EXPECT_EQ(c.orderID, note.GetOrderID()) << std::hex << c.first;
    EXPECT_EQ(-6, note.GetStaffPosition());
    // The percussion note definition pointer is the note's own data block.
    EXPECT_EQ(note.GetDataBlock(), note._GetPercussionNoteDef());
  }
}

TEST_F(PKPercussionLayoutNoteTest, TheTagFollowsTheRunningHostVersion) {
  PKPercussionLayoutNote note;
  // Versions below 0x11000000 use one tag, and 0x11000000 and later use another.
  SetTonaroFrameworkVersion(0x10000000);
  EXPECT_EQ(0x6F744469u, note.Tag());
  SetTonaroFrameworkVersion(0x10FFFFFF);
  EXPECT_EQ(0x6F744469u, note.Tag());
  SetTonaroFrameworkVersion(0x11000000);
  EXPECT_EQ(0x4F024469u, note.Tag());
  // Loading uses the tag of the running host.
  Store().Save(0x6F744469, simhost::ItemKey(1, 0), NoteRecord(0x1002, 3));
  EXPECT_FALSE(note.Load(1, 0));
  SetTonaroFrameworkVersion(0x10000000);
  EXPECT_TRUE(note.Load(1, 0));
  EXPECT_EQ(2, note.GetNoteType());
}

TEST_F(PKPercussionLayoutNoteTest, ANewNoteIsZeroAndAClonedOneCarriesEveryByte) {
  PKPercussionLayoutNote fresh;
  // A note that was never loaded reads zero in all three fields.
  EXPECT_EQ(0, fresh.GetNoteType());
  EXPECT_EQ(0, fresh.GetOrderID());
  EXPECT_EQ(0, fresh.GetStaffPosition());
  EXPECT_STREQ("PKPercussionLayoutNote", fresh.ClassName());
  Store().Save(fresh.Tag(), simhost::ItemKey(2, 0), NoteRecord(0x2010, 9));
  ASSERT_TRUE(fresh.Load(2, 0));
  std::unique_ptr<__PKBaseData> copy(fresh.CreateClone());
  // The clone carries every loaded byte, including the 0xEE filler, at the same size of 12.
  EXPECT_EQ(Loaded(fresh), Loaded(*copy));
  EXPECT_EQ(12, copy->GetLoadedSize());
}

}  // namespace
