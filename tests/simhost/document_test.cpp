// The substitute host's document: staves, measures, clefs, entries and the
// records it keeps for them.
#include "simhost/document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "simhost/scorebuilder.h"

// Packed host fields are compared as values, +(field): the checks take
// references, which a packed field at an odd address cannot give.
namespace {

using simhost::Document;
using simhost::ItemKey;
using simhost::TripleKey;
namespace tags = simhost::tags;

// Reads a 16-bit word at a byte offset. The record must be non-null, because the caller passes
// Find's result directly.
std::int16_t Word(const simhost::RecordBytes* record, int offset) {
  std::int16_t value = 0;
  std::memcpy(&value, record->data() + offset, 2);
  return value;
}

// AddStaff without a number takes one past the highest staff (1, then 8 after 7). A taken or
// negative number gives 0.
TEST(Document, StavesAndMeasuresAreAlsoHostRecords) {
  Document document;
  EXPECT_EQ(document.AddStaff(), 1);
  EXPECT_EQ(document.AddStaff(7), 7);
  EXPECT_EQ(document.AddStaff(), 8);
  EXPECT_EQ(document.AddStaff(7), 0);
  EXPECT_EQ(document.AddStaff(-2), 0);
  EXPECT_EQ(document.ScoreOrder(), (std::vector<std::int16_t>{1, 7, 8}));
  EXPECT_NE(document.Records().Find(tags::kStaff, ItemKey(7)), nullptr);
  // The system-staff record at inci 1 holds staff 7, the staff in the second slot.
  EXPECT_EQ(Word(document.Records().Find(tags::kSystemStaff, ItemKey(0, 1)), 0), 7);

  // Measure 3 becomes 7×512 = 3584 long. Staff 2 does not exist, so its duration is 0, and measure
  // 4 cannot take a key.
  EXPECT_EQ(document.AddMeasures(3, simhost::TimeSignature{3, 1024}, 0x0002), 3);
  ASSERT_TRUE(document.SetKey(2, 0x00FF));
  ASSERT_TRUE(document.SetTimeSignature(3, simhost::TimeSignature{7, 512}));
  EXPECT_FALSE(document.SetKey(4, 0));
  EXPECT_EQ(document.GetKey(1), 0x0002);
  EXPECT_EQ(document.GetKey(2), 0x00FF);
  EXPECT_EQ(document.MeasureDuration(8, 3), 3584);
  EXPECT_EQ(document.MeasureDuration(2, 3), 0);
  const simhost::RecordBytes* measure = document.Records().Find(tags::kMeasure, ItemKey(2));
  ASSERT_NE(measure, nullptr);
  // A measure record is 26 bytes, with the key at offset 2 and the beat count at offset 4.
  EXPECT_EQ(measure->size(), 26u);
  EXPECT_EQ(Word(measure, 2), 0x00FF);
  EXPECT_EQ(Word(measure, 4), 3);

  // Three staves give slots 1 to 3. An empty document's region ends at measure 0.
  const EREGION whole = document.WholeDocument();
  EXPECT_EQ(whole.startSlot, 1);
  EXPECT_EQ(whole.endSlot, 3);
  EXPECT_EQ(whole.endMeasure, 3);
  EXPECT_EQ(Document().WholeDocument().endMeasure, 0);
}

// A clef holds until the next change. Setting measure 2 again after measure 4 leaves the later
// change in place. Measure 1 keeps the default treble clef.
TEST(Document, ClefsHoldUntilTheNextChange) {
  Document document;
  document.AddStaff();
  document.AddMeasures(5);
  ASSERT_TRUE(document.SetClef(1, 2, simhost::kClefBass));
  ASSERT_TRUE(document.SetClef(1, 4, simhost::kClefAlto));
  ASSERT_TRUE(document.SetClef(1, 2, simhost::kClefTenor));  // a change in front of a later one
  const std::int16_t expected[] = {simhost::kClefTreble, simhost::kClefTenor, simhost::kClefTenor,
                                   simhost::kClefAlto, simhost::kClefAlto};
  for (std::int16_t m = 1; m <= 5; ++m) {
    EXPECT_EQ(document.ClefAt(1, m), expected[m - 1]) << m;
    // Each measure gets a frame-hold record at inci 0 with the clef in force at offset 0.
    const simhost::RecordBytes* hold = document.Records().Find(tags::kFrameHold, TripleKey(1, m, 0));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(Word(hold, 0), expected[m - 1]) << m;
  }
  // The document has a single staff, so staff 2 is refused.
  EXPECT_FALSE(document.SetClef(2, 1, simhost::kClefBass));
  // The clef definitions put middle C where each clef has it.
  std::int16_t offset = 0;
  std::memcpy(&offset, document.Records().Find(tags::kClefDef, simhost::NumberKey(simhost::kClefBass))->data(), 2);
  EXPECT_EQ(offset, 2);
}

// An entry given number 0 is numbered by SetEntries, and a given number, 40, is kept.
// NewEntryNumber then stays above 40.
TEST(Document, EntriesGetNumbersAndCanBeFound) {
  Document document;
  document.AddStaff();
  document.AddMeasures(2);
  std::vector<EXENTRY> entries(2);
  entries[1].entryNumber = 40;
  ASSERT_TRUE(document.SetEntries({1, 2, 1}, entries));
  const auto& stored = document.Entries(1, 2, 1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(+(stored[0].entryNumber), 0u);
  EXPECT_EQ(+(stored[1].entryNumber), 40u);
  EXPECT_GT(document.NewEntryNumber(), 40);  // numbers given are never handed out again

  simhost::EntryPlace place;
  ASSERT_TRUE(document.FindEntry(40, &place));
  EXPECT_EQ(place.layer, (simhost::LayerPlace{1, 2, 1}));
  EXPECT_EQ(place.index, 1);
  EXPECT_FALSE(document.FindEntry(41, &place));

  // A number moved to another layer is found there; one stored twice answers
  // the first place; one no longer stored is not found.
  std::vector<EXENTRY> moved(1);
  moved[0].entryNumber = 40;
  ASSERT_TRUE(document.SetEntries({1, 1, 0}, moved));
  ASSERT_TRUE(document.FindEntry(40, &place));
  EXPECT_EQ(place.layer, (simhost::LayerPlace{1, 1, 0}));
  ASSERT_TRUE(document.SetEntries({1, 1, 0}, {}));
  ASSERT_TRUE(document.FindEntry(40, &place));
  EXPECT_EQ(place.layer, (simhost::LayerPlace{1, 2, 1}));
  EXPECT_EQ(place.index, 1);
  ASSERT_TRUE(document.SetEntries({1, 2, 1}, {stored[0]}));
  EXPECT_FALSE(document.FindEntry(40, &place));
  // Restoring the layer gives its first entry a fresh number, because entries[0] still holds 0.
  ASSERT_TRUE(document.SetEntries({1, 2, 1}, entries));

  // Numbers given far above the others, and the others growing past them.
  const std::int32_t far[] = {2000000000, 10000, 5000, 9000, 17000};
  std::vector<EXENTRY> farEntries(std::size(far));
  for (std::size_t i = 0; i < std::size(far); ++i) farEntries[i].entryNumber = std::uint32_t(far[i]);
  ASSERT_TRUE(document.SetEntries({1, 1, 3}, farEntries));
  for (std::size_t i = 0; i < std::size(far); ++i) {
    ASSERT_TRUE(document.FindEntry(far[i], &place)) << far[i];
    EXPECT_EQ(place.layer, (simhost::LayerPlace{1, 1, 3})) << far[i];
    EXPECT_EQ(place.index, std::int32_t(i)) << far[i];
  }
  ASSERT_TRUE(document.SetEntries({1, 1, 3}, {}));
  EXPECT_FALSE(document.FindEntry(10000, &place));
  EXPECT_FALSE(document.FindEntry(2000000000, &place));
  // A layer in measure 3 or on staff 2 lies outside the document, so SetEntries refuses it.
  EXPECT_FALSE(document.SetEntries({1, 3, 0}, entries));
  EXPECT_FALSE(document.SetEntries({2, 1, 0}, entries));
  EXPECT_EQ(document.FilledLayers(), (std::vector<simhost::LayerPlace>{{1, 2, 1}}));
  ASSERT_TRUE(document.SetEntries({1, 2, 1}, {}));
  EXPECT_TRUE(document.FilledLayers().empty());
}

// FilledLayers sorts by staff, then measure, then layer, and a layer index of 31 is accepted.
// Numbers run 101 to 114, so each place's first entry is the odd number taken on its turn.
TEST(Document, StoredLayersAreWalkedInPlaceOrderWhateverTheOrderTheyWereStoredIn) {
  Document document;
  document.AddStaff(1);
  document.AddStaff(2);
  document.AddMeasures(12);
  const simhost::LayerPlace stored[] = {{2, 1, 0}, {1, 12, 3}, {1, 3, 1}, {1, 3, 0}, {2, 1, 31}, {1, 1, 2}, {1, 3, 2}};
  std::uint32_t number = 100;
  for (const simhost::LayerPlace& place : stored) {
    std::vector<EXENTRY> entries(2);
    entries[0].entryNumber = ++number;
    entries[1].entryNumber = ++number;
    ASSERT_TRUE(document.SetEntries(place, entries));
  }
  const std::vector<simhost::LayerPlace> ordered = {{1, 1, 2}, {1, 3, 0}, {1, 3, 1}, {1, 3, 2},
                                                    {1, 12, 3}, {2, 1, 0}, {2, 1, 31}};
  EXPECT_EQ(document.FilledLayers(), ordered);
  number = 100;
  for (const simhost::LayerPlace& place : stored) {
    ASSERT_EQ(document.Entries(place).size(), 2u);
    EXPECT_EQ(document.Entries(place)[0].entryNumber, ++number);
    ++number;
  }
  // Neighbouring places that hold nothing answer no entries.
  for (const simhost::LayerPlace& empty : {simhost::LayerPlace{1, 3, 3}, simhost::LayerPlace{1, 2, 0},
                                           simhost::LayerPlace{1, 11, 3}, simhost::LayerPlace{3, 1, 0}})
    EXPECT_TRUE(document.Entries(empty).empty());

  // Emptying a layer takes it out of the walk; the cell's other layers stay.
  ASSERT_TRUE(document.SetEntries({1, 3, 1}, {}));
  ASSERT_TRUE(document.SetEntries({1, 12, 3}, {}));
  EXPECT_EQ(document.FilledLayers(),
            (std::vector<simhost::LayerPlace>{{1, 1, 2}, {1, 3, 0}, {1, 3, 2}, {2, 1, 0}, {2, 1, 31}}));
  EXPECT_EQ(document.Entries({1, 3, 2}).size(), 2u);
}

// The builder's layer 1 is the document's layer index 0, so Entries is read at index 0 below. Each
// measure holds one whole note, and the slur runs from measure 1 to measure 4.
TEST(Document, SlursAreCompleteSmartShapeGroups) {
  Document document;
  simhost::ScoreBuilder score(document);
  score.Staves(1).Measures(4);
  for (std::int16_t m = 1; m <= 4; ++m) ASSERT_TRUE(score.Layer(1, m, 1, "C4/1"));
  const std::int32_t start = score.EntryNumber(1, 1, 1, 0);
  const std::int32_t end = score.EntryNumber(1, 4, 1, 0);

  const std::uint16_t shape = document.AddSlur(start, end, simhost::kShapeSlurUp);
  ASSERT_NE(shape, 0);
  const std::vector<simhost::EntryShape> shapes = document.EntryShapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].number, shape);
  EXPECT_EQ(shapes[0].type, simhost::kShapeSlurUp);
  EXPECT_EQ(shapes[0].startEntry, start);
  EXPECT_EQ(shapes[0].endEntry, end);

