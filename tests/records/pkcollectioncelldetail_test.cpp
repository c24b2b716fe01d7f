// Collections of cell details and the region walk cell by cell, on the
// substitute host's chord symbols, MIDI expressions and frame holds.
#include "tonaroframework/records/pkcollectioncelldetail.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "simhost/celldetails.h"
#include "simhost/host.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/records/pkbrowserregionbase.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

// Concrete collections of three kinds of cell detail.
class Chords : public __PKCollectionCellDetail {
 public:
  // Each concrete collection answers a new, unloaded object of its own detail kind, which is why
  // the tests below can cast the collection's elements to PKChord, PKMidiExpression or
  // PKCellFrameHold.
  __PKCellDetail* CreateElement() override { return new PKChord(); }
};
class MidiExpressions : public __PKCollectionCellDetail {
 public:
  __PKCellDetail* CreateElement() override { return new PKMidiExpression(); }
};
// Built on the no-inci collection: the region test further down shows it takes only the inci 0
// detail of each cell.
class FrameHolds : public __PKCollectionNoInciCellDetail {
 public:
  __PKNoInciCellDetail* CreateElement() override { return new PKCellFrameHold(); }
};

// A detail's key: staff, measure, inci.
using Place = std::tuple<int, int, int>;

// Lists the staff, measure and inci of each element in the collection's own order, so a test can
// check both which details were loaded and the order they were loaded in.
std::vector<Place> PlacesOf(const __PKCollectionCellDetail& collection) {
  std::vector<Place> places;
  for (int i = 0; i < collection.GetCount(); ++i) {
    auto* detail = static_cast<__PKCellDetail*>(collection.GetElementAt(i));
    places.emplace_back(detail->GetStaff(), detail->GetMeasure(), detail->GetInci());
  }
  return places;
}

// Three staves in the score order 3, 2, 1 (slot 1 holds staff 3), three measures.
class CellDetailTest : public ::testing::Test {
 protected:
  // The score order 3, 2, 1 makes slot order differ from staff numbers, so a walk by slot meets
  // staff 3 first while a walk by staff number meets staff 1 first.
  void SetUp() override {
    score.Staves(3).Measures(3);
    host.document.SetScoreOrder({3, 2, 1});
  }
  // Every frame lent by the host during a test must have been given back by its end.
  void TearDown() override { EXPECT_EQ(host.OutstandingFrames(), 0); }

  // Gives the cell `count` chord symbols at positions 0, 1024, ...
  void AddChords(std::int16_t staff, std::int16_t measure, int count) {
    // For example, count 3 adds symbols at positions 0, 1024 and 2048, with second fields 0, 1 and
    // 2.
    for (int i = 0; i < count; ++i)
      simhost::AddChordSymbol(host.document, staff, measure, simhost::ChordSymbol{1024 * i, std::int16_t(i)});
  }

  simhost::Host host;
  // Members are built in declaration order, so host must come before score, which writes into
  // host.document.
  simhost::ScoreBuilder score{host.document};
};

// PKCell takes the measure first: cell(3, 2) is measure 3 of staff 2, so only the three chords on
// staff 2, measure 3 load, and not the one in measure 2.
TEST_F(CellDetailTest, OneCellsDetailsFromInciZero) {
  AddChords(2, 3, 3);
  AddChords(2, 2, 1);
  Chords chords;
  PKCell cell(3, 2);
  EXPECT_TRUE(chords.LoadAllForCell(&cell));
  EXPECT_EQ((std::vector<Place>{{2, 3, 0}, {2, 3, 1}, {2, 3, 2}}), PlacesOf(chords));
  auto* second = static_cast<PKChord*>(chords.GetElementAt(1));
  EXPECT_EQ(nullptr, second->GetCell()) << "clones keep no cell that is gone";
  EXPECT_EQ(simhost::ChordBytes(simhost::ChordSymbol{1024, 1}),
            simhost::RecordBytes(static_cast<std::uint8_t*>(second->GetDataBlock()),
                                 static_cast<std::uint8_t*>(second->GetDataBlock()) + second->GetLoadedSize()));

  PKCell empty(1, 1);
  // A failed load still clears the collection.
  EXPECT_FALSE(chords.LoadAllForCell(&empty));
  EXPECT_EQ(0, chords.GetCount()) << "the details loaded before are gone";
  chords.LoadAllForCell(&cell);
  EXPECT_FALSE(chords.LoadAllForCell(nullptr));
  EXPECT_EQ(0, chords.GetCount());

  // These expressions sit in the cell that has no chords, and only a collection of expressions
  // picks them up.
  simhost::AddMidiExpression(host.document, 1, 1, simhost::MidiExpression{256, 11, 64, 0});
  simhost::AddMidiExpression(host.document, 1, 1, simhost::MidiExpression{512, 11, 80, 0});
  MidiExpressions expressions;
  EXPECT_TRUE(expressions.LoadAllForCell(&empty));
  EXPECT_EQ((std::vector<Place>{{1, 1, 0}, {1, 1, 1}}), PlacesOf(expressions));
}

