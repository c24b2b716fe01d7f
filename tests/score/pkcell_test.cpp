// Cells (key and time in effect, independent signatures, durations), lists
// of cells, cell details and frame holds, and measure metrics on the
// substitute host.
#include "tonaroframework/score/pkcell.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "simhost/host.h"
#include "simhost/pitch.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkkeysignature.h"
#include "tonaroframework/score/pkmeasuremetrics.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/score/pktimesignature.h"

namespace {

class PKCellTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(host.OutstandingFrames(), 0); }

  // On failure, ASSERT_TRUE returns from this helper only. The test goes on, and the builder's
  // LastError text tells why the layer failed.
  void Music(std::int16_t staff, std::int16_t measure, std::int16_t userLayer, const std::string& notation) {
    ASSERT_TRUE(score.Layer(staff, measure, userLayer, notation)) << score.LastError();
  }

  simhost::Host host;
  simhost::ScoreBuilder score{host.document};
};

// Records the cells it is shown and refuses the one after `limit` acceptances.
class CellRecorder : public PKIteratorHandler {
 public:
  // Iterate records the cell first and then accepts while seen.size() <= limit. With a limit of 1,
  // the first call is accepted and the second refused. With a limit of 0, the very first call is
  // refused.
  explicit CellRecorder(int limit = 1000) : _limit(limit) {}
  bool Iterate(__PKBase* object) override {
    auto* cell = static_cast<PKCell*>(object);
    seen.emplace_back(cell->GetMeasure(), cell->GetStaff());
    return int(seen.size()) <= _limit;
  }
  std::vector<std::pair<int, int>> seen;

 private:
  int _limit;
};

const std::uint16_t kGMajor = 1;
const std::uint16_t kEFlatMajor = 0x00FD;

// Every measure is 3/4 in G, but staff 2, measure 2 gets its own key and time. That makes it the
// only case expected to differ.
TEST_F(PKCellTest, KeyAndTimeComeFromTheMeasureOrTheStaffsOwn) {
  score.Staves(2).Measures(2, simhost::TimeSignature{3, 1024}, kGMajor);
  ASSERT_TRUE(score.StaffKey(2, 2, kEFlatMajor));
  ASSERT_TRUE(score.StaffTime(2, 2, simhost::TimeSignature{6, 512}));

  struct Case {
    int measure, staff;
    std::uint16_t key;
    std::int16_t beats, beatDuration;
  } cases[] = {{1, 1, kGMajor, 3, 1024}, {2, 1, kGMajor, 3, 1024}, {1, 2, kGMajor, 3, 1024}, {2, 2, kEFlatMajor, 6, 512}};
  for (const Case& c : cases) {
    PKCell cell(c.measure, c.staff);
    EXPECT_STREQ(cell.ClassName(), "PKCell");
    // The key signature object is made on the first GetKeySignature call and reused after that.
    EXPECT_EQ(cell.GetKeySignatureObject(), nullptr);
    PKKeySignature* key = cell.GetKeySignature();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetKeyValue(), c.key) << c.measure << "/" << c.staff;
    PKTimeSignature* time = cell.GetTimeSignature();
    EXPECT_EQ(time->GetBeats(), c.beats) << c.measure << "/" << c.staff;
    EXPECT_EQ(time->GetBeatDuration(), c.beatDuration);
    EXPECT_EQ(cell.GetKeySignature(), key) << "the cell keeps one object and refreshes it";
  }
  // Nothing loads: the objects keep what they had (C major, 4/4 at first).
  PKCell nowhere(9, 9);
  // A cell past the score loads nothing, so the new objects keep their starting values.
  EXPECT_EQ(nowhere.GetKeySignature()->GetKeyValue(), 0);
  EXPECT_EQ(nowhere.GetTimeSignature()->GetBeats(), 4);
  EXPECT_EQ(nowhere.GetTimeSignature()->GetBeatDuration(), 1024);
}

