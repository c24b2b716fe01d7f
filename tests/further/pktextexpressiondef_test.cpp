// Text expression definitions, their categories, enclosures and shape
// counterparts on the substitute host.
#include "tonaroframework/further/pktextexpressiondef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../records/recordtestsupport.h"
#include "simhost/hostmeaning.h"
#include "simhost/texts.h"
#include "texttestsupport.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkcategorydef.h"
#include "tonaroframework/further/pkenclosure.h"
#include "tonaroframework/further/pkshapeexpressiondef.h"

namespace {

namespace tags = simhost::tags;
using simhost::ItemKey;

class PKTextExpressionDefTest : public RecordsTest {
 protected:
  simhost::Texts Texts() { return simhost::Texts(Store()); }
  // A definition of the look, as the MusicXML import makes them.
  std::uint16_t Define(const std::string& text, std::int16_t enclosure = -1) {
    simhost::ExpressionLook look;
    look.text = text;
    look.category = simhost::kCategoryRehearsal;
    look.enclosure = enclosure;
    return Texts().TextExpressionDefinition(look);
  }
};

TEST_F(PKTextExpressionDefTest, ANewDefinitionIsThirtySixZeroBytes) {
  PKTextExpressionDef definition;
  // A new definition holds 36 zero bytes and saves 36. Its size is dynamic because a description
  // can follow the fixed part.
  EXPECT_EQ(std::vector<std::uint8_t>(36, 0), Loaded(definition));
  EXPECT_EQ(36, definition.DataSizeSave());
  EXPECT_EQ(0x0F000000u, definition.ZorvanVersion());
  EXPECT_TRUE(definition.IsDynamicSize());
  // Allocating 0 bytes leaves no data block and a loaded size of 0.
  definition._AllocateMemory(0);
  EXPECT_EQ(nullptr, definition.GetDataBlock());
  EXPECT_EQ(0, definition.GetLoadedSize());
}

TEST_F(PKTextExpressionDefTest, TheDescriptionDecidesTheSavedSize) {
  std::vector<std::uint8_t> longer(40, 0);
  longer[0] = 9;
  Store().Save(tags::kTextExpressionDef, ItemKey(3), longer);
  // Record 4 is only 2 bytes, and record 3 is 40 bytes with 9 in its first byte.
  Store().Save(tags::kTextExpressionDef, ItemKey(4), {1, 2});
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.Load(4));
  // For the short record DataSizeLoad answers 36, so at least the fixed part is loaded.
  EXPECT_EQ(36, definition.DataSizeLoad()) << "a short record is given room for 36 bytes";
  ASSERT_TRUE(definition.Load(3));
  EXPECT_EQ(40, definition.GetLoadedSize());
  EXPECT_EQ(36, definition.DataSizeSave()) << "no description: the fixed part only";

  PKString allegro;
  allegro.SetCString("Allegro");
  definition.SetDescription(&allegro);
  // Setting a description grows the loaded and saved sizes together, here to 43 bytes. The text is
  // stored from offset 34 while byte 0 of the fixed part keeps its value.
  EXPECT_EQ(43, definition.GetLoadedSize());
  EXPECT_EQ(43, definition.DataSizeSave());
  ASSERT_TRUE(definition.SaveAs(3));
  const std::vector<std::uint8_t> stored = Stored(tags::kTextExpressionDef, ItemKey(3));
  ASSERT_EQ(43u, stored.size());
  EXPECT_EQ(9, stored[0]) << "the fixed part is kept";
  EXPECT_EQ("Allegro", std::string(reinterpret_cast<const char*>(&stored[34])));

  PKTextExpressionDef reloaded;
  ASSERT_TRUE(reloaded.Load(3));
  PKString description;
  reloaded.GetDescription(&description);
  EXPECT_STREQ("Allegro", description.GetCString());
}