// MakeRegion(1, 2, 1, 3) covers slots 1 to 2 and measures 1 to 3, as the expected places show.
TEST_F(CellDetailTest, RegionLoadGoesStaffByStaffAndDocumentLoadMeasureByMeasure) {
  AddChords(3, 1, 1);
  AddChords(3, 3, 2);
  AddChords(2, 1, 1);
  AddChords(2, 2, 1);
  AddChords(1, 1, 1);  // slot 3: outside the region below
  Chords chords;
  EREGION record = simhost::Document::MakeRegion(1, 2, 1, 3);
  PKMusicRegion region(&record);
  EXPECT_TRUE(chords.LoadAllInRegion(&region));
  // The region load goes slot by slot, taking every measure of staff 3 before staff 2. LoadAll
  // instead goes measure by measure and, within a measure, by staff number (1, 2, 3), ignoring the
  // score order. It also replaces the five region elements.
  EXPECT_EQ((std::vector<Place>{{3, 1, 0}, {3, 3, 0}, {3, 3, 1}, {2, 1, 0}, {2, 2, 0}}), PlacesOf(chords));

  EXPECT_TRUE(chords.LoadAll());
  EXPECT_EQ((std::vector<Place>{{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2, 2, 0}, {3, 3, 0}, {3, 3, 1}}), PlacesOf(chords));

  EXPECT_FALSE(chords.LoadAllInRegion(nullptr));
  EXPECT_EQ(0, chords.GetCount());
}

// Staff 3, measure 1 gets a bass clef so that the first hold loaded can be told apart by its clef.
TEST_F(CellDetailTest, NoInciRegionLoadTakesOneDetailPerCell) {
  host.document.SetClef(3, 1, simhost::kClefBass);
  // A second frame hold in one cell is not reached; a cell without one adds nothing.
  const simhost::RecordBytes* hold =
      host.document.Records().Find(simhost::tags::kFrameHold, simhost::TripleKey(3, 1, 0));
  ASSERT_NE(nullptr, hold);
  host.document.Records().Save(simhost::tags::kFrameHold, simhost::TripleKey(3, 1, 1), *hold);
  host.document.Records().Delete(simhost::tags::kFrameHold, simhost::TripleKey(2, 2, 0));

  FrameHolds holds;
  EREGION record = simhost::Document::MakeRegion(1, 2, 1, 3);
  PKMusicRegion region(&record);
  EXPECT_TRUE(holds.LoadAllInRegion(&region));
  // The region gives six cells but five holds: the copy saved at inci 1 is skipped, and staff 2,
  // measure 2 adds nothing.
  EXPECT_EQ((std::vector<Place>{{3, 1, 0}, {3, 2, 0}, {3, 3, 0}, {2, 1, 0}, {2, 3, 0}}), PlacesOf(holds));
  EXPECT_EQ(simhost::kClefBass, static_cast<PKCellFrameHold*>(holds.GetElementAt(0))->GetClefIndex());
}

// A region browser that notes the cells it is given and asks the handler about each.
class CellRecorder : public __PKBrowserRegionBase {
 public:
  // Records each cell as measure, staff and passes on the handler's answer, so a refusal from the
  // handler ends the walk.
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion*) override {
    cells.emplace_back(cell->GetMeasure(), cell->GetStaff());
    return handler->Iterate(cell);
  }
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  std::vector<std::pair<int, int>> cells;  // measure, staff
};

// Refuses the cell at position `refuseAt` (from 1; 0: none).
class RefuseNth : public PKIteratorHandler {
 public:
  explicit RefuseNth(int refuseAt) : _refuseAt(refuseAt) {}
  // Calls count from 1, so a refuseAt of 0 is never matched and every cell is accepted.
  bool Iterate(__PKBase*) override { return ++_calls != _refuseAt; }

 private:
  int _refuseAt;
  int _calls = 0;
};

TEST_F(CellDetailTest, RegionWalkGoesMeasureByMeasureAndStopsAtTheRefusedCell) {
  EREGION record = simhost::Document::MakeRegion(1, 3, 1, 2);
  PKMusicRegion region(&record);
  CellRecorder browser;
  RefuseNth refuseFourth(4);
  // The fourth cell is recorded but refused, and only the three accepted cells are counted. The
  // order is measure by measure, and within a measure by slot, giving staves 3, 2, 1.
  EXPECT_EQ(3, browser.ForEachInRegion(&refuseFourth, &region));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}, {1, 2}, {1, 1}, {2, 3}}), browser.cells);

  CellRecorder whole;
  RefuseNth never(0);
  // The three staves times three measures give 9 cells. The last one is measure 3 of staff 1, the
  // staff in the last slot.
  EXPECT_EQ(9, whole.ForEach(&never));
  ASSERT_EQ(9u, whole.cells.size());
  EXPECT_EQ(std::make_pair(3, 1), whole.cells.back());
  EXPECT_EQ(0, whole.ForEachInRegion(&never, nullptr));
  // CellRecorder defines no ClassName, so the inherited answer shows.
  EXPECT_STREQ("__PKBrowserBase", whole.ClassName());
}

}  // namespace