TEST_F(PKCellTest, AnIndependentDetailAnswersOnlyWhatItCarries) {
  score.Staves(1).Measures(1, simhost::TimeSignature{3, 1024}, kGMajor);
  // A detail that carries a key but no time signature, on a staff that allows both.
  ASSERT_TRUE(score.StaffKey(1, 1, kEFlatMajor));
  PKCell keyOnly(1, 1);
  EXPECT_FALSE(keyOnly.HasIndependentTimeSig()) << "the staff does not allow independent times yet";
  ASSERT_TRUE(host.document.SetStaffTime(1, 1, simhost::TimeSignature{5, 1024}));
  simhost::RecordBytes* detail =
      host.document.Records().FindMutable(PKIndependentCellDetail::kTag, simhost::TripleKey(1, 1, 0));
  ASSERT_NE(detail, nullptr);
  (*detail)[9] &= ~0x04;  // the detail no longer carries its time signature
  EXPECT_TRUE(keyOnly.HasIndependentTimeSig()) << "what the detail carries is not tested";
  EXPECT_EQ(keyOnly.GetTimeSignature()->GetBeats(), 3) << "the measure's time signature";
  EXPECT_EQ(keyOnly.GetKeySignature()->GetKeyValue(), kEFlatMajor);

  PKCell other(1, 1);
  // Removing the detail record leaves the cell `other` with nothing to read but the measure.
  host.document.Records().Delete(PKIndependentCellDetail::kTag, simhost::TripleKey(1, 1, 0));
  EXPECT_FALSE(other.HasIndependentTimeSig()) << "no detail";
  EXPECT_EQ(other.GetKeySignature()->GetKeyValue(), kGMajor) << "a missing detail falls back to the measure";
}

TEST_F(PKCellTest, SaveWritesIntoTheExistingDetailOnly) {
  score.Staves(2).Measures(1);
  ASSERT_TRUE(score.StaffTime(1, 1, simhost::TimeSignature{2, 2048}));
  PKCell cell(1, 1);
  cell.GetKeySignature()->SetKeyValue(kEFlatMajor);
  PKTimeSignature* time = cell.GetTimeSignature();
  time->SetBeats(7);
  time->SetBeatDuration(512);
  time->SetCompositeBeats(true);
  // StaffTime gave cell (1, 1) a detail carrying only a time signature. Save writes the key and
  // time into that detail, and a fresh PKIndependentCellDetail reads them back.
  ASSERT_TRUE(cell.Save());
  PKIndependentCellDetail detail;
  detail.SetCell(&cell);
  ASSERT_TRUE(detail.LoadFirst());
  EXPECT_EQ(detail.GetKeyValue(), kEFlatMajor);
  EXPECT_EQ(detail.GetBeats(), 7);
  EXPECT_EQ(detail.GetBeatDuration(), 512);
  EXPECT_TRUE(detail.GetCompositeBeats());
  EXPECT_FALSE(detail.GetCompositeBeatDuration());
  EXPECT_TRUE(detail.HasTime());
  EXPECT_FALSE(detail.HasKey()) << "the flags that say what a detail carries are not changed";

  PKCell without(1, 2);
  // This gives the cell a key object to write. Save still fails because measure 1 of staff 2 has
  // no detail, and it does not create one.
  without.GetKeySignature();
  const std::size_t records = host.document.Records().Count();
  EXPECT_FALSE(without.Save());
  EXPECT_EQ(host.document.Records().Count(), records);
}

