// Raw texts on the substitute host: text in and out byte for byte (UTF-8
// included), numbers the host chooses, the kinds told apart by tag.
#include "tonaroframework/further/pkrawtext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../records/recordtestsupport.h"
#include "simhost/hostmeaning.h"
#include "tonaroframework/foundation/pkstring.h"

namespace {

namespace tags = simhost::tags;
using simhost::ItemKey;

class PKRawTextTest : public RecordsTest {
 protected:
  // Answers the text of a raw text loaded under tag and number.
  std::string LoadedText(EXTAG tag, std::int16_t number) {
    PKRawText raw;
    raw.SetTagOverride(tag);
    if (!raw.Load(number)) return "<not loaded>";
    std::unique_ptr<PKString> text(raw.CreateString());
    return text->GetCString();
  }
};

TEST_F(PKRawTextTest, SetTextHoldsTheBytesAndATerminatingZero) {
  PKString abc;
  abc.SetCString("abc");
  PKRawText raw;
  raw.SetText(&abc);
  // SetText stores the string's bytes plus a terminating zero, so "abc" gives a loaded size of 4.
  EXPECT_EQ(4, raw.GetLoadedSize());
  EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', 'c', 0}), Loaded(raw));
}

TEST_F(PKRawTextTest, SaveNewTakesTheNumberTheHostChoosesAndTheTextComesBack) {
  // Text 4 is already in use, so SaveNew must choose a number above it and leave text 4 as it is.
  Store().Save(tags::kPageRawText, ItemKey(4), {'o', 'l', 'd', 0});
  // Texts as they come from MusicXML: UTF-8 bytes, and one longer than a 16-bit
  // size.
  const std::string texts[] = {"Più mosso — ça ♩ = 60", std::string(70000, 'x') + "ü"};
  for (const std::string& bytes : texts) {
    PKString text;
    text.SetCString(bytes.c_str());
    PKRawText raw;
    raw.SetText(&text);
    ASSERT_TRUE(raw.SaveNew());
    EXPECT_GT(raw.GetItemNo(), 4) << "a new number, after those in use";
    EXPECT_EQ(bytes, LoadedText(PKRawText::kTag, raw.GetItemNo()));
    const std::vector<std::uint8_t> stored = Stored(tags::kPageRawText, ItemKey(std::uint16_t(raw.GetItemNo())));
    // The stored record is the text's bytes plus one for the terminating zero.
    EXPECT_EQ(bytes.size() + 1, stored.size());
  }
  EXPECT_EQ("old", LoadedText(PKRawText::kTag, 4));
}

TEST_F(PKRawTextTest, NothingToSaveOrNothingLoadedGivesFalseOrTheEmptyText) {
  PKRawText raw;
  // With no text set, SaveNew and SaveAs fail before any host create or save call. CreateString
  // still answers an empty string, not null.
  EXPECT_FALSE(raw.SaveNew());
  EXPECT_FALSE(raw.SaveAs(3));
  EXPECT_EQ(0u, host.CallCount("HK_CreateEData") + host.CallCount("HK_SaveEData"));
  std::unique_ptr<PKString> empty(raw.CreateString());
  EXPECT_EQ(0, empty->GetLength());
  // A failed Load leaves the raw text empty.
  EXPECT_FALSE(raw.Load(9));
  std::unique_ptr<PKString> stillEmpty(raw.CreateString());
  EXPECT_EQ(0, stillEmpty->GetLength());
}

TEST_F(PKRawTextTest, AStoredTextWithoutATerminatingZeroEndsWithItsRecord) {
  // A record without a terminating zero is read up to its end, so "fff" comes back whole.
  Store().Save(tags::kPageRawText, ItemKey(2), {'f', 'f', 'f'});
  EXPECT_EQ("fff", LoadedText(PKRawText::kTag, 2));
}

TEST_F(PKRawTextTest, TheTagSelectsTheKindOfText) {
  Store().Save(tags::kExpressionRawText, ItemKey(1), {'m', 'f', 0});
  Store().Save(tags::kPageRawText, ItemKey(1), {'T', 'i', 't', 'l', 'e', 0});
  Store().Save(PKTextRepeatText::kTag, ItemKey(1), {'D', '.', 'C', '.', 0});
  EXPECT_EQ("mf", LoadedText(tags::kExpressionRawText, 1));
  // An override of 0 leaves the default tag, which reads the page kind of text.
  EXPECT_EQ("Title", LoadedText(0, 1));
  PKTextRepeatText repeat;
  ASSERT_TRUE(repeat.Load(1));
  std::unique_ptr<PKString> text(repeat.CreateString());
  EXPECT_STREQ("D.C.", text->GetCString());

  struct Case {
    PKRawText* raw;
    EXTAG tag;
    const char* name;
  };
  PKRawText page;
  __PKOtherText other;
  PKTextRepeatText repeatText;
  // Each class answers its own tag, and __PKOtherText answers 0. CreateObject answers null for all
  // three.
  for (const Case& c : {Case{&page, 0x7478626C, "PKRawText"}, Case{&other, 0, "__PKOtherText"},
                        Case{&repeatText, 0x6F735254, "PKTextRepeatText"}}) {
    EXPECT_EQ(c.tag, c.raw->Tag()) << c.name;
    EXPECT_STREQ(c.name, c.raw->ClassName());
    EXPECT_EQ(nullptr, c.raw->CreateObject()) << c.name;
  }
}

TEST_F(PKRawTextTest, LoadFirstFindsTheLowestNumberedTextOfTheTag) {
  Store().Save(tags::kExpressionRawText, ItemKey(7), {'p', 0});
  Store().Save(tags::kExpressionRawText, ItemKey(3), {'f', 0});
  PKRawText raw;
  raw.SetTagOverride(tags::kExpressionRawText);
  // LoadFirst finds number 3 although 7 was saved first. LoadNext then reaches 7 and fails after
  // the last.
  ASSERT_TRUE(raw.LoadFirst());
  EXPECT_EQ(3, raw.GetItemNo());
  ASSERT_TRUE(raw.LoadNext());
  EXPECT_EQ(7, raw.GetItemNo());
  EXPECT_FALSE(raw.LoadNext());
}

}  // namespace
