// The record store's key rules: the order the host walks records in and the
// numbers it assigns to key numbers given as -1.
#include "simhost/recordstore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "simhost/hostmeaning.h"

namespace {

using simhost::EntryKey;
using simhost::ItemKey;
using simhost::KeyNumbers;
using simhost::PlaceKey;
using simhost::RecordBytes;
using simhost::RecordKey;
using simhost::RecordStore;
using simhost::TripleKey;

constexpr EXTAG kOther = MakeTag('S', 'O', 'M', 'S');  // item and inci
constexpr EXTAG kEntryDetail = simhost::tags::kArticulation;
constexpr EXTAG kCellDetail = simhost::tags::kChord;
constexpr EXTAG kDetail = simhost::tags::kCenterShape;

// Every record in these tests is four bytes all set to one value, so that value shows which save a
// record came from once keys have been moved or replaced.
RecordBytes Bytes(std::uint8_t value) { return RecordBytes(4, value); }

// The key is taken by value, so each case gets its own copy for Create to fill in. KeyNumbers then
// reads the numbers Create left in it. If Create refuses, the EXPECT fails and the numbers come
// back as they were given.
std::vector<std::int64_t> CreateAndRead(RecordStore& store, EXTAG tag, RecordKey key) {
  EXPECT_TRUE(store.Create(tag, &key, Bytes(1)));
  return KeyNumbers(tag, key);
}

TEST(RecordStore, AssignsNumbersGivenAsMinusOne) {
  RecordStore store;
  // Items 3 and 7 make 7 the largest item. Item 5 has incis 0 and 2, which leaves a gap at 1.
  store.Save(kOther, ItemKey(3), Bytes(0));
  store.Save(kOther, ItemKey(7), Bytes(0));
  store.Save(kOther, ItemKey(5, 0), Bytes(0));
  store.Save(kOther, ItemKey(5, 2), Bytes(0));
  store.Save(kEntryDetail, EntryKey(70000, 0), Bytes(0));
  store.Save(kEntryDetail, EntryKey(70000, 1), Bytes(0));
  store.Save(kCellDetail, TripleKey(2, 4, 0), Bytes(0));
  // The only detail whose first number is 9 has 3 as its second number, so the next one assigned
  // is 4.
  store.Save(kDetail, TripleKey(9, 3, 0), Bytes(0));
  // Signed numbers: records of a negative first number, and others on both sides of it.
  store.Save(kCellDetail, TripleKey(-3, 4, 0), Bytes(0));
  store.Save(kCellDetail, TripleKey(-3, 4, 1), Bytes(0));
  // Cells (-4, 4) and (-3, 5) sit on both sides of cell (-3, 4). Counting their incis along with
  // its own would give a number other than 2.
  store.Save(kCellDetail, TripleKey(-4, 4, 0), Bytes(0));
  store.Save(kCellDetail, TripleKey(-3, 5, 0), Bytes(0));
  // First number -2 has a negative and a positive second number. The largest is taken as a signed
  // value, 2, so 3 is assigned and not -6.
  store.Save(kDetail, TripleKey(-2, -7, 0), Bytes(0));
  store.Save(kDetail, TripleKey(-2, 2, 0), Bytes(0));

  struct Case {
    const char* name;
    EXTAG tag;
    RecordKey key;
    std::vector<std::int64_t> expected;
  };
  // All cases run in order against one store, and each Create that succeeds adds its record. Item
  // 8 from the first case is therefore present for every later case. For an item given as 0xFFFF
  // with inci -1, the store assigns one above the largest item: 7 + 1 = 8.
  const Case cases[] = {
      {"a new item: one above the largest, inci 0", kOther, ItemKey(0xFFFF, -1), {8, 0}},
      {"the first free inci of an item fills a gap", kOther, ItemKey(5, -1), {5, 1}},
      {"the first inci of an item without records", kOther, ItemKey(11, -1), {11, 0}},
      {"the next inci of an entry", kEntryDetail, EntryKey(70000, -1), {70000, 2}},
      {"the first inci of another entry", kEntryDetail, EntryKey(4464, -1), {4464, 0}},
      {"the next inci of a cell", kCellDetail, TripleKey(2, 4, -1), {2, 4, 1}},
      {"the first inci of another cell", kCellDetail, TripleKey(2, 5, -1), {2, 5, 0}},
      {"a detail's second number: one above the largest", kDetail, TripleKey(9, -1, 0), {9, 4, 0}},
      {"a detail's second number: 1 for a new first", kDetail, TripleKey(10, -1, 0), {10, 1, 0}},
      {"the next inci of a cell of a negative number", kCellDetail, TripleKey(-3, 4, -1), {-3, 4, 2}},
      {"a detail's second number above negative and positive ones", kDetail, TripleKey(-2, -1, 0), {-2, 3, 0}},
      {"nothing to assign", kOther, ItemKey(40, 0), {40, 0}},
  };
  // The case name streamed after the check labels whichever case fails.
  for (const Case& c : cases) EXPECT_EQ(CreateAndRead(store, c.tag, c.key), c.expected) << c.name;
}

TEST(RecordStore, CreateRefusesAnExistingKeyAndAnUnassignableEntryNumber) {
  RecordStore store;
  RecordKey key = ItemKey(4, 0);
  // The first Create stores bytes 1. The second uses the same key and must fail without replacing
  // them.
  ASSERT_TRUE(store.Create(kOther, &key, Bytes(1)));
  EXPECT_FALSE(store.Create(kOther, &key, Bytes(2)));
  EXPECT_EQ(*store.Find(kOther, key), Bytes(1));

  // Going by these cases, only incis and a detail's second number are assigned. An entry number of
  // -1 makes Create fail, leave the key as given and store nothing.
  RecordKey entry = EntryKey(-1, -1);
  EXPECT_FALSE(store.Create(kEntryDetail, &entry, Bytes(1)));
  EXPECT_EQ(entry, EntryKey(-1, -1));
  EXPECT_EQ(store.Count(kEntryDetail), 0u);
}

TEST(RecordStore, CreateRefusesANumberPastTheRangeOfItsField) {
  // Assigned numbers never wrap round to 0 or to a taken one.
  RecordStore store;
  // Item 0xFFFF is already taken, so one above it lies past the field's range. The same holds for
  // a detail's second number once it reaches 0x7FFF.
  store.Save(kOther, ItemKey(0xFFFF), Bytes(0));
  RecordKey item = ItemKey(0xFFFF, -1);
  EXPECT_FALSE(store.Create(kOther, &item, Bytes(1)));
  store.Save(kDetail, TripleKey(9, 0x7FFF, 0), Bytes(0));
  RecordKey detail = TripleKey(9, -1, 0);
  EXPECT_FALSE(store.Create(kDetail, &detail, Bytes(1)));
  // A 16-bit counter can never pass 0x7FFF, so the loop stops below it and the next line saves
  // inci 0x7FFF. Entry 12 then holds all 0x8000 incis from 0 up, with none free to assign.
  for (std::int16_t inci = 0; inci < 0x7FFF; ++inci) store.Save(kEntryDetail, EntryKey(12, inci), Bytes(0));
  store.Save(kEntryDetail, EntryKey(12, 0x7FFF), Bytes(0));
  RecordKey entry = EntryKey(12, -1);
  EXPECT_FALSE(store.Create(kEntryDetail, &entry, Bytes(1)));
  EXPECT_EQ(store.Count(kOther), 1u);
  EXPECT_EQ(store.Count(kDetail), 1u);
  // The three counts show that each refused Create added nothing.
  EXPECT_EQ(store.Count(kEntryDetail), 0x8000u);
}

TEST(RecordStore, SaveReplacesAndDeleteRemoves) {
  RecordStore store;
  // A second Save under the same key replaces the bytes rather than adding a record.
  store.Save(kOther, ItemKey(1), Bytes(1));
  store.Save(kOther, ItemKey(1), Bytes(2));
  EXPECT_EQ(*store.Find(kOther, ItemKey(1)), Bytes(2));
  EXPECT_EQ(store.Find(kEntryDetail, ItemKey(1)), nullptr);  // tags are apart
  EXPECT_TRUE(store.Delete(kOther, ItemKey(1)));
  // Deleting a key that is already gone returns false. Count without a tag covers every tag.
  EXPECT_FALSE(store.Delete(kOther, ItemKey(1)));
  EXPECT_EQ(store.Count(), 0u);
}

TEST(RecordStore, DeletingAnEntryDetailClosesTheGapInThatEntrysIncis) {
  RecordStore store;
  // Each record's bytes equal its inci, so after the delete the first byte shows where each record
  // has moved.
  for (std::int16_t inci = 0; inci < 4; ++inci) store.Save(kEntryDetail, EntryKey(9, inci), Bytes(std::uint8_t(inci)));
  store.Save(kEntryDetail, EntryKey(10, 2), Bytes(20));
  store.Save(kOther, ItemKey(9, 0), Bytes(0));
  store.Save(kOther, ItemKey(9, 2), Bytes(2));

  // Incis 2 and 3 of entry 9 move down to 1 and 2. The read-back gives bytes 0, 2, 3 and leaves
  // inci 3 empty.
  ASSERT_TRUE(store.Delete(kEntryDetail, EntryKey(9, 1)));
  std::vector<std::uint8_t> incisOfNine;
  for (std::int16_t inci = 0; inci < 4; ++inci) {
    const RecordBytes* bytes = store.Find(kEntryDetail, EntryKey(9, inci));
    if (bytes != nullptr) incisOfNine.push_back((*bytes)[0]);
  }
  EXPECT_EQ(incisOfNine, (std::vector<std::uint8_t>{0, 2, 3}));
  EXPECT_EQ(store.Find(kEntryDetail, EntryKey(9, 3)), nullptr);
  EXPECT_NE(store.Find(kEntryDetail, EntryKey(10, 2)), nullptr) << "another entry keeps its incis";

  // Other layouts keep their gaps.
  ASSERT_TRUE(store.Delete(kOther, ItemKey(9, 0)));
  EXPECT_NE(store.Find(kOther, ItemKey(9, 2)), nullptr);
  EXPECT_EQ(store.Find(kOther, ItemKey(9, 1)), nullptr);
}

TEST(RecordStore, WalksRecordsInTheOrderOfTheirKeyNumbers) {
  RecordStore store;
  // Entry numbers above 65535 and negative incis order as numbers, not bytes.
  for (std::int32_t entry : {70000, 3, 256, 65536}) store.Save(kEntryDetail, EntryKey(entry, 0), Bytes(0));
  store.Save(kEntryDetail, EntryKey(256, -2), Bytes(0));
  store.Save(kOther, ItemKey(2), Bytes(0));  // another tag is not visited

  std::vector<std::vector<std::int64_t>> forward;
  // The walk must visit the five entries of this tag in numeric order and skip the item saved
  // under the other tag.
  RecordKey key{};
  while (store.Next(kEntryDetail, &key)) forward.push_back(KeyNumbers(kEntryDetail, key));
  const std::vector<std::vector<std::int64_t>> expected = {
      {3, 0}, {256, -2}, {256, 0}, {65536, 0}, {70000, 0}};
  EXPECT_EQ(forward, expected);
  // When Next has no record left, it returns false and leaves the key at the last record it
  // reached.
  EXPECT_EQ(KeyNumbers(kEntryDetail, key), (std::vector<std::int64_t>{70000, 0}));  // unchanged at the end

  std::vector<std::vector<std::int64_t>> backward;
  // The walk starts from 100000, above every saved entry, so Previous visits all of them in
  // reverse.
  key = EntryKey(100000, 0);
  while (store.Previous(kEntryDetail, &key)) backward.push_back(KeyNumbers(kEntryDetail, key));
  EXPECT_EQ(backward, std::vector<std::vector<std::int64_t>>(expected.rbegin(), expected.rend()));

  // A key that addresses no record still finds its neighbour.
  key = EntryKey(300, 0);
  // Entry 300 has no record, so Next moves to the first key after it, which is 65536.
  ASSERT_TRUE(store.Next(kEntryDetail, &key));
  EXPECT_EQ(KeyNumbers(kEntryDetail, key), (std::vector<std::int64_t>{65536, 0}));
}

TEST(RecordStore, EveryKeyLayoutOrdersByItsNumbersInTurn) {
  // Keys saved out of order come back ordered by their first number, then the
  // next: signed numbers below 0 first, unsigned items above 32767 last.
  struct Case {
    const char* name;
    EXTAG tag;
    std::vector<RecordKey> ordered;
  };
  const Case cases[] = {
      {"item and inci", kOther, {ItemKey(1, -3), ItemKey(1, 0), ItemKey(1, 2), ItemKey(300, -1), ItemKey(40000, 0)}},
      {"entry and inci", kEntryDetail, {EntryKey(-5, 0), EntryKey(2, -1), EntryKey(2, 7), EntryKey(65536, 0)}},
      {"triple", kCellDetail, {TripleKey(-2, 9, 0), TripleKey(1, -4, 3), TripleKey(1, 2, -1), TripleKey(1, 2, 0),
                               TripleKey(1, 300, 0), TripleKey(256, 0, 0)}},
      {"number", simhost::tags::kClefDef, {simhost::NumberKey(-1), simhost::NumberKey(0), simhost::NumberKey(258)}},
      {"item, inci and place", simhost::tags::kCurrentStaffSpec,
       {PlaceKey(3, -1, 5), PlaceKey(3, 0, -70000), PlaceKey(3, 0, 2), PlaceKey(3, 0, 65536), PlaceKey(40000, -2, 0)}},
  };
  for (const Case& c : cases) {
    RecordStore store;
    // Saving in reverse means the walk cannot pass merely by following insertion order.
    for (auto key = c.ordered.rbegin(); key != c.ordered.rend(); ++key) store.Save(c.tag, *key, Bytes(0));
    std::vector<RecordKey> walked;
    // All yields pairs of key and record. The key alone is kept here.
    for (const auto& record : store.All(c.tag)) walked.push_back(record.first);
    EXPECT_EQ(walked, c.ordered) << c.name;
  }
}

TEST(RecordStore, KeepsTheBytesALayoutLeavesFreeApart) {
  // The bytes past a layout's numbers are carried as given: keys that differ
  // only there are different records, ordered after the numbers by those bytes.
  RecordKey plain = ItemKey(7, 1);
  RecordKey marked = plain;
  // Marked sets byte 5 and low sets byte 7. The walk order plain, low, marked shows that these
  // bytes order records after the numbers, with the earlier byte deciding first.
  marked[5] = 0x80;
  RecordKey low = plain;
  low[7] = 0x01;
  RecordStore store;
  store.Save(kOther, marked, Bytes(2));
  store.Save(kOther, plain, Bytes(1));
  store.Save(kOther, low, Bytes(3));
  std::vector<RecordKey> walked;
  for (const auto& record : store.All(kOther)) walked.push_back(record.first);
  EXPECT_EQ(walked, (std::vector<RecordKey>{plain, low, marked}));
  ASSERT_NE(store.Find(kOther, marked), nullptr);
  EXPECT_EQ(*store.Find(kOther, marked), Bytes(2));
  RecordKey key = low;
  // Next from low reaches marked, so stepping between records follows the same byte order.
  ASSERT_TRUE(store.Next(kOther, &key));
  EXPECT_EQ(key, marked);
}

TEST(RecordStore, ClosingAnIncisGapPassesRecordsKeyedBetweenThem) {
  // A record whose free key bytes rank it between two incis of an entry stays
  // where it is while the inci above moves down past it.
  RecordKey between = EntryKey(9, 1);
  // Byte 7 set to 1 ranks this key after inci 1 of entry 9 and before inci 2.
  between[7] = 0x01;
  RecordStore store;
  for (std::int16_t inci = 0; inci < 3; ++inci) store.Save(kEntryDetail, EntryKey(9, inci), Bytes(std::uint8_t(inci)));
  store.Save(kEntryDetail, between, Bytes(7));
  // Inci 2 moves down to inci 1 and keeps its bytes, 2. The record in between keeps its key and
  // bytes 7, so it now comes after the moved record.
  ASSERT_TRUE(store.Delete(kEntryDetail, EntryKey(9, 1)));
  std::vector<std::pair<RecordKey, RecordBytes>> walked;
  for (const auto& record : store.All(kEntryDetail)) walked.emplace_back(record.first, *record.second);
  const std::vector<std::pair<RecordKey, RecordBytes>> expected = {
      {EntryKey(9, 0), Bytes(0)}, {EntryKey(9, 1), Bytes(2)}, {between, Bytes(7)}};
  EXPECT_EQ(walked, expected);
}

TEST(RecordStore, ARecordKeepsItsAddressWhileOthersComeAndGo) {
  RecordStore store;
  store.Save(kOther, ItemKey(500), Bytes(5));
  // The pointer from Find must stay valid and unchanged through all the saves and deletes that
  // follow.
  const RecordBytes* kept = store.Find(kOther, ItemKey(500));
  ASSERT_NE(kept, nullptr);
  // Records on both sides, enough to move any array that holds them, some deleted again.
  for (std::uint16_t item = 0; item < 1000; ++item)
    if (item != 500) store.Save(kOther, ItemKey(item), Bytes(std::uint8_t(item)));
  for (std::uint16_t item = 0; item < 1000; item += 3)
    if (item != 500) store.Delete(kOther, ItemKey(item));
  for (std::uint16_t item = 1000; item < 1100; ++item) store.Save(kOther, ItemKey(item), Bytes(1));
  EXPECT_EQ(store.Find(kOther, ItemKey(500)), kept);
  EXPECT_EQ(*kept, Bytes(5));
}

TEST(RecordStore, AgreesWithAnOrderedMapOverMixedSavesFindsAndDeletes) {
  // A fixed pseudo-random run of saves, deletes and finds over a small key
  // range, so that keys are hit again and again, against a plain ordered map.
  RecordStore store;
  std::map<std::pair<std::uint16_t, std::int16_t>, std::uint8_t> model;
  // The fixed seed makes the same sequence on every run, so a failure always comes back at the
  // same step.
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % range;
  };
  for (int step = 0; step < 20000; ++step) {
    // Multiples of 331 up to 199 × 331 = 65869 wrap when cast to 16 bits, for example 198 gives 2.
    // That still yields 200 distinct items, with some above 32767, which the store must order as
    // unsigned.
    const std::uint16_t item = std::uint16_t(next(200) * 331);  // spread over the unsigned range
    // Incis run from -2 to 3, so negative incis are hit again and again.
    const std::int16_t inci = std::int16_t(int(next(6)) - 2);
    const RecordKey key = ItemKey(item, inci);
    switch (next(4)) {
      case 0:
      case 1:
        store.Save(kOther, key, Bytes(std::uint8_t(step)));
        model[{item, inci}] = std::uint8_t(step);
        break;
      case 2:
        // Delete must report true exactly when the map really held the key.
        ASSERT_EQ(store.Delete(kOther, key), model.erase({item, inci}) == 1) << "step " << step;
        break;
      default: {
        const RecordBytes* found = store.Find(kOther, key);
        auto expected = model.find({item, inci});
        ASSERT_EQ(found != nullptr, expected != model.end()) << "step " << step;
        if (found != nullptr) {
          ASSERT_EQ(*found, Bytes(expected->second)) << "step " << step;
        }
      }
    }
  }
  std::vector<std::pair<RecordKey, RecordBytes>> walked;
  for (const auto& record : store.All(kOther)) walked.emplace_back(record.first, *record.second);
  std::vector<std::pair<RecordKey, RecordBytes>> expected;
  // The map orders by unsigned item and then signed inci, the order the walk must match, so
  // comparing the lists also checks the order.
  for (const auto& record : model) expected.emplace_back(ItemKey(record.first.first, record.first.second), Bytes(record.second));
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(store.Count(kOther), model.size());
}

}  // namespace