TEST_F(PKTextExpressionDefTest, AShortRecordAndItsCloneAreBothSavedAsTheFixedPart) {
  Store().Save(tags::kTextExpressionDef, ItemKey(2), Pattern(20, 1));
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.Load(2));
  // A 20-byte record loads as 20 bytes, and the clone keeps that loaded size and the same save
  // size.
  EXPECT_EQ(20, definition.GetLoadedSize());
  std::unique_ptr<__PKBaseData> clone(definition.CreateClone());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(20, clone->GetLoadedSize());
  EXPECT_EQ(definition.DataSizeSave(), clone->DataSizeSave());

  // The original and the clone are both saved as 36 bytes: the 20 loaded bytes followed by zeros.
  std::vector<std::uint8_t> expected = Pattern(20, 1);
  expected.resize(36, 0);
  ASSERT_TRUE(definition.SaveAs(5));
  ASSERT_TRUE(static_cast<PKTextExpressionDef*>(clone.get())->SaveAs(6));
  EXPECT_EQ(expected, Stored(tags::kTextExpressionDef, ItemKey(5)));
  EXPECT_EQ(expected, Stored(tags::kTextExpressionDef, ItemKey(6)));
}

TEST_F(PKTextExpressionDefTest, TheTextLivesInATextBlockOfTheExpressionKind) {
  const std::uint16_t number = Define("Più mosso");
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.Load(number));
  EXPECT_EQ("Più mosso", Text(definition.CreateTextString()));

  PKString text;
  text.SetCString("Meno mosso");
  // SaveTextString replaces the text inside the existing block, so the store still holds one
  // block.
  ASSERT_TRUE(definition.SaveTextString(&text));
  EXPECT_EQ("Meno mosso", Text(definition.CreateTextString()));
  EXPECT_EQ(1u, Store().Count(tags::kTextBlock)) << "the same block, its text replaced";

  const std::int16_t before = definition.GetTextBlockNumber();
  // SaveNewTextBlock instead makes another block of the expression kind, marked 0x7870 in word 24.
  // Its word 0 names the raw text holding the new text.
  ASSERT_TRUE(definition.SaveNewTextBlock(&text));
  EXPECT_NE(before, definition.GetTextBlockNumber());
  const std::vector<std::uint8_t> block =
      Stored(tags::kTextBlock, ItemKey(std::uint16_t(definition.GetTextBlockNumber())));
  EXPECT_EQ(0x7870, WordOf(block, 24));
  EXPECT_EQ("Meno mosso", Texts().RawText(tags::kExpressionRawText, std::int16_t(WordOf(block, 0))));
}

TEST_F(PKTextExpressionDefTest, AnEnclosureIsAnsweredOnlyWhenFlaggedAndStored) {
  const std::uint16_t boxed = Define("A", simhost::kEnclosureSquare);
  const std::uint16_t plain = Define("B");
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.Load(plain));
  // A definition made without an enclosure answers null from CreateEnclosure.
  EXPECT_EQ(nullptr, definition.CreateEnclosure());
  ASSERT_TRUE(definition.Load(boxed));
  std::unique_ptr<PKEnclosure> enclosure(definition.CreateEnclosure());
  ASSERT_NE(nullptr, enclosure);
  // Byte 0 of the enclosure record holds the enclosure shape given to Define.
  EXPECT_EQ(simhost::kEnclosureSquare, enclosure->GetRecord()[0]);
  // Deleting the enclosure record while the definition's flag stays set also makes CreateEnclosure
  // answer null.
  ASSERT_TRUE(Store().Delete(tags::kEnclosure, ItemKey(boxed)));
  EXPECT_EQ(nullptr, definition.CreateEnclosure()) << "flagged, but no record";
}

