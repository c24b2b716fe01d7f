// Articulations of entries, and their copying from one entry to another.
#include "tonaroframework/entries/pkarticulation.h"

#include <gtest/gtest.h>

#include <vector>

#include "entrytestsupport.h"
#include "simhost/hostmeaning.h"

namespace {

// Each case starts with one staff of one measure holding four quarter notes in layer 1. The
// helpers write articulations straight into the host document and read them back by entry number
// and inci, so the tests can check exactly what the entry code stored.
class PKArticulationTest : public EntriesTest {
 protected:
  void SetUp() override {
    // The layer has four entries, so cases can use layer[0] to layer[3] as sources and targets.
    score.Staves(1).Measures(1);
    Music(1, 1, 1, "C4/4 D4/4 E4/4 F4/4");
  }
  // Gives a stored entry articulations of these definitions, incis 0 on.
  void Articulate(PKNoteEntry* entry, std::vector<std::int16_t> definitions) {
    // Definitions are added one after another, so the first lands at inci 0 and each next one at
    // the following inci. An ASSERT inside a void helper ends only the helper, so a failed add
    // stops the remaining adds but not the calling test.
    for (std::int16_t definition : definitions)
      ASSERT_GE(host.document.AddArticulation(Number(entry), definition), 0);
  }
  // Entry numbers are unsigned on the entry but signed in the host calls, so the helper converts
  // them here once.
  static std::int32_t Number(PKNoteEntry* entry) { return std::int32_t(entry->GetEntryNumber()); }
  // The definitions stored for an entry, inci by inci, -1 where an inci is missing (up to `incis`).
  std::vector<int> Stored(PKNoteEntry* entry, int incis) {
    // The result has exactly `incis` slots, one per inci from 0 up, so gaps show up as -1 in place
    // instead of closing up.
    std::vector<int> definitions;
    for (int inci = 0; inci < incis; ++inci) {
      // A new articulation is built for each inci, so every Load starts from a default-constructed
      // object.
      PKArticulation articulation;
      definitions.push_back(articulation.Load(Number(entry), std::int16_t(inci)) ? articulation.GetArticulationDefID()
                                                                                  : -1);
    }
    return definitions;
  }
  // This reads the flag held by the entry object, not a record in the host document.
  static bool Flagged(PKNoteEntry* entry) { return entry->GetArticulationFlag(); }
};

// With 5, 7 and 9 stored at incis 0, 1 and 2, the collection holds three items in that order, so
// item 2 carries 9, and ContainsID finds 7 but not 6.
TEST_F(PKArticulationTest, TheCollectionReadsTheEntrysArticulationsInHostOrder) {
  LoadedEntries layer(1, 1, 1);
  Articulate(layer[0], {5, 7, 9});
  PKArticulations articulations;
  EXPECT_STREQ(articulations.ClassName(), "PKArticulations");
  articulations.SetNoteEntry(layer[0]);
  articulations.LoadAll();
  ASSERT_EQ(articulations.GetCount(), 3);
  EXPECT_STREQ(articulations.GetArticulationAt(0)->ClassName(), "PKArticulation");
  EXPECT_EQ(articulations.GetArticulationAt(2)->GetArticulationDefID(), 9);
  EXPECT_TRUE(articulations.ContainsID(7));
  EXPECT_FALSE(articulations.ContainsID(6));
}

// The target already carries 5 at inci 0. With skipping, only the source's 7 is copied, so the
// call returns 1. The copy goes to inci 1 (the target's count) plus 1 (its source inci), which is
// 2. That leaves inci 1 and inci 3 empty.
TEST_F(PKArticulationTest, AddArticulationsSkipsDefinitionsTheTargetCarries) {
  LoadedEntries layer(1, 1, 1);
  Articulate(layer[0], {5, 7});
  Articulate(layer[1], {5});
  EXPECT_EQ(layer[1]->AddArticulations(layer[0], true), 1);
  EXPECT_EQ(Stored(layer[1], 4), (std::vector<int>{5, -1, 7, -1})) << "saved with inci 1 + its inci in the source";
  EXPECT_TRUE(Flagged(layer[1]));
}

// The source holds 5, 6 and 7 at incis 0 to 2, and the target holds 6 and 8. With skipping, 6 is
// left out. Then 5 goes to 2 + 0 = 2 and 7 to 2 + 2 = 4, so incis 3 and 5 stay empty and the call
// reports 2.
TEST_F(PKArticulationTest, SkippedArticulationsLeaveTheirGapInTheIncis) {
  LoadedEntries layer(1, 1, 1);
  Articulate(layer[0], {5, 6, 7});
  Articulate(layer[1], {6, 8});
  EXPECT_EQ(layer[1]->AddArticulations(layer[0], true), 2);
  EXPECT_EQ(Stored(layer[1], 6), (std::vector<int>{6, 8, 5, -1, 7, -1}));

  // Without skipping, every articulation is copied after those present.
  EXPECT_EQ(layer[2]->AddArticulations(layer[0], false), 3);
  // layer[2] had no articulations, so the offset is 0 and the copies land at the source's own
  // incis.
  EXPECT_EQ(Stored(layer[2], 3), (std::vector<int>{5, 6, 7}));
}

// Given itself with skipping, every source definition is already on the target, so nothing is
// added. Without skipping, both are copied after the existing two, at 2 + 0 and 2 + 1.
TEST_F(PKArticulationTest, AnEntryGivenItselfAddsNothingWhenSkippingAndACopyOfEachOtherwise) {
  LoadedEntries layer(1, 1, 1);
  Articulate(layer[0], {5, 7});
  EXPECT_EQ(layer[0]->AddArticulations(layer[0], true), 0);
  EXPECT_EQ(Stored(layer[0], 3), (std::vector<int>{5, 7, -1}));
  EXPECT_EQ(layer[0]->AddArticulations(layer[0], false), 2);
  EXPECT_EQ(Stored(layer[0], 5), (std::vector<int>{5, 7, 5, 7, -1}));
}

TEST_F(PKArticulationTest, NothingIsAddedWithoutATargetNumberOrSourceArticulations) {
  LoadedEntries layer(1, 1, 1);
  Articulate(layer[0], {5});
  // A default-constructed entry has no entry number to key records by, so it accepts nothing.
  PKNoteEntry unnumbered;
  EXPECT_EQ(unnumbered.AddArticulations(layer[0], true), 0);
  EXPECT_EQ(layer[1]->AddArticulations(nullptr, true), 0);

  // The number of articulation records in the host is taken first. This shows that a source with
  // no articulations (layer[2]) leads to no record being written and leaves the flag unchanged.
  const std::size_t stored = host.document.Records().Count(PKArticulation::kTag);
  EXPECT_EQ(layer[1]->AddArticulations(layer[2], true), 0);
  EXPECT_FALSE(Flagged(layer[1])) << "the flag stays as it was";
  EXPECT_EQ(host.document.Records().Count(PKArticulation::kTag), stored);
}

// Once the source is cached, AddArticulations copies from that cache and not from the host's
// records.
TEST_F(PKArticulationTest, TheSourcesCacheIsUsedAndStillAddressesTheSource) {
  LoadedEntries layer(1, 1, 1);
  Articulate(layer[0], {5, 7});
  // After caching, the cache holds both stored articulations.
  layer[0]->CacheArticulations();
  PKArticulations* cache = layer[0]->GetArticulationCache();
  ASSERT_NE(cache, nullptr);
  ASSERT_EQ(cache->GetCount(), 2);

  // Changing the cached copy shows that the cache, not the host, is read.
  cache->GetArticulationAt(1)->SetArticulationDefID(8);
  // The host still holds 7 at inci 1, yet the target receives 8, so the edited cache was the data
  // that got copied.
  EXPECT_EQ(layer[3]->AddArticulations(layer[0], true), 2);
  EXPECT_EQ(Stored(layer[3], 2), (std::vector<int>{5, 8}));
  // Copying did not move the cached items over to the target: item 1 still names layer[0], its
  // entry number and inci 1.
  EXPECT_EQ(cache->GetArticulationAt(1)->GetNoteEntry(), layer[0]);
  EXPECT_EQ(cache->GetArticulationAt(1)->GetEntryNumber(), Number(layer[0]));
  EXPECT_EQ(cache->GetArticulationAt(1)->GetInci(), 1);
}

// CacheArticulations on an entry with no stored articulations makes no cache. Once a cache exists,
// recaching after the host's record is deleted keeps the same cache object with its earlier item.
TEST_F(PKArticulationTest, AnEntryWithoutArticulationsKeepsItsCache) {
  LoadedEntries layer(1, 1, 1);
  layer[0]->CacheArticulations();
  EXPECT_EQ(layer[0]->GetArticulationCache(), nullptr);
  Articulate(layer[0], {5});
  layer[0]->CacheArticulations();
  PKArticulations* cache = layer[0]->GetArticulationCache();
  ASSERT_NE(cache, nullptr);
  // Articulation records are keyed by the entry number and the inci, so this removes the only
  // stored one.
  host.document.Records().Delete(PKArticulation::kTag, simhost::EntryKey(Number(layer[0]), 0));
  layer[0]->CacheArticulations();
  EXPECT_EQ(layer[0]->GetArticulationCache(), cache);
  EXPECT_EQ(cache->GetCount(), 1);
}

// A new articulation saved for an entry with none takes inci 0 and sets the entry's articulation
// flag as it does so.
TEST_F(PKArticulationTest, SaveNewOfAnArticulationSetsTheEntrysArticulationFlag) {
  LoadedEntries layer(1, 1, 1);
  PKArticulation articulation;
  articulation.SetArticulationDefID(4);
  articulation.SetNoteEntry(layer[2]);
  ASSERT_TRUE(articulation.SaveNew());
  EXPECT_EQ(articulation.GetInci(), 0);
  EXPECT_TRUE(Flagged(layer[2]));
  EXPECT_EQ(Stored(layer[2], 1), (std::vector<int>{4}));
}

}  // namespace