TEST_F(PKCellTest, EntryDurationTakesTheLongestLayer) {
  score.Staves(1).Measures(1);
  // The tuplet puts three eighths in the time of two, so it counts 1024. The grace note counts 0.
  Music(1, 1, 1, "C4/2 {3:2 D4/8 E4 F4} gG4/16 A4/8 r/8");  // 2048 + 1024 + 0 + 512 + 512 = 4096
  Music(1, 1, 2, "C4/2 r/4");                               // 3072
  host.settings.hiddenLayers = {true};                      // layer 1 hidden
  PKCell cell(1, 1);
  struct Case {
    int layer;
    int expected;
  } cases[] = {{-1, 4096}, {0, 3072}, {1, 4096}, {2, 3072}, {3, 0}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(cell.CalcEntryDuration(c.layer), c.expected) << "layer " << c.layer;
  // Each TGF load must be matched by a free, whatever layer was asked for.
  EXPECT_EQ(host.CallCount("HK_LoadTGF"), host.CallCount("HK_FreeTGF"));
}

TEST_F(PKCellTest, ApplyRegionGoesMeasureByMeasureAndSlotBySlot) {
  score.Staves(3).Measures(3);
  // MakeRegion(1, 3, 1, 2) takes slots 1 to 3 and measures 1 to 2. With score order 3, 1, 2, the
  // walk within each measure meets staves 3, 1, 2.
  ASSERT_TRUE(host.document.SetScoreOrder({3, 1, 2}));
  EREGION bounds = simhost::Document::MakeRegion(1, 3, 1, 2);
  PKMusicRegion region(&bounds);
  PKCells cells;
  cells.Add(new PKCell(7, 7));
  // ApplyRegion replaces the cell (7, 7) added before, which is why the count is 6 and not 7.
  cells.ApplyRegion(&region);
  CellRecorder all;
  EXPECT_EQ(cells.ForEach(&all), 6);
  const std::vector<std::pair<int, int>> expected = {{1, 3}, {1, 1}, {1, 2}, {2, 3}, {2, 1}, {2, 2}};
  EXPECT_EQ(all.seen, expected);

  CellRecorder measure2;
  EXPECT_EQ(cells.ForEachAtMeasure(2, &measure2), 3);
  EXPECT_EQ(measure2.seen, (std::vector<std::pair<int, int>>{{2, 3}, {2, 1}, {2, 2}}));
  CellRecorder staff1;
  EXPECT_EQ(cells.ForEachAtStaff(1, &staff1), 2) << "cells of other staves are neither shown nor counted";
  EXPECT_EQ(staff1.seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
  CellRecorder stopAfterOne(1);
  // With a limit of 1, the second cell of measure 1 is seen and refused, so 1 is counted and 2 are
  // seen.
  EXPECT_EQ(cells.ForEachAtMeasure(1, &stopAfterOne), 1) << "the refusing call is not counted";
  EXPECT_EQ(stopAfterOne.seen.size(), 2u);
  CellRecorder stopAtFirst(0);
  EXPECT_EQ(cells.ForEachAtStaff(2, &stopAtFirst), 0);
  EXPECT_EQ(stopAtFirst.seen.size(), 1u);
  EXPECT_EQ(cells.ForEachAtStaff(2, nullptr), 0);

  PKMusicRegion empty(nullptr);
  // A region built on a null record leaves the list empty.
  cells.ApplyRegion(&empty);
  EXPECT_EQ(cells.GetCount(), 0);
}

TEST_F(PKCellTest, CellDetailsWalkTheirIncis) {
  score.Staves(1).Measures(2);
  PKCell cell(2, 1);
  PKChord chord;
  // A new chord already has a 30-byte block.
  EXPECT_EQ(chord.GetLoadedSize(), 30) << "a new chord can be saved without a load";
  const std::size_t records = host.document.Records().Count();
  host.ClearCallLog();
  EXPECT_FALSE(chord.SaveNew()) << "no cell attached";
  EXPECT_FALSE(chord.LoadFirst());
  // Without a cell, neither call reaches the host.
  EXPECT_EQ(host.CallLogSize(), 0u);
  chord.SetCell(&cell);
  for (std::uint8_t mark = 1; mark <= 2; ++mark) {
    chord.GetRecordBytes()[0] = mark;
    ASSERT_TRUE(chord.SaveNew());
    EXPECT_EQ(chord.GetStaff(), 1);
    EXPECT_EQ(chord.GetMeasure(), 2);
    // Each SaveNew takes staff 1 and measure 2 from the cell. The host numbers the two records 0
    // and 1.
    EXPECT_EQ(chord.GetInci(), mark - 1) << "the host assigns the inci";
  }
  EXPECT_EQ(host.document.Records().Count(), records + 2);
  PKChord reader;
  reader.SetCell(&cell);
  ASSERT_TRUE(reader.LoadFirst());
  EXPECT_EQ(reader.GetRecordBytes()[0], 1);
  // LoadNext steps to the next inci of the same cell, so the marks come back in save order.
  ASSERT_TRUE(reader.LoadNext());
  EXPECT_EQ(reader.GetRecordBytes()[0], 2);
  EXPECT_FALSE(reader.LoadNext());
  EXPECT_EQ(reader.GetInci(), 1) << "a failed step keeps the inci";

  PKMidiExpression expression;
  expression.SetCell(&cell);
  EXPECT_TRUE(expression.SaveNew()) << "saved with its fixed size, loaded or not";

  PKIndependentCellDetail independent;
  independent.SetCell(&cell);
  host.ClearCallLog();
  // The independent detail refuses LoadNext and SaveNew before calling the host, as the empty call
  // log shows.
  EXPECT_FALSE(independent.LoadNext());
  EXPECT_FALSE(independent.SaveNew());
  EXPECT_EQ(host.CallLogSize(), 0u);
  EXPECT_STREQ(independent.ClassName(), "PKIndependentCellDetail");
  EXPECT_STREQ(chord.ClassName(), "PKChord");
  EXPECT_EQ(chord.ZorvanVersion(), 0x0F000000u);
}

TEST_F(PKCellTest, FrameHoldKnowsTheClefAndTheLayers) {
  score.Staves(1).Measures(2);
  ASSERT_TRUE(score.Clef(1, 2, simhost::kClefAlto));
  Music(1, 2, 1, "C4/1");
  Music(1, 2, 3, "r/1");
  PKCell cell(2, 1);
  PKCellFrameHold hold;
  // A new hold already reports four layer values.
  EXPECT_EQ(hold.GetLayerValueCount(), 4);
  hold.SetCell(&cell);
  ASSERT_TRUE(hold.LoadFirst());
  EXPECT_EQ(hold.GetClefIndex(), simhost::kClefAlto);
  if (sizeof(void*) == 4) {  // the host reaches the array only through a 32-bit address
    // Layers 1 and 3 hold music in measure 2, so they report 1. The others report 0.
    const std::int16_t expected[] = {1, 0, 1, 0};
    for (int layer = 0; layer < 4; ++layer) EXPECT_EQ(hold.GetLayerValue(layer), expected[layer]) << layer;
  }
  std::unique_ptr<__PKBaseData> clone(hold.CreateClone());
  auto* copy = static_cast<PKCellFrameHold*>(clone.get());
  EXPECT_EQ(copy->GetClefIndex(), simhost::kClefAlto);
  // The clone has a 10-byte loaded size and the same layer values as the hold it was cloned from.
  EXPECT_EQ(copy->GetLoadedSize(), 10);
  for (int layer = 0; layer < 4; ++layer) EXPECT_EQ(copy->GetLayerValue(layer), hold.GetLayerValue(layer));
  EXPECT_TRUE(hold.CloneMemoryFrom(&hold));
  EXPECT_EQ(hold.GetClefIndex(), simhost::kClefAlto) << "copying onto itself changes nothing";
  PKIndependentCellDetail stranger;
  // Copying from a detail of another kind fails.
  EXPECT_FALSE(hold.CloneMemoryFrom(&stranger));
}

TEST_F(PKCellTest, ClefChangeLooksBackForAnotherEndingClef) {
  // Staff 1: treble, bass from measure 3. Staff 2: treble, a mid-measure change
  // to bass in measure 2 (so measure 3 starts in bass). Staff 3: treble, alto in
  // measure 2 only, back to treble in 3. Staff 4: empty measures, bass from 3.
  score.Staves(4).Measures(4);
  // The clef change is placed on measure 3 of staff 1, so measures 1 and 2 stay treble.
  ASSERT_TRUE(score.Clef(1, 3, simhost::kClefBass));
  ASSERT_TRUE(score.Clef(2, 2, simhost::kClefBass, 2048));
  ASSERT_TRUE(score.Clef(3, 2, simhost::kClefAlto));
  ASSERT_TRUE(score.Clef(3, 3, simhost::kClefTreble));
  ASSERT_TRUE(score.Clef(4, 3, simhost::kClefBass));
  for (std::int16_t staff = 1; staff <= 3; ++staff)
    for (std::int16_t measure = 1; measure <= 4; ++measure) Music(staff, measure, 1, "C4/4 D4 E4 F4");
  struct Case {
    int staff, measure;
    bool expected;
  } cases[] = {
      {1, 1, false}, {1, 2, false}, {1, 3, true},  {1, 4, true},  // measure 4 still finds treble in measure 2
      {2, 2, false}, {2, 3, true},  {3, 3, true},  {3, 4, true},  // treble again, but alto ended measure 2
      {4, 2, false}, {4, 3, true},  {4, 4, true},
  };
  for (const Case& c : cases) {
    PKCell cell(c.measure, c.staff);
    PKCellFrameHold hold;
    hold.SetCell(&cell);
    ASSERT_TRUE(hold.LoadFirst());
    // The cases are true once an earlier measure on the staff ended in a clef other than this
    // cell's. Staff 2, measure 3 is bass, but measure 1 ended in treble. Staff 3, measure 4 is
    // treble, but measure 2 ended in alto. Staff 4 shows that empty measures give the same answers
    // as staff 1.
    EXPECT_EQ(hold.CalcClefChange(), c.expected) << "staff " << c.staff << " measure " << c.measure;
  }
  PKCellFrameHold detached;
  // A hold with no cell and no load answers false.
  EXPECT_FALSE(detached.CalcClefChange());
}

TEST_F(PKCellTest, MeasureMetricsAskTheHost) {
  score.Staves(1).Measures(1, simhost::TimeSignature{3, 1024});
  PKCell cell(1, 1);
  PKMeasureMetrics metrics;
  EXPECT_STREQ(metrics.ClassName(), "PKMeasureMetrics");
  ASSERT_TRUE(metrics.Load(&cell, true));
  // The width is read from the measure's 3 beats of 1024, giving three quarters of space units.
  EXPECT_EQ(metrics.GetSigned32(simhost::kMetricsWidthOffset), 3 * simhost::kSpaceUnitsPerQuarter);
  EXPECT_EQ(metrics.GetSigned32(0x0E), 10000);
  EXPECT_EQ(metrics.GetSigned32(0x12), 10000);
  EXPECT_EQ(metrics.GetSigned32(78), 0) << "past the record";
  PKCell nowhere(5, 1);
  // Measure 5 does not exist and a null cell has nothing to load, so both loads fail whatever the
  // second argument.
  EXPECT_FALSE(metrics.Load(&nowhere, false));
  EXPECT_FALSE(metrics.Load(nullptr, false));
}

}  // namespace