  // A measure mark in each of the four measures; centre shapes in measures 2 and 3.
  const auto marks = document.Records().All(tags::kShapeMeasureMark);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(document.Records().Count(tags::kCenterShape), 2u);
  EXPECT_EQ(Word(marks[0].second, 2), 0);
  EXPECT_NE(Word(marks[1].second, 2), 0);
  EXPECT_NE(Word(marks[2].second, 2), Word(marks[1].second, 2));
  EXPECT_EQ(Word(marks[3].second, 2), 0);
  // Only the slur's end entries carry the smart-shape flag. The entry in measure 2 does not.
  EXPECT_NE(document.Entries(1, 1, 0)[0].flags2 & kEntrySmartShapeFlag, 0);
  EXPECT_NE(document.Entries(1, 4, 0)[0].flags2 & kEntrySmartShapeFlag, 0);
  EXPECT_EQ(document.Entries(1, 2, 0)[0].flags2 & kEntrySmartShapeFlag, 0);
  EXPECT_EQ(document.Records().Count(tags::kShapeEntryMark), 2u);
  EXPECT_NE(Word(document.Records().Find(tags::kMeasure, ItemKey(3)), 8) & simhost::kMeasureCarriesSmartShapes, 0);

  // A slur that ends before it starts, or that names an unknown entry, returns 0.
  EXPECT_EQ(document.AddSlur(end, start), 0);  // backwards
  EXPECT_EQ(document.AddSlur(start, 999), 0);
}

}  // namespace
