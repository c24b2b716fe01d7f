// Articulation definitions: symbol fonts through the host's font table, the
// automatic placement side, comparison by groups of settings, and loading the
// definition an articulation names.
#include "tonaroframework/further/pkarticulationdef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../records/recordtestsupport.h"
#include "simhost/texts.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkfontinfo.h"

namespace {

using Name = char[PKArticulationDef::kNameSize];

// Checks articulation definitions built by Fill, which writes a main symbol and the flipped
// symbol's font number straight into the record bytes, against the accessors that read them back.
// SetUp asks the substitute host's text store for the numbers of two fonts, so font names come
// back only through that table. The tests cover font names and the no-font flags, how much of a
// font description each setter writes, the placement word's side bits, comparison by groups of
// settings, and loading a stored definition by the number an articulation holds.
class PKArticulationDefTest : public RecordsTest {
 protected:
  void SetUp() override {
    // FontNumber answers the number the store gives each name; Fill narrows both numbers to a
    // byte, so they must fit in 8 bits for the names to read back.
    simhost::Texts texts(Store());
    maestro = texts.FontNumber("Maestro");
    engraver = texts.FontNumber("Engraver");
  }
  // A definition whose main symbol is character 'x' of Maestro at 24 points,
  // effects 0x01.
  void Fill(PKArticulationDef *definition) {
    definition->SetByte(PKArticulationDef::kMainSymbol + PKArticulationDef::kCharacter, 'x');
    definition->SetByte(PKArticulationDef::kMainSymbol + PKArticulationDef::kEffects, 0x01);
    definition->SetByte(PKArticulationDef::kMainSymbol + PKArticulationDef::kFontNumber, std::uint8_t(maestro));
    definition->SetByte(PKArticulationDef::kMainSymbol + PKArticulationDef::kSize, 24);
    // The flipped symbol gets only a font number, so its character, effects and size stay as a new
    // definition holds them.
    definition->SetByte(PKArticulationDef::kFlippedSymbol + PKArticulationDef::kFontNumber, std::uint8_t(engraver));
  }
  // Font numbers filled in by SetUp; they are 0 until SetUp runs.
  std::int16_t maestro = 0;
  std::int16_t engraver = 0;
};

TEST_F(PKArticulationDefTest, SymbolFontsAreNamedThroughTheHostsFontTableUnlessNoFont) {
  PKArticulationDef definition;
  Fill(&definition);
  Name name;
  definition.GetMainSymbolFont(&name);
  EXPECT_STREQ("Maestro", name);
  definition.GetFlippedSymbolFont(&name);
  EXPECT_STREQ("Engraver", name);
  // The test expects an exact spelling to match, and the same name in lower case not to.
  Name asked = "Engraver";
  EXPECT_TRUE(definition.IsFlippedSymbolFont(&asked));
  Name lower = "engraver";
  EXPECT_FALSE(definition.IsFlippedSymbolFont(&lower)) << "case matters";

  // With kMainNoFont set, the main font reads as an empty name, and its font info as an empty name
  // with size 0, but the effects byte (1 from Fill) still comes through; CreateMainSymbolFontInfo
  // differs by keeping the stored size 24.
  definition.SetField(PKArticulationDef::kFlagsOffset, PKArticulationDef::kMainNoFont);
  definition.GetMainSymbolFont(&name);
  EXPECT_STREQ("", name);
  PKFontInfo info;
  definition.GetMainSymbolFontInfo(&info);
  EXPECT_STREQ("", info.GetNameBytes());
  EXPECT_EQ(0, info.GetSize());
  EXPECT_EQ(1, info.GetEffects());
  std::unique_ptr<PKFontInfo> created(definition.CreateMainSymbolFontInfo());
  EXPECT_EQ(24, created->GetSize()) << "the stored size even without a font";
}

TEST_F(PKArticulationDefTest, SettingAFontChangesOnlyTheFontNumberAndFontInfoSetsAllThree) {
  PKArticulationDef definition;
  Fill(&definition);
  // Flag word 0x0040 is set beforehand so the test can see SetMainSymbolFont leave the flags
  // untouched.
  definition.SetField(PKArticulationDef::kFlagsOffset, 0x0040);
  Name engraverName = "Engraver";
  definition.SetMainSymbolFont(&engraverName);
  EXPECT_EQ(engraver, definition.GetByte(PKArticulationDef::kFontNumber));
  EXPECT_EQ(24, definition.GetByte(PKArticulationDef::kSize));
  EXPECT_EQ(0x0040, definition.GetField(PKArticulationDef::kFlagsOffset));

  PKFontInfo info;
  PKString text;
  text.SetCString("Maestro");
  info.SetName(&text);
  // Size 0x0112 and effects 0x0103 have high bytes set, showing that SetFlippedSymbolFontInfo
  // keeps only the low byte of each: 0x0112 reads back as 0x12.
  info.SetSize(0x0112);
  info.SetEffects(0x0103);
  definition.SetFlippedSymbolFontInfo(&info);
  PKFontInfo back;
  definition.GetFlippedSymbolFontInfo(&back);
  EXPECT_STREQ("Maestro", back.GetNameBytes());
  EXPECT_EQ(0x12, back.GetSize()) << "low 8 bits";
  EXPECT_EQ(0x03, back.GetEffects()) << "low 8 bits";
}

TEST_F(PKArticulationDefTest, AutoPosSideReadsAndWritesThePlacementWordsLowBits) {
  struct Case {
    PKArticulationDef::POSITIONING_SIDES side;
    std::uint16_t lowBits;
  };
  // Each side from 1 to 5 has its own 4-bit pattern, always with bit 0x0008 set; e.g. side 4
  // writes 0xB, so a word of 0x1230 becomes 0x123B.
  const Case cases[] = {{PKArticulationDef::POSITIONING_SIDES(1), 0x000C},
                        {PKArticulationDef::POSITIONING_SIDES(2), 0x0008},
                        {PKArticulationDef::POSITIONING_SIDES(3), 0x0009},
                        {PKArticulationDef::POSITIONING_SIDES(4), 0x000B},
                        {PKArticulationDef::POSITIONING_SIDES(5), 0x000A}};
  for (const Case &c : cases) {
    PKArticulationDef definition;
    // The upper twelve bits are preloaded as 0x1230 to show that the setter rewrites only the low
    // four.
    definition.SetField(PKArticulationDef::kPlacementOffset, 0x1234 & ~0x000F);
    definition.SetAutoPosSide(c.side);
    EXPECT_EQ(c.lowBits | (0x1234 & ~0x000F), definition.GetField(PKArticulationDef::kPlacementOffset)) << c.side;
    EXPECT_EQ(c.side, definition.GetAutoPosSide());
  }
  PKArticulationDef definition;
  definition.SetAutoPosSide(PKArticulationDef::POSITIONING_SIDES(4));
  // Going from side 4 (0xB) to side 0 clears bit 0x0008 and leaves 0x0003, so the low two bits
  // survive; side 6 is outside the range and leaves the word as it is.
  definition.SetAutoPosSide(PKArticulationDef::POSITIONING_SIDES(0));
  EXPECT_EQ(0, definition.GetAutoPosSide());
  EXPECT_EQ(0x0003, definition.GetField(PKArticulationDef::kPlacementOffset)) << "side bits kept";
  definition.SetAutoPosSide(PKArticulationDef::POSITIONING_SIDES(6));
  EXPECT_EQ(0x0003, definition.GetField(PKArticulationDef::kPlacementOffset));
  // Patterns 0xD, 0xE and 0xF have bit 0x0008 set but match no side, so they read back as side 0.
  for (std::uint16_t pattern : {5, 6, 7}) {
    definition.SetField(PKArticulationDef::kPlacementOffset, std::uint16_t(0x0008 | pattern));
    EXPECT_EQ(0, definition.GetAutoPosSide()) << pattern;
  }
}

TEST_F(PKArticulationDefTest, ComparisonChecksEachGroupOnlyWhenAsked) {
  struct Case {
    const char *what;
    int offset;
    std::uint16_t value;  // ORed into the 16-bit field at offset
    bool differsAlways;
    int group;  // 1 to 4: the group that must be asked for the difference to
                // count; 0: none
  };
  // Each row ORs its value into one 16-bit field of b. Offsets 0x00, 0x02, 0x0C and 0x0E hit the
  // symbols, 0x0A the placement word and 0x16 the definition flags. For example, "side" sets
  // 0x0008 at 0x0A and counts only when group 4 is asked.
  const Case cases[] = {
      {"field 0x24", 0x24, 0x0001, false, 1},
      {"definition flag 0x0010", 0x16, 0x0010, false, 1},
      {"field 0x12", 0x12, 0x0100, false, 2},
      {"field 0x1E", 0x1E, 0x0100, false, 2},
      {"definition flag 0x0001", 0x16, 0x0001, false, 3},
      {"placement bit 0x1000", 0x0A, 0x1000, false, 3},
      {"side", 0x0A, 0x0008, false, 4},
      {"placement bit 0x0100", 0x0A, 0x0100, true, 0},
      {"placement bit 0x2000", 0x0A, 0x2000, true, 0},
      {"main character", 0x00, 0x0001, true, 0},
      {"main size", 0x02, 0x0100, true, 0},
      {"flipped character", 0x0C, 0x0001, true, 0},
      {"flipped font number only", 0x0E, 0x0001, false, 0},
      {"an uncompared field", 0x18, 0x0001, false, 0},
  };
  for (const Case &c : cases) {
    PKArticulationDef a;
    PKArticulationDef b;
    Fill(&a);
    Fill(&b);
    b.SetField(c.offset, std::uint16_t(b.GetField(c.offset) | c.value));
    // Asked 0 passes all four group flags as false, and 1 to 4 each set exactly that one flag. So
    // a row with group 2 must compare equal for every asked value but 2.
    for (int asked = 0; asked <= 4; ++asked) {
      const bool expectDifferent = c.differsAlways || (c.group != 0 && c.group == asked);
      EXPECT_EQ(!expectDifferent, a.IsIdenticalTo(&b, asked == 1, asked == 2, asked == 3, asked == 4))
          << c.what << ", asked group " << asked;
    }
  }
  PKArticulationDef a;
  // A definition compared with itself is identical even with every group asked.
  EXPECT_TRUE(a.IsIdenticalTo(&a, true, true, true, true));
}

TEST_F(PKArticulationDefTest, CharactersOfNoFontSymbolsCompareAsZero) {
  PKArticulationDef a;
  PKArticulationDef b;
  Fill(&a);
  Fill(&b);
  // Both definitions carry kFlippedNoFont, so b's flipped character 'q' against a's unset one is
  // ignored even with every group asked.
  a.SetField(PKArticulationDef::kFlagsOffset, PKArticulationDef::kFlippedNoFont);
  b.SetField(PKArticulationDef::kFlagsOffset, PKArticulationDef::kFlippedNoFont);
  b.SetByte(PKArticulationDef::kFlippedSymbol, 'q');
  EXPECT_TRUE(a.IsIdenticalTo(&b, true, true, true, true));
  // Clearing only b's flag word makes the two differ even with no group asked.
  b.SetField(PKArticulationDef::kFlagsOffset, 0);
  EXPECT_FALSE(a.IsIdenticalTo(&b, false, false, false, false)) << "the no-font flag itself differs";
}

TEST_F(PKArticulationDefTest, AnArticulationCreatesItsDefinitionLoadedOrNot) {
  PKArticulationDef stored;
  Fill(&stored);
  simhost::RecordBytes bytes;
  // The stored record is the filled definition's kRecordSize bytes, copied one by one so the
  // loaded copy can be compared with it.
  for (int offset = 0; offset < PKArticulationDef::kRecordSize; ++offset) bytes.push_back(stored.GetByte(offset));
  Store().Save(PKArticulationDef::kTag, simhost::ItemKey(7), bytes);
  PKArticulation articulation;
  articulation.SetArticulationDefID(7);
  std::unique_ptr<PKArticulationDef> definition(articulation.CreateArticulationDef());
  ASSERT_NE(nullptr, definition);
  // The loaded definition takes the articulation's definition number as its item number.
  EXPECT_EQ(7, definition->GetItemNo());
  EXPECT_EQ('x', definition->GetByte(0));
  EXPECT_TRUE(definition->IsIdenticalTo(&stored, true, true, true, true));
  // Number 8 has no stored record, yet CreateArticulationDef still answers an object, with a
  // loaded size of 0; a caller has to check that size, not null.
  articulation.SetArticulationDefID(8);
  std::unique_ptr<PKArticulationDef> missing(articulation.CreateArticulationDef());
  ASSERT_NE(nullptr, missing);
  EXPECT_EQ(0, missing->GetLoadedSize());
}

}  // namespace
