// The preference maps: the nine structure maps and the conversions of their
// words.
#include "tonaropdk/prefmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Tests the structure maps that mapPrefStruct returns, and the conversions that join two words
// into one value and split it back. Each map test gets its fields through MapOf, then checks
// counts, byte layout, word ranges and conversions against kStructCases and a few known rows. A
// record is identified by its ot tag, item and inci, and both the record count and the shared-word
// test use that key. Pf and Ot build "pf" and "ot" tags from two trailing characters.
constexpr EXTAG Pf(char c, char d) { return MakeTag('p', 'f', std::uint8_t(c), std::uint8_t(d)); }
constexpr EXTAG Ot(char c, char d) { return MakeTag('o', 't', std::uint8_t(c), std::uint8_t(d)); }

// Expected shape of one structure: field count, byte size from PrefStructSize, number of distinct
// ot records its fields come from, and whether the map's own order is already sorted by offset.
struct StructCase {
  EXTAG tag;
  std::int32_t fields;
  std::int32_t size;
  std::size_t records;
  bool ascendingOffsets;
};

// EX and DP list their fields out of offset order, so the tiling check sorts the spans before
// walking them.
const StructCase kStructCases[] = {
    {Pf('P', 'F'), 22, 48, 9, true},   {Pf('E', 'X'), 25, 50, 5, false}, {Pf('P', 'L'), 7, 14, 4, true},
    {Pf('S', 'S'), 43, 96, 12, true},  {Pf('P', 'B'), 11, 44, 5, true},  {Pf('R', 'P'), 20, 40, 5, true},
    {Pf('M', 'S'), 49, 104, 23, true}, {Pf('S', 'I'), 23, 54, 15, true}, {Pf('D', 'P'), 36, 76, 15, false},
};

// Always asks with 0 as the key's first number, which every structure here accepts. If the lookup
// fails, the result is an empty vector, so the test sees a field-count mismatch rather than a null
// dereference.
std::vector<PREFERENCE_LOCATION_MAPRECORD> MapOf(EXTAG tag) {
  PREFERENCE_LOCATION_MAPRECORD* map = nullptr;
  std::int32_t count = 0;
  if (!mapPrefStruct(tag, 0, &map, &count)) return {};
  return std::vector<PREFERENCE_LOCATION_MAPRECORD>(map, map + count);
}

using RecordId = std::tuple<EXTAG, std::int16_t, std::int16_t>;  // "ot" tag, item, inci
RecordId RecordOf(const PREFERENCE_LOCATION_MAPRECORD& field) { return {PrefMapOtTag(field), field.item, field.inci}; }

TEST(PrefMapsTest, EachStructureHasItsFieldsSizeAndRecords) {
  for (const StructCase& c : kStructCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag);
    const std::vector<PREFERENCE_LOCATION_MAPRECORD> map = MapOf(c.tag);
    ASSERT_EQ(c.fields, std::int32_t(map.size()));
    EXPECT_EQ(c.size, PrefStructSize(map.data(), std::int32_t(map.size())));

    // Several fields can come from one record, so only distinct triples are counted.
    std::set<RecordId> records;
    for (const auto& field : map) records.insert(RecordOf(field));
    EXPECT_EQ(c.records, records.size());

    // The fields tile the structure without gaps or overlaps.
    std::vector<std::pair<std::int16_t, std::int16_t>> spans;
    for (const auto& field : map) spans.emplace_back(field.offset, field.size);
    // Pairs compare by offset first, so this checks the map's own order before the sort below.
    EXPECT_EQ(c.ascendingOffsets, std::is_sorted(spans.begin(), spans.end()));
    std::sort(spans.begin(), spans.end());
    // Each span must start where the previous one ended. For PF, 0 plus 4 gives 4, then 4 plus 4
    // gives 8.
    std::int32_t next = 0;
    for (const auto& span : spans) {
      EXPECT_EQ(next, span.first);
      next = span.first + span.second;
    }

    for (const auto& field : map) {
      EXPECT_EQ(0, field.workMark);
      EXPECT_TRUE(field.size == 2 || field.size == 4);
      EXPECT_GE(field.word, 0);
      // Words are two bytes. A four-byte field at word 4 ends at word 6 and passes, while one at
      // word 5 would reach 7 and fail.
      EXPECT_LE(field.word + field.size / 2, 6) << "inside the twelve bytes";
      // Four-byte fields join two words; the other conversions are of two-byte
      // fields.
      if (field.size == 4)
        EXPECT_EQ(kMapHighFirst, field.conversion);
      else
        EXPECT_TRUE(field.conversion == kMapNone || field.conversion == kMapInvertedBool ||
                    field.conversion == kMapLowByte);
    }
  }
}