TEST_F(PKTextExpressionDefTest, ACopyGetsItsOwnTextAndEnclosureUnderTheNewNumber) {
  const std::uint16_t original = Define("B", simhost::kEnclosureCircle);
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.Load(original));
  // DeepSaveAs(20) copies the text and the enclosure into new records for number 20. The look read
  // back therefore equals the original's, the copy has a block of its own, and two expression raw
  // texts exist afterwards.
  ASSERT_TRUE(definition.DeepSaveAs(20));
  simhost::ExpressionLook copied;
  ASSERT_TRUE(Texts().LookOf(20, &copied));
  simhost::ExpressionLook source;
  ASSERT_TRUE(Texts().LookOf(original, &source));
  EXPECT_EQ(source, copied);
  PKTextExpressionDef copy;
  ASSERT_TRUE(copy.Load(20));
  PKTextExpressionDef first;
  ASSERT_TRUE(first.Load(original));
  EXPECT_NE(first.GetTextBlockNumber(), copy.GetTextBlockNumber()) << "the copy has a block of its own";
  EXPECT_EQ(2u, Store().Count(tags::kExpressionRawText));
}

TEST_F(PKTextExpressionDefTest, JoiningACategoryTakesOverItsSettings) {
  PKCategoryDef category;
  PKTextExpressionDef definition;
  // Word 26 starts with its top two bits set so the test can see that assigning a category keeps
  // them.
  definition._SetWord(26, 0xC000);
  // A null category is refused, and so is one whose number, field 0, is still 0.
  EXPECT_FALSE(definition.AssignToCategory(nullptr));
  EXPECT_FALSE(definition.AssignToCategory(&category)) << "category number 0";
  category.SetField(0, 5);
  // Category fields 92, 96, 94, 86, 88 and 90 are copied to definition words 24, 30, 32, 14, 12
  // and 16, pair by pair. Giving each field a distinct value 0x100+i shows any swapped pair.
  const int from[] = {92, 96, 94, 86, 88, 90};
  const int to[] = {24, 30, 32, 14, 12, 16};
  for (int i = 0; i < 6; ++i) category.SetField(from[i], std::uint16_t(0x100 + i));
  ASSERT_TRUE(definition.AssignToCategory(&category));
  EXPECT_EQ(5, definition.GetCategoryNumber());
  // The category number goes into the low bits of word 26, so 0xC000 with category 5 gives 0xC005.
  EXPECT_EQ(0xC005, definition._Word(26)) << "the top two bits are the host's";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0x100 + i, definition._Word(to[i])) << to[i];
}

TEST_F(PKTextExpressionDefTest, DefinitionsAreWalkedByConsecutiveNumbersAndMakeRehearsalMarks) {
  const std::uint16_t first = Define("A");
  const std::uint16_t second = Define("B");
  // Definitions are numbered consecutively. LoadFirst and then LoadNext reach the second
  // definition, and a further LoadNext fails.
  ASSERT_EQ(first + 1, second);
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.LoadFirst());
  ASSERT_TRUE(definition.LoadNext());
  EXPECT_EQ(second, definition.GetItemNo());
  EXPECT_FALSE(definition.LoadNext());

  ASSERT_TRUE(definition.Load(second));
  PKString mark;
  // For the definition with text "B" and the number 28, the mark is "AB".
  ASSERT_TRUE(definition.MakeRehearsalMark(&mark, 28));
  EXPECT_STREQ("AB", mark.GetCString());
  PKTextExpressionDef missing;
  mark.SetCString("kept");
  // Only word 0 is set on a definition that was never loaded. A failed MakeRehearsalMark leaves
  // the output string unchanged.
  missing._SetWord(0, 1);
  EXPECT_FALSE(missing.MakeRehearsalMark(&mark, 1)) << "definition 0 does not exist";
  EXPECT_STREQ("kept", mark.GetCString());
}

TEST_F(PKTextExpressionDefTest, AShapeDefinitionIsCarriedWhole) {
  // The 34 bytes run from 1 to 34, so any dropped or moved byte shows in the clone's comparison.
  std::vector<std::uint8_t> bytes(34);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i + 1);
  Store().Save(PKShapeExpressionDef::kTag, ItemKey(2), bytes);
  PKShapeExpressionDef shape;
  ASSERT_TRUE(shape.Load(2));
  std::unique_ptr<__PKBaseData> clone(shape.CreateClone());
  EXPECT_EQ(bytes, Loaded(*clone));
  // The clone keeps the shape class, not a base class.
  EXPECT_STREQ("PKShapeExpressionDef", clone->ClassName());
}

}  // namespace
