// Font descriptions: defaults, the host's font table by number and name, and
// which differences count.
#include "tonaroframework/further/pkfontinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "../records/recordtestsupport.h"
#include "simhost/texts.h"
#include "tonaroframework/foundation/pkstring.h"

namespace {

// Checks font descriptions: a new one's default name, size and effects, which differences
// IsIdenticalTo counts, and how names map to numbers through the host's font table, reached
// through the text store.
class PKFontInfoTest : public RecordsTest {};

TEST_F(PKFontInfoTest, ANewDescriptionIsTimesNewRomanTwelvePoints) {
  PKFontInfo font;
  PKString name;
  font.GetName(&name);
  EXPECT_STREQ("Times New Roman", name.GetCString());
  EXPECT_EQ(12, font.GetSize());
  EXPECT_EQ(0, font.GetEffects());
  EXPECT_STREQ("PKFontInfo", font.ClassName());
}

TEST_F(PKFontInfoTest, OnlyTheVisibleStyleBitsSizeAndNameCount) {
  struct Case {
    const char* what;
    std::uint16_t effects;
    std::int16_t size;
    const char* name;
    bool identical;
  };
  // Against base (effects 0x01 with the default name and size), bits 0x08 and 0x100 of effects are
  // ignored. Bits 0x02 and 0x20, the size, and the name down to its case all make a difference.
  const Case cases[] = {
      {"the same", 0x01, 12, "Times New Roman", true},
      {"bit 0x08 differs", 0x09, 12, "Times New Roman", true},
      {"bit 0x100 differs", 0x101, 12, "Times New Roman", true},
      {"bit 0x20 differs", 0x21, 12, "Times New Roman", false},
      {"bit 0x02 differs", 0x03, 12, "Times New Roman", false},
      {"size differs", 0x01, 14, "Times New Roman", false},
      {"name differs in case", 0x01, 12, "times new roman", false},
  };
  PKFontInfo base;
  base.SetEffects(0x01);
  for (const Case& c : cases) {
    PKFontInfo other;
    PKString name;
    name.SetCString(c.name);
    other.SetName(&name);
    other.SetSize(c.size);
    other.SetEffects(c.effects);
    EXPECT_EQ(c.identical, base.IsIdenticalTo(&other)) << c.what;
  }
  // Null is never identical, and a description is identical to itself.
  EXPECT_FALSE(base.IsIdenticalTo(nullptr));
  EXPECT_TRUE(base.IsIdenticalTo(&base));
}

TEST_F(PKFontInfoTest, NamesGoThroughTheHostsFontTable) {
  simhost::Texts texts(Store());
  // The longest name a description holds: 255 bytes.
  const std::string longest = std::string(253, 'N') + "é";
  const std::int16_t number = texts.FontNumber(longest);
  PKFontInfo font;
  // SetNameByID takes the full name the table holds for the number, and GetNameByID gives the same
  // number back.
  font.SetNameByID(number);
  EXPECT_EQ(longest, font.GetNameBytes());
  EXPECT_EQ(number, font.GetNameByID());

  PKString name;
  name.SetCString("Palatino Linotype");
  // SetName with a name the table lacks adds it under a new number, which the store then reports.
  font.SetName(&name);
  const std::int16_t added = font.GetNameByID();
  EXPECT_NE(number, added);
  std::string stored;
  ASSERT_TRUE(texts.FontName(added, &stored));
  EXPECT_EQ("Palatino Linotype", stored);

  // A number 40 past the newest one is unknown to the host, so the description falls back to the
  // default name.
  font.SetNameByID(std::int16_t(added + 40));
  EXPECT_STREQ("Times New Roman", font.GetNameBytes()) << "a font number the host does not know";
}

}  // namespace