TEST(PrefMapsTest, NoWordOfAnOtRecordHoldsTwoFields) {
  // Keyed by record and word across all nine structures, so two structures that claim the same
  // word also fail.
  std::map<std::tuple<EXTAG, std::int16_t, std::int16_t, std::int16_t>, EXTAG> owner;
  for (const StructCase& c : kStructCases)
    for (const auto& field : MapOf(c.tag))
      for (std::int16_t w = field.word; w < field.word + field.size / 2; ++w) {
        const auto word = std::make_tuple(PrefMapOtTag(field), field.item, field.inci, w);
        // emplace fails for the second claimant, and owner[word] then names the structure that
        // claimed the word first.
        EXPECT_TRUE(owner.emplace(word, c.tag).second) << std::hex << c.tag << " offset " << std::dec << field.offset
                                                       << " shares a word with " << std::hex << owner[word];
      }
}

// A row as the documents write it: tag, item, inci, offset, word, size,
// conversion.
struct Row {
  EXTAG otTag;
  std::int16_t item, inci, offset, word, size;
  std::int32_t conversion;
};

bool Matches(const PREFERENCE_LOCATION_MAPRECORD& field, const Row& row) {
  return PrefMapOtTag(field) == row.otTag && field.item == row.item && field.inci == row.inci &&
         field.offset == row.offset && field.word == row.word && field.size == row.size &&
         field.conversion == row.conversion;
}

TEST(PrefMapsTest, KnownRowsStandWhereTheHostPutsThem) {
  struct Case {
    EXTAG tag;
    std::int32_t index;  // -1: last
    Row row;
  };
  const Case cases[] = {
      {Pf('P', 'F'), 0, {Ot('1', '4'), 0, 0, 0, 0, 4, kMapHighFirst}},
      {Pf('P', 'F'), 1, {Ot('1', '5'), 0, 0, 4, 2, 4, kMapHighFirst}},
      {Pf('P', 'F'), 2, {Ot('3', '9'), 0, 0, 8, 2, 2, kMapNone}},
      {Pf('D', 'P'), -1, {Ot('7', '7'), 0, 4, 72, 0, 2, kMapNone}},
  };
  for (const Case& c : cases) {
    const auto map = MapOf(c.tag);
    ASSERT_FALSE(map.empty());
    const auto& field = c.index < 0 ? map.back() : map[std::size_t(c.index)];
    EXPECT_TRUE(Matches(field, c.row)) << std::hex << c.tag << " row " << std::dec << c.index;
  }

  // These rows are looked for anywhere in the map, not at a fixed index.
  const Row inverted = {Ot('3', '6'), 0, 0, 12, 1, 2, kMapInvertedBool};
  const Row lowByte = {Ot('1', '9'), 0, 0, 52, 4, 2, kMapLowByte};
  const Row twoFromFI = {Ot('F', 'I'), 11, 0, 8, 0, 2, kMapNone};
  auto has = [](EXTAG tag, const Row& row) {
    const auto map = MapOf(tag);
    return std::any_of(map.begin(), map.end(), [&](const auto& field) { return Matches(field, row); });
  };
  EXPECT_TRUE(has(Pf('M', 'S'), inverted));
  EXPECT_TRUE(has(Pf('M', 'S'), lowByte));
  EXPECT_TRUE(has(Pf('S', 'S'), twoFromFI));

  int invertedCount = 0, fromFI = 0;
  for (const StructCase& c : kStructCases)
    for (const auto& field : MapOf(c.tag)) {
      invertedCount += field.conversion == kMapInvertedBool;
      EXPECT_NE(kMapLowFirst, field.conversion) << "no array joins its words low half first";
      // Counts only fields of SS that come from FI item 11. The expected 2 means the row above has
      // exactly one partner.
      fromFI += PrefMapOtTag(field) == Ot('F', 'I') && field.item == 11 && c.tag == Pf('S', 'S');
    }
  // The single inverted-bool field in all nine maps is the MS row checked above.
  EXPECT_EQ(1, invertedCount);
  EXPECT_EQ(2, fromFI);
}

