// Text blocks, page texts and text repeats on the substitute host: a new
// block's contents, creating a text with its block, reading, replacing and
// deleting the text behind a block, and copying a repeat definition's text.
#include "tonaroframework/further/pktextblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../records/recordtestsupport.h"
#include "simhost/hostmeaning.h"
#include "simhost/texts.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkpagetext.h"
#include "tonaroframework/further/pkrawtext.h"
#include "tonaroframework/further/pktextrepeat.h"
#include "tonaroframework/score/pkstaff.h"

namespace {

namespace tags = simhost::tags;
using simhost::ItemKey;

// Reads a 16-bit word at a byte offset in the machine's byte order. memcpy avoids an unaligned
// read.
std::uint16_t WordOf(const std::vector<std::uint8_t>& bytes, int offset) {
  std::uint16_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Takes ownership of a string the framework created, so it is freed after its text is copied out.
std::string Text(PKString* owned) {
  std::unique_ptr<PKString> text(owned);
  return text->GetCString();
}

class PKTextBlockTest : public RecordsTest {
 protected:
  // simhost::Texts reads and writes texts straight in the store, apart from the framework classes
  // under test.
  simhost::Texts Texts() { return simhost::Texts(Store()); }
};

TEST_F(PKTextBlockTest, ANewBlockHoldsTheHostsNewBlockContents) {
  PKTextBlock block;
  const std::vector<std::uint8_t> bytes = Loaded(block);
  // A block built without Load already holds 26 bytes: 100 at offset 8, 0x1A08 at offset 14, and
  // zero in every other word. CreateObject gives a block with the same bytes.
  ASSERT_EQ(26u, bytes.size()) << "a new block counts as loaded";
  EXPECT_EQ(100, WordOf(bytes, 8));
  EXPECT_EQ(0x1A08, WordOf(bytes, 14));
  for (int offset : {0, 2, 4, 6, 10, 12, 16, 18, 20, 22, 24}) EXPECT_EQ(0, WordOf(bytes, offset)) << offset;
  std::unique_ptr<__PKBaseData> made(block.CreateObject());
  EXPECT_EQ(bytes, Loaded(*made));
}

TEST_F(PKTextBlockTest, APageTextsNewBlockNamesANewRawTextOfThePageKind) {
  PKString title;
  title.SetCString("Sonate für Klavier");
  PKPageText page;
  // SaveNewTextBlock creates a raw text and then a block that refers to it. Word 0 of the stored
  // block holds the raw text's number, and word 24 tells the kind: 0x626C here, 0x7870 for
  // expressions.
  ASSERT_TRUE(page.SaveNewTextBlock(&title));
  const std::vector<std::uint8_t> block = Stored(tags::kTextBlock, ItemKey(std::uint16_t(page.GetTextBlockNumber())));
  ASSERT_EQ(26u, block.size());
  EXPECT_EQ(0x626C, WordOf(block, 24));
  EXPECT_EQ(0x1A08, WordOf(block, 14));
  EXPECT_EQ("Sonate für Klavier", Texts().RawText(tags::kPageRawText, std::int16_t(WordOf(block, 0))));
  PKTextBlock loaded;
  ASSERT_TRUE(loaded.Load(std::uint16_t(page.GetTextBlockNumber())));
  // Loading the block back and asking for its raw text follows word 0 to the same text.
  EXPECT_EQ("Sonate für Klavier", Text(loaded.CreateRawTextString()));
}

TEST_F(PKTextBlockTest, APageTextKeepsItsBlockWhenTheHostRefusesTheNewText) {
  PKString text;
  text.SetCString("Title");
  // Failing the first CreateEData refuses the raw text, and failing the second refuses the block
  // after the text was made. Either way SaveNewTextBlock returns false, the page keeps block 5,
  // and no block record is stored.
  for (std::uint32_t failing : {1u, 2u}) {  // the raw text, then the block
    // FailCall takes the call count at which to fail, so adding 1 or 2 to the current count picks
    // the next call or the one after it.
    host.FailCall("HK_CreateEData", host.CallCount("HK_CreateEData") + failing);
    PKPageText page;
    page.SetTextBlockNumber(5);
    EXPECT_FALSE(page.SaveNewTextBlock(&text)) << failing;
    EXPECT_EQ(5, page.GetTextBlockNumber()) << failing;
    host.ClearFailures();
  }
  EXPECT_EQ(0u, Store().Count(tags::kTextBlock));
}

TEST_F(PKTextBlockTest, TheBlocksTextIsReplacedUnderItsNumberAndDeletedWithIt) {
  // AddTextBlock makes an expression-kind block together with its raw text and returns the block's
  // number.
  const std::int16_t number = Texts().AddTextBlock(simhost::kExpressionTextKind, "rit.");
  PKTextBlock block;
  ASSERT_TRUE(block.Load(std::uint16_t(number)));
  EXPECT_EQ(0x74787870u, block.RawTextTag());
  EXPECT_EQ("rit.", Text(block.CreateRawTextString()));
  PKString replacement;
  replacement.SetCString("a tempo");
  // The replacement is saved under the raw text's existing number, so exactly one expression raw
  // text remains.
  ASSERT_TRUE(block.SaveRawTextString(&replacement));
  EXPECT_EQ("a tempo", Texts().TextOfBlock(number));
  EXPECT_EQ(1u, Store().Count(tags::kExpressionRawText));

  // DeepDeleteData removes the raw text together with the block. A second call finds nothing and
  // returns false.
  ASSERT_TRUE(block.DeepDeleteData());
  EXPECT_EQ(0u, Store().Count(tags::kExpressionRawText));
  EXPECT_EQ(0u, Store().Count(tags::kTextBlock));
  EXPECT_FALSE(block.DeepDeleteData()) << "nothing left to delete";
}

TEST_F(PKTextBlockTest, ABlockWhoseRawTextIsMissingAnswersTheEmptyText) {
  PKTextBlock block;
  // Raw text 12 does not exist, so the block answers the empty text instead of failing.
  block.SetRawTextNumber(12);
  EXPECT_EQ("", Text(block.CreateRawTextString()));
}

TEST_F(PKTextBlockTest, ARepeatDefinitionCopiesItsTextToItsNewNumber) {
  Store().Save(PKTextRepeatDef::kTag, ItemKey(1), std::vector<std::uint8_t>(16, 7));
  Store().Save(PKTextRepeatText::kTag, ItemKey(1), {'F', 'i', 'n', 'e', 0});
  PKTextRepeatDef definition;
  ASSERT_TRUE(definition.LoadFirst());
  // DeepSaveAs(4) copies both the 16-byte definition and its text to number 4, and the definition
  // then carries number 4.
  ASSERT_TRUE(definition.DeepSaveAs(4));
  EXPECT_EQ(4, definition.GetItemNo());
  EXPECT_EQ(std::vector<std::uint8_t>(16, 7), Stored(PKTextRepeatDef::kTag, ItemKey(4)));
  EXPECT_EQ("Fine", Text(definition.CreateTextString()));

  PKTextRepeat repeat;
  // AssignTextRepeatDef refuses null and a definition that was never loaded or saved and so has no
  // item number.
  EXPECT_FALSE(repeat.AssignTextRepeatDef(nullptr));
  PKTextRepeatDef unnumbered;
  EXPECT_FALSE(repeat.AssignTextRepeatDef(&unnumbered));
  ASSERT_TRUE(repeat.AssignTextRepeatDef(&definition));
  std::unique_ptr<PKTextRepeatDef> named(repeat.CreateTextRepeatDef());
  EXPECT_EQ(4, named->GetItemNo());
  EXPECT_EQ("Fine", Text(named->CreateTextString()));

  // Deleting the copy removes definition 4 and its text, while definition 1 keeps both.
  ASSERT_TRUE(named->DeepDeleteData());
  EXPECT_TRUE(Stored(PKTextRepeatText::kTag, ItemKey(4)).empty());
  EXPECT_TRUE(Stored(PKTextRepeatDef::kTag, ItemKey(4)).empty());
  EXPECT_FALSE(Stored(PKTextRepeatText::kTag, ItemKey(1)).empty()) << "the original keeps its text";
}

TEST_F(PKTextBlockTest, TheFirstRepeatDefinitionCountsOnlyWithAText) {
  PKTextRepeatDef definition;
  // LoadFirst counts definition 1 only when its text is non-empty. A missing definition and one
  // with an empty text both fail.
  EXPECT_FALSE(definition.LoadFirst()) << "no definition 1";
  Store().Save(PKTextRepeatDef::kTag, ItemKey(1), std::vector<std::uint8_t>(16, 0));
  Store().Save(PKTextRepeatText::kTag, ItemKey(1), {0});
  EXPECT_FALSE(definition.LoadFirst()) << "definition 1 with an empty text";
  Store().Save(PKTextRepeatText::kTag, ItemKey(1), {'D', '.', 'S', '.', 0});
  EXPECT_TRUE(definition.LoadFirst());
}

TEST_F(PKTextBlockTest, AStaffsFullNameIsTheTextOfItsBlock) {
  host.document.AddStaff();
  host.document.AddStaff();
  // SetStaffFullName stores the name as the text of a block linked from staff 1. Staff 2 has no
  // such block and answers the empty text.
  ASSERT_TRUE(Texts().SetStaffFullName(1, "Violoncello — Solo"));
  PKStaff staff;
  ASSERT_TRUE(staff.Load(1));
  EXPECT_EQ("Violoncello — Solo", Text(staff.CreateFullNameString()));
  ASSERT_TRUE(staff.Load(2));
  EXPECT_EQ("", Text(staff.CreateFullNameString())) << "a staff without a full name";
}

}  // namespace
