// Entry cells: the entries of one staff in one measure over the selected
// layers, on the substitute host; every frame a cell loads goes back once.
#include "tonaroframework/entries/pknoteentrycell.h"

#include <gtest/gtest.h>

#include <vector>

#include "entrytestsupport.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

class PKNoteEntryCellTest : public EntriesTest {
 protected:
  void SetUp() override {
    // Staff 2, measure 1 holds four, two, three and one entries in layers 1 to 4, ten in all.
    // Music counts layers from one, while a frame's layer field counts from zero.
    score.Staves(2).Measures(2);
    Music(2, 1, 1, "C4/4 D4 E4 F4");
    Music(2, 1, 2, "G3/2 A3/2");
    Music(2, 1, 3, "r/4 B4/4 C5/2");
    Music(2, 1, 4, "E3/1");
  }

  // The layer indices whose frames the cell holds.
  static std::vector<int> LoadedLayers(const PKNoteEntryCell& cell) {
    std::vector<int> layers;
    // A slot holding a frame counts as a loaded layer; slots the selection left out stay null.
    for (int i = 0; i < PKNoteEntryCell::kMaxFrames; ++i)
      if (cell.GetFrame(i) != nullptr) layers.push_back(i);
    return layers;
  }
};

TEST_F(PKNoteEntryCellTest, LayerSelectionChoosesTheFrames) {
  // Only frame layer 1 is hidden. In the table, 0 loads the shown layers (4+3+1=8), -1 loads all
  // four, -2 loads only the hidden one, 1 to 4 load one layer each, and bits 8 to 11 pick layers 0
  // to 3 whether hidden or not. For example 0x0500 sets bits 8 and 10, giving layers 0 and 2 with
  // 4+3=7 entries. The selections -3, 5 and 0x1000 load nothing, yet Load still succeeds.
  host.settings.hiddenLayers = {false, true, false, false};
  struct Case {
    std::int32_t selection;
    std::vector<int> layers;
    int entries;
  } cases[] = {
      {-3, {}, 0},          {-2, {1}, 2},    {-1, {0, 1, 2, 3}, 10}, {0, {0, 2, 3}, 8}, {2, {1}, 2},
      {4, {3}, 1},          {0x0500, {0, 2}, 7}, {0x0F00, {0, 1, 2, 3}, 10}, {5, {}, 0}, {0x1000, {}, 0},
  };
  for (const Case& c : cases) {
    // A fresh cell per case, so no frame carries over from the previous selection.
    PKNoteEntryCell cell(1, 2);
    EXPECT_EQ(cell.GetLayerSelection(), 0);
    cell.SetLayerSelection(c.selection);
    ASSERT_TRUE(cell.Load()) << c.selection;
    EXPECT_EQ(LoadedLayers(cell), c.layers) << "selection " << c.selection;
    EXPECT_EQ(cell.GetCount(), c.entries) << "selection " << c.selection;
  }
}

TEST_F(PKNoteEntryCellTest, EntriesAreGroupedByLayerAndLinkedWithinOne) {
  PKNoteEntryCell cell(1, 2);
  EXPECT_STREQ(cell.ClassName(), "PKNoteEntryCell");
  // 0x0500 loads layers 1 and 3, so entries 0 to 3 come from frame layer 0 and entries 4 to 6 from
  // frame layer 2.
  cell.SetLayerSelection(0x0500);
  ASSERT_TRUE(cell.Load());
  ASSERT_EQ(cell.GetCount(), 7);
  for (int i = 0; i < 7; ++i) {
    PKNoteEntry* entry = cell.GetItemAt(i);
    EXPECT_EQ(entry->GetFrame()->layer, i < 4 ? 0 : 2);
    EXPECT_EQ(entry->GetStaff(), 2);
    EXPECT_EQ(entry->GetMeasure(), 1);
  }
  // Links run only within one layer, so the chain breaks where one layer's entries end and the
  // next layer's begin.
  EXPECT_EQ(cell.GetItemAt(3)->GetNext(), nullptr) << "the last entry of layer 1";
  EXPECT_EQ(cell.GetItemAt(4)->GetPrevious(), nullptr) << "the first entry of layer 3";
  EXPECT_EQ(cell.GetItemAt(4)->GetNext(), cell.GetItemAt(5));
  // Loading again starts afresh.
  cell.SetLayerSelection(4);
  ASSERT_TRUE(cell.Load());
  EXPECT_EQ(cell.GetCount(), 1);
  // Only layer 4's frame is held: the reload gave back both frames of the earlier load.
  EXPECT_EQ(host.OutstandingFrames(), 1);
}

