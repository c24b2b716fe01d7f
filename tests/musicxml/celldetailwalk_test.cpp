// The framework's cell-detail collections and region walk over a real piece
// whose chord symbols came in as MusicXML <harmony> elements.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "simhost/host.h"
#include "tests/musicxml/corpus.h"
#include "tests/musicxml/harmonytext.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/records/pkbrowserregionbase.h"
#include "tonaroframework/records/pkcollectioncelldetail.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

class Chords : public __PKCollectionCellDetail {
 public:
  __PKCellDetail* CreateElement() override { return new PKChord(); }
};

// Where a chord record keeps its position in the measure.
constexpr int kChordPositionOffset = 20;

// Hands each chord symbol of a cell that lies inside the region to the handler.
class ChordWalk : public __PKBrowserRegionBase {
 public:
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) override {
    Chords chords;
    chords.LoadAllForCell(cell);
    for (int i = 0; i < chords.GetCount(); ++i) {
      std::int32_t position;
      std::memcpy(&position, static_cast<std::uint8_t*>(chords.GetElementAt(i)->GetDataBlock()) + kChordPositionOffset,
                  sizeof position);
      if (region->IsCellPosWithin(cell, position) && !handler->Iterate(chords.GetElementAt(i))) return false;
    }
    return true;
  }
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
};

class ChordPlaces : public PKIteratorHandler {
 public:
  bool Iterate(__PKBase* object) override {
    auto* chord = static_cast<PKChord*>(object);
    places.emplace_back(chord->GetMeasure(), chord->GetStaff());
    return true;
  }
  std::vector<std::pair<int, int>> places;  // measure, staff
};

TEST(CellDetailWalk, RegionWalkFindsExactlyTheChordSymbolsOfARealPieceInTheRegion) {
  const std::string path =
      testsupport::CorpusDir() + "/real/lieder_Schumann_Dichterliebe-07_Ich-grolle-nicht_lc4978382.musicxml";
  std::vector<testsupport::InsertedHarmony> inserted;
  const std::string text = testsupport::WithChordSymbols(testsupport::ReadWholeFile(path), 2, &inserted);
  ASSERT_FALSE(text.empty()) << path;
  musicxml::MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadMemory(text, "lied.musicxml", &score));
  simhost::Host host;
  musicxml::MxHostBinding binding;
  const musicxml::MxResult imported = musicxml::MxHostImport::Import(score, 4, &host.document, &binding);
  ASSERT_TRUE(imported) << imported.Message();

  // Measures 5 to 21 of every staff, from just after the start of measure 5:
  // the chord symbol standing at the start of measure 5 lies outside.
  const std::int16_t first = 5, last = 21;
  EREGION record = simhost::Document::MakeRegion(1, host.document.StaffCount(), first, last, 1);
  PKMusicRegion region(&record);
  std::vector<std::pair<int, int>> expected;
  for (const auto& harmony : inserted)
    if (harmony.measure > first && harmony.measure <= last)
      expected.emplace_back(harmony.measure, binding.HostStaff(0, harmony.staff));
  ASSERT_GE(expected.size(), 5u);

  ChordWalk walk;
  ChordPlaces found;
  EXPECT_EQ(host.document.StaffCount() * (last - first + 1), walk.ForEachInRegion(&found, &region));
  EXPECT_EQ(expected, found.places);

  // The collections see the same chord symbols: the region's (the start
  // position plays no part in them) and the document's.
  Chords chords;
  chords.LoadAllInRegion(&region);
  EXPECT_EQ(int(expected.size()) + 1, chords.GetCount());
  chords.LoadAll();
  EXPECT_EQ(int(inserted.size()), chords.GetCount());
  EXPECT_EQ(0, host.OutstandingFrames());
}

}  // namespace