TEST(PrefMapsTest, ExtractPrefsComeFromFiveIncisWithInciEightBeforeInciSevensLastTwo) {
  const auto map = MapOf(Pf('E', 'X'));
  ASSERT_EQ(25u, map.size());
  // Offsets are unique because the tiling test holds, so no entry is overwritten.
  std::map<std::int16_t, std::int16_t> inciAt;  // offset -> inci
  for (const auto& field : map) {
    EXPECT_EQ(Ot('7', '7'), PrefMapOtTag(field));
    EXPECT_EQ(0, field.item);
    EXPECT_GE(field.inci, 4);
    EXPECT_LE(field.inci, 8);
    inciAt[field.offset] = field.inci;
  }
  // Offsets 42 and 44 come from inci 8, and 46 and 48 from inci 7, even though 40 is also inci 7.
  EXPECT_EQ(8, inciAt[42]);
  EXPECT_EQ(8, inciAt[44]);
  EXPECT_EQ(7, inciAt[46]);
  EXPECT_EQ(7, inciAt[48]);
  EXPECT_EQ(7, inciAt[40]);
}

TEST(PrefMapsTest, OnlyPageFormatAsksTheKeysFirstNumberToBeZero) {
  PREFERENCE_LOCATION_MAPRECORD* map = nullptr;
  std::int32_t count = -1;
  // A failed lookup leaves both outputs untouched, which is why count keeps its -1.
  EXPECT_FALSE(mapPrefStruct(Pf('P', 'F'), 1, &map, &count));
  EXPECT_EQ(nullptr, map);
  EXPECT_EQ(-1, count);
  // A non-zero first number is accepted for SI.
  EXPECT_TRUE(mapPrefStruct(Pf('S', 'I'), 7, &map, &count));
  EXPECT_EQ(23, count);
  EXPECT_FALSE(mapPrefStruct(Pf('T', 'X'), 0, &map, &count)) << "an array, not a structure";
  EXPECT_FALSE(mapPrefStruct(Ot('7', '7'), 0, &map, &count));
}

TEST(PrefMapsTest, WordsJoinAndSplitByConversion) {
  struct Case {
    std::int32_t conversion;
    std::int16_t first, second;
    std::int32_t joined;
  };
  // With high-first, the first word is the upper half: 0x1234 and 0x5678 give 0x12345678.
  // Low-first swaps them. The -1, -2 and 0x8000 cases show that the low word is not sign-extended
  // into the high half.
  const Case cases[] = {
      {kMapHighFirst, 0x1234, 0x5678, 0x12345678},
      {kMapHighFirst, -1, -2, std::int32_t(0xFFFFFFFE)},
      {kMapLowFirst, 0x5678, 0x1234, 0x12345678},
      {kMapLowFirst, std::int16_t(0x8000), 0x0001, 0x00018000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.joined, makePrefsFourbyte(c.first, c.second, c.conversion)) << c.conversion;
    std::int16_t first = 0, second = 0;
    makePrefsTwobytes(c.joined, &first, &second, c.conversion);
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.second, second);
  }
  // Any other conversion, including the unknown 9, returns 0 from the join and leaves both split
  // outputs as they were.
  for (std::int32_t other : {std::int32_t(kMapNone), std::int32_t(kMapInvertedBool), std::int32_t(kMapLowByte), 9}) {
    EXPECT_EQ(0, makePrefsFourbyte(0x1234, 0x5678, other));
    std::int16_t first = 7, second = 8;
    makePrefsTwobytes(0x12345678, &first, &second, other);
    EXPECT_EQ(7, first);
    EXPECT_EQ(8, second);
  }
}

}  // namespace
