// Measure number regions in both record layouts: stored values and their
// offsets, the displayed number of measures, the parts' settings and the
// regions of a document.
#include "tonaroframework/further/pkmeasurenumberregion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../records/recordtestsupport.h"
#include "simhost/texts.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkfontinfo.h"
#include "tonaropdk/hkbinding.h"

namespace {

// Tests measure number regions in the two record layouts the framework picks by its version:
// kShortHost gives an 88-byte record and kLongHost a 196-byte one. The long record holds a second
// block of display settings 66 bytes in, chosen by the boolean arguments of the display setters.
// Each test sets the version before it builds a region, and TearDown restores the default. Word
// and Displayed read a region's raw 16-bit fields and its displayed text, so tests check stored
// offsets as well as the computed numbering.
constexpr std::uint32_t kShortHost = 0x0E000000;
constexpr std::uint32_t kLongHost = 0x0F000200;

class PKMeasureNumberRegionTest : public RecordsTest {
 protected:
  void TearDown() override { SetTonaroFrameworkVersion(kTonaroFrameworkVersion); }
};

// Copies two bytes from the record at the offset and reads them in host byte order.
std::int16_t Word(PKMeasureNumberRegion &region, int offset) {
  std::int16_t value;
  std::memcpy(&value, region.GetRecord() + offset, sizeof value);
  return value;
}

// A region with no text for the measure, such as one outside its range, shows as "(none)".
std::string Displayed(const PKMeasureNumberRegion &region, short measure) {
  std::unique_ptr<PKString> text(region.CreateDisplayedString(measure));
  return text ? text->GetCString() : "(none)";
}

TEST_F(PKMeasureNumberRegionTest, TheDisplayedNumberFollowsStyleStartNumberPrefixAndSuffixInBothLayouts) {
  struct Case {
    int style;  // -1: base 8 from '0', counting from one
    short start, end, startNumber;
    const char *prefix;
    const char *suffix;
    short measure;
    const char *expected;
  };
  // The number shown is the start number plus the measure minus the start: measure 8 in a 5 to 8
  // region from 1 gives 4, and measure 3 from 98 gives 100 before the prefix. Style 1 repeats a
  // lowercase letter each round past z, so 27 is aa and 28 is bb. Style 2 does the same in
  // capitals, and 53 = 2 x 26 + 1 gives AAA. Style 3 gives ba for 27.
  const Case cases[] = {
      {0, 5, 8, 1, "", "", 5, "1"},          {0, 5, 8, 1, "", "", 8, "4"},        {0, 5, 8, 1, "", "", 9, "(none)"},
      {0, 5, 8, 1, "", "", 4, "(none)"},     {0, 1, 40, 0, "", "", 1, "0"},       {0, 1, 40, 0, "", "", 12, "11"},
      {0, 1, 200, 98, "m.", "", 3, "m.100"}, {0, 10, 20, 1, "[", "]", 11, "[2]"}, {1, 1, 99, 1, "", "", 1, "a"},
      {1, 1, 99, 1, "", "", 26, "z"},        {1, 1, 99, 1, "", "", 27, "aa"},     {1, 1, 99, 1, "", "", 28, "bb"},
      {2, 1, 99, 1, "", "", 53, "AAA"},      {3, 1, 99, 1, "", "", 27, "ba"},     {4, 1, 99, 1, "", "", 1, "A"},
      {4, 1, 99, 1, "", "", 28, "BB"},       {-1, 1, 99, 1, "", "", 9, "11"},
  };
  for (std::uint32_t version : {kShortHost, kLongHost}) {
    SetTonaroFrameworkVersion(version);
    for (const Case &c : cases) {
      PKMeasureNumberRegion region;
      region.SetStartMeasure(c.start);
      region.SetEndMeasure(c.end);
      region.SetStartNumber(c.startNumber);
      if (c.style >= 0) {
        region.SetNumberingStyle(PKMeasureNumberRegion::NUMBERINGSTYLE(c.style));
      } else {
        // Base 8 from '0' with counting from one writes the number 9 as 1 x 8 + 1, which is "11".
        region.SetBase(8);
        region.SetStartChar('0');
        region.SetCountFromOne(true);
      }
      PKString prefix, suffix;
      prefix.SetCString(c.prefix);
      suffix.SetCString(c.suffix);
      region.SetPrefix(&prefix);
      region.SetSuffix(&suffix);
      EXPECT_EQ(c.expected, Displayed(region, c.measure))
          << std::hex << version << std::dec << " style " << c.style << " measure " << c.measure;
    }
  }
}

TEST_F(PKMeasureNumberRegionTest, EachDisplayedDigitIsAUnitCountedFromAStartCharacterBeyondTheBytes) {
  struct Case {
    std::int16_t startChar;
    short base;
    short measure;
    bool doubleUp;
    std::vector<std::int16_t> expected;
  };
  // With counting from one off, the value is one less than the number. Measure 2 from start number
  // 1 gives 1, so the unit is 0x0391 + 1. Each unit is the start character plus one digit of the
  // value in the given base.
  const Case cases[] = {
      {0x0391, 24, 2, false, {0x0392}},                  // Greek capitals
      {0x2160, 12, 3, false, {0x2162}},                  // Roman numerals
      {0x2160, 12, 15, false, {0x2161, 0x2162}},         // two digits: 14 = 1 x 12 + 2
      {0x03B1, 24, 26, true, {0x03B2, 0x03B2}},          // doubled: 25 = 24 + 1
      {std::int16_t(0xFFF0), 20, 18, false, {0x0001}},      // wraps within 16 bits: 0xFFF0 + 17
  };
  for (std::uint32_t version : {kShortHost, kLongHost}) {
    SetTonaroFrameworkVersion(version);
    for (const Case &c : cases) {
      PKMeasureNumberRegion region;
      region.SetStartMeasure(1);
      region.SetEndMeasure(99);
      region.SetStartNumber(1);
      region.SetCountFromOne(false);
      region.SetBase(c.base);
      region.SetStartChar(c.startChar);
      region.SetDoubleUp(c.doubleUp);
      PKString text;
      ASSERT_TRUE(region.GetDisplayedNumber(c.measure, &text));
      std::vector<std::int16_t> units;
      // GetItemAt gives each 16-bit unit of the text.
      for (int i = 0; i < text.GetLength(); ++i) units.push_back(text.GetItemAt(i));
      EXPECT_EQ(c.expected, units) << std::hex << version << " start " << c.startChar << std::dec << " measure "
                                   << c.measure;
    }
  }
}

TEST_F(PKMeasureNumberRegionTest, FieldsLieAtTheirLayoutsOffsets) {
  struct Case {
    std::uint32_t version;
    std::int32_t size;
    std::uint32_t zorvanVersion;
    int startMeasure, endMeasure, base, startNumber, id, flags;
  };
  // Each row gives, for one layout, the record size, the record version, and the offsets of the
  // start measure, end measure, base, start number, ID and flag word.
  const Case cases[] = {{kShortHost, 88, 0x0A000000, 6, 8, 14, 16, 86, 82},
                        {kLongHost, 196, 0x0F000200, 132, 134, 138, 140, 192, 190}};
  for (const Case &c : cases) {
    SetTonaroFrameworkVersion(c.version);
    PKMeasureNumberRegion region;
    EXPECT_EQ(c.size, region.DataSizeLoad());
    EXPECT_EQ(c.size, region.GetLoadedSize()) << "a new region counts as loaded";
    EXPECT_EQ(c.zorvanVersion, region.ZorvanVersion());
    region.SetStartMeasure(3);
    region.SetEndMeasure(10);
    region.SetBase(26);
    region.SetStartNumber(5);
    region.SetID(77);
    region.SetCountFromOne(true);
    EXPECT_EQ(3, Word(region, c.startMeasure));
    EXPECT_EQ(11, Word(region, c.endMeasure)) << "the end is stored plus 1";
    EXPECT_EQ(10, region.GetEndMeasure());
    EXPECT_EQ(26, Word(region, c.base));
    EXPECT_EQ(4, Word(region, c.startNumber)) << "the start number is stored minus 1";
    EXPECT_EQ(5, region.GetStartNumber());
    EXPECT_EQ(77, Word(region, c.id));
    // Counting from one sets bit 0x0080 of the flag word.
    EXPECT_EQ(0x0080, Word(region, c.flags));
  }
}

TEST_F(PKMeasureNumberRegionTest, APrefixKeepsTwentyThreeCharactersAndLeavesTheSuffixAlone) {
  for (std::uint32_t version : {kShortHost, kLongHost}) {
    SetTonaroFrameworkVersion(version);
    PKMeasureNumberRegion region;
    PKString suffix;
    suffix.SetCString("-end");
    region.SetSuffix(&suffix);
    PKString prefix;
    // Of thirty characters, only the first 23 are kept, and the suffix set earlier is unchanged.
    prefix.SetCString("abcdefghijklmnopqrstuvwxyz0123");
    region.SetPrefix(&prefix);
    PKString back;
    region.GetPrefix(&back);
    EXPECT_STREQ("abcdefghijklmnopqrstuvw", back.GetCString());
    region.GetSuffix(&back);
    EXPECT_STREQ("-end", back.GetCString());
  }
}

TEST_F(PKMeasureNumberRegionTest, DisplayFlagsAreKeptPerBlockInTheLongLayoutAndOnceInTheShort) {
  SetTonaroFrameworkVersion(kLongHost);
  PKMeasureNumberRegion wide;
  // In the long layout the second argument picks the block: true writes bit 0x2000 at offset 62 of
  // the block at 66, and the other block's setting stays false.
  wide.SetShowOnTopStaff(true, true);
  EXPECT_TRUE(wide.GetShowOnTopStaff(true));
  EXPECT_FALSE(wide.GetShowOnTopStaff(false));
  EXPECT_EQ(0x2000, Word(wide, 66 + 62));
  wide.SetShowOnSystemStart(true, false);
  wide.SetHideFirstNumber(true, false);
  // System start and hide-first-number together set 0x0140 in word 62 of the first block.
  EXPECT_EQ(0x0140, Word(wide, 62));
  // A new long-layout region does not use the score settings for parts.
  EXPECT_FALSE(wide.GetUseScoreInfoForParts());

  SetTonaroFrameworkVersion(kShortHost);
  PKMeasureNumberRegion narrow;
  narrow.SetShowOnTopStaff(true, true);
  // The short layout keeps one flag word at 82 for both blocks, so a setting made for either block
  // shows in both.
  EXPECT_TRUE(narrow.GetShowOnTopStaff(false)) << "one set of settings";
  narrow.SetShowOnSystemStart(true, false);
  narrow.SetHideFirstNumber(true, true);
  EXPECT_EQ(std::int16_t(0x8000 | 0x1000 | 0x0008), Word(narrow, 82));
  EXPECT_FALSE(narrow.GetShowMultiMeasureRange(true));
  // In the short layout GetUseScoreInfoForParts reads true, and setting it to false leaves it
  // true.
  EXPECT_TRUE(narrow.GetUseScoreInfoForParts());
  narrow.SetUseScoreInfoForParts(false);
  EXPECT_TRUE(narrow.GetUseScoreInfoForParts());
}

TEST_F(PKMeasureNumberRegionTest, CloningFormattingFromItselfChangesNothing) {
  SetTonaroFrameworkVersion(kLongHost);
  PKMeasureNumberRegion region;
  region.SetStartChar('A');
  region.SetBase(26);
  PKString prefix;
  prefix.SetCString("m.");
  region.SetPrefix(&prefix);
  region.SetUseScoreInfoForParts(false);
  ASSERT_FALSE(region.GetUseScoreInfoForParts());
  // A byte copy of the whole record, so a change anywhere in it would show.
  const std::vector<std::uint8_t> before(region.GetRecord(), region.GetRecord() + region.DataSizeLoad());
  region.CloneFormattingFrom(&region, true, true);
  EXPECT_EQ(before, std::vector<std::uint8_t>(region.GetRecord(), region.GetRecord() + region.DataSizeLoad()));
}

TEST_F(PKMeasureNumberRegionTest, FontsGoThroughTheFontTableAndEnclosuresLiveInsideTheRecord) {
  simhost::Texts texts(Store());
  const std::int16_t number = texts.FontNumber("Palatine");
  SetTonaroFrameworkVersion(kLongHost);
  PKMeasureNumberRegion region;
  PKFontInfo font;
  PKString name;
  name.SetCString("Palatine");
  font.SetName(&name);
  font.SetSize(14);
  font.SetEffects(0x02);
  region.SetMultipleFontInfo(&font, true);
  // SetMultipleFontInfo with true writes the font's table number, size and effects at 6, 8 and 10
  // of the block at 66.
  EXPECT_EQ(number, Word(region, 66 + 6));
  EXPECT_EQ(14, Word(region, 66 + 8));
  EXPECT_EQ(2, Word(region, 66 + 10));
  PKFontInfo back;
  region.GetMultipleFontInfo(&back, true);
  EXPECT_TRUE(font.IsIdenticalTo(&back));

  // GetEnclosure works on bytes inside the region's own record, so writing through it changes the
  // region. Enclosures 0 and 2 lie at 18 and 30, and 1 and 3 lie 66 bytes further on, at 84 and
  // 96.
  const int offsets[] = {18, 84, 30, 96};
  for (int i = 0; i < 4; ++i) {
    region.GetEnclosure(i)->GetRecord()[0] = std::uint8_t(0x10 + i);
    EXPECT_EQ(0x10 + i, region.GetRecord()[offsets[i]]) << i;
  }
}

TEST_F(PKMeasureNumberRegionTest, CloningFormattingCopiesBlocksAndHonoursTheOthersScoreSettingsForParts) {
  SetTonaroFrameworkVersion(kLongHost);
  PKMeasureNumberRegion source;
  // Start vertical positions sit at 44 of each block: -40 in the score block and -80 in the parts
  // block.
  source.SetStartVerticalPosition(-40, false);
  source.SetStartVerticalPosition(-80, true);
  source.SetStartMeasure(7);
  PKMeasureNumberRegion target;
  target.SetStartMeasure(2);
  // With the first flag false, the target's score block stays 0 while its parts block takes the
  // source's -80.
  target.CloneFormattingFrom(&source, false, true);
  EXPECT_EQ(0, Word(target, 44));
  EXPECT_EQ(-80, Word(target, 66 + 44));
  // Once the source uses score settings for parts, its score value -40 goes to both target blocks.
  // The range and the target's own use-score flag are left as they were.
  source.SetUseScoreInfoForParts(true);
  target.CloneFormattingFrom(&source, true, true);
  EXPECT_EQ(-40, Word(target, 44));
  EXPECT_EQ(-40, Word(target, 66 + 44)) << "the other's score block serves its parts";
  EXPECT_EQ(2, target.GetStartMeasure()) << "the range is not formatting";
  EXPECT_FALSE(target.GetUseScoreInfoForParts());

  SetTonaroFrameworkVersion(kShortHost);
  PKMeasureNumberRegion narrow;
  PKMeasureNumberRegion other;
  other.SetStartVerticalPosition(-12, false);
  narrow.CloneFormattingFrom(&other, true, true);
  EXPECT_EQ(0, Word(narrow, 20)) << "nothing happens in the short layout";
}

TEST_F(PKMeasureNumberRegionTest, TheRegionsOfADocumentNumberEachMeasureByTheFirstRegionCoveringIt) {
  SetTonaroFrameworkVersion(kLongHost);
  PKMeasureNumberRegion pickup;
  pickup.SetStartMeasure(1);
  pickup.SetEndMeasure(1);
  pickup.SetStartNumber(0);
  pickup.SetNumberingStyle(PKMeasureNumberRegion::NUMBERING_DIGITS);
  // The pickup region numbers measure 1 as 0, and the second region numbers 2 to 30 from 1, so
  // measure 5 shows 4.
  ASSERT_TRUE(pickup.SaveAs(1));
  PKMeasureNumberRegion rest;
  rest.SetStartMeasure(2);
  rest.SetEndMeasure(30);
  rest.SetStartNumber(1);
  rest.SetNumberingStyle(PKMeasureNumberRegion::NUMBERING_DIGITS);
  ASSERT_TRUE(rest.SaveAs(2));

  PKMeasureNumberRegions regions;
  ASSERT_TRUE(regions.LoadAll());
  ASSERT_EQ(2, regions.GetCount());
  PKString text;
  // CalcMeasureNumber answers the index of the first region covering the measure and fills in the
  // text. For measure 100, which neither region covers, it answers -1 with the plain measure
  // number.
  EXPECT_EQ(0, regions.CalcMeasureNumber(1, &text));
  EXPECT_STREQ("0", text.GetCString());
  EXPECT_EQ(1, regions.CalcMeasureNumber(5, &text));
  EXPECT_STREQ("4", text.GetCString());
  EXPECT_EQ(-1, regions.CalcMeasureNumber(100, &text));
  EXPECT_STREQ("100", text.GetCString());
}

}  // namespace