TEST_F(PKNoteEntryCellTest, LayersOneAndThreeAreEditedAndSaved) {
  PKNoteEntryCell cell(1, 2);
  cell.SetLayerSelection(0x0500);
  ASSERT_TRUE(cell.Load());
  // Null entries: the second of layer 1 and the first of layer 3.
  cell.GetItemAt(1)->SetDuration(0);
  cell.GetItemAt(4)->SetDuration(0);
  ASSERT_TRUE(cell.DeleteAllNullEntries());
  ASSERT_EQ(cell.GetCount(), 5);
  EXPECT_EQ(cell.GetItemAt(2)->GetPrevious(), cell.GetItemAt(1)) << "links rebuilt";

  // Layers are counted from one here. Layer 2 was not loaded, 0 and 5 are outside 1 to 4, and a
  // count of 0 appends nothing.
  EXPECT_EQ(cell.AppendEntriesInLayer(2, 1), nullptr) << "layer 2 is not loaded";
  EXPECT_EQ(cell.AppendEntriesInLayer(0, 1), nullptr);
  EXPECT_EQ(cell.AppendEntriesInLayer(5, 1), nullptr);
  EXPECT_EQ(cell.AppendEntriesInLayer(3, 0), nullptr);
  PKNoteEntry* first = cell.AppendEntriesInLayer(3, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(cell.GetCount(), 7);
  // Layer 3 holds B4 and C5 after the deletion, so the two appended entries land at indices 5 and
  // 6.
  EXPECT_EQ(first, cell.GetItemAt(5)) << "the first appended entry follows the layer's two";
  EXPECT_EQ(first->GetFrame()->layer, 2);
  // Entry number 0 marks an entry not yet stored in the document.
  EXPECT_EQ(first->GetEntryNumber(), 0u);
  first->SetDuration(512);
  cell.GetItemAt(6)->SetDuration(512);
  // Placed at 3072 and 3584 with eighth durations, the two appended entries show as two eighth
  // rests after C5 once saved.
  cell.GetItemAt(6)->GetRecord()->measurePos = 3584;
  first->GetRecord()->measurePos = 3072;

  ASSERT_TRUE(cell.Save());
  EXPECT_EQ(score.Describe(2, 1, 1), "C4/4 E4/4 F4/4");
  EXPECT_EQ(score.Describe(2, 1, 3), "B4/4 C5/2 r/8 r/8");
  EXPECT_EQ(score.Describe(2, 1, 2), "G3/2 A3/2") << "unselected layers are untouched";
  // Save stores the frames but does not fetch them again, so the appended entries stay unnumbered.
  EXPECT_EQ(first->GetEntryNumber(), 0u) << "a cell does not reload after saving";
  EXPECT_FALSE(cell.DeleteAllNullEntries()) << "an unsaved entry stops the deletion";
}

TEST_F(PKNoteEntryCellTest, AFailedLoadHoldsNothing) {
  PKNoteEntryCell cell(1, 2);
  cell.SetLayerSelection(-1);
  ASSERT_TRUE(cell.Load());
  // The third HK_LoadTGF call of the next Load fails, after two frames of that load were already
  // fetched.
  FailNext("HK_LoadTGF", 2);  // the third layer of the next load
  EXPECT_FALSE(cell.Load());
  EXPECT_EQ(cell.GetCount(), 0);
  EXPECT_TRUE(LoadedLayers(cell).empty());
  // Nothing is outstanding: both the first load's frames and the two frames of the failed load
  // were given back.
  EXPECT_EQ(host.OutstandingFrames(), 0);
  // The score has only two staves.
  PKNoteEntryCell outside(3, 2);
  outside.SetLayerSelection(1);
  EXPECT_FALSE(outside.Load());
}

TEST_F(PKNoteEntryCellTest, ClosestPositionKeepsTheEarlierOnATie) {
  PKNoteEntryCell cell(1, 2);
  EXPECT_EQ(cell.FindClosestPos(0), nullptr) << "no entries";
  cell.SetLayerSelection(1);
  ASSERT_TRUE(cell.Load());  // entries at 0, 1024, 2048, 3072
  // From 500 the distances are 500 to entry 0 and 524 to entry 1. From 600 they are 600 and 424.
  EXPECT_EQ(cell.FindClosestPos(500), cell.GetItemAt(0));
  EXPECT_EQ(cell.FindClosestPos(600), cell.GetItemAt(1));
  EXPECT_EQ(cell.FindClosestPos(9000), cell.GetItemAt(3));
  // The nearest entry, at 3072, is 26928 away; a distance of 20000 or more is not a match.
  EXPECT_EQ(cell.FindClosestPos(30000), nullptr) << "every distance is 20000 or more";
  cell.GetItemAt(1)->GetRecord()->measurePos = 1000;
  // With the second entry moved to 1000, position 500 is 500 away from both 0 and 1000, and the
  // earlier entry wins the tie.
  EXPECT_EQ(cell.FindClosestPos(500), cell.GetItemAt(0));
}

TEST_F(PKNoteEntryCellTest, RegionFilterLooksAtTheStartAndEndMeasures) {
  Music(2, 2, 1, "C4/4 D4 E4 F4");
  // The cases expect the region to begin at 1024 in measure 1 and end at 2048 in measure 2. That
  // drops the entry at 0 in measure 1 and the one at 3072 in measure 2.
  EREGION bounds = simhost::Document::MakeRegion(1, 2, 1, 2, 1024, 2048);
  PKMusicRegion region(&bounds);
  struct Case {
    int measure;
    bool within[4];
  } cases[] = {{1, {false, true, true, true}}, {2, {true, true, true, false}}};
  for (const Case& c : cases) {
    PKNoteEntryCell cell(c.measure, 2);
    cell.SetLayerSelection(1);
    ASSERT_TRUE(cell.Load());
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(cell.GetRegionItemAt(i, &region) != nullptr, c.within[i]) << c.measure << ":" << i;
    // Index 4 is past the four entries, and a null region yields no entry at all.
    EXPECT_EQ(cell.GetRegionItemAt(4, &region), nullptr);
    EXPECT_EQ(cell.GetRegionItemAt(0, nullptr), nullptr);
  }
}

}  // namespace
