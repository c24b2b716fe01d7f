// The region browsers over a real piece imported from MusicXML: each visits
// exactly the entries, tuplets, chord symbols, expressions and MIDI
// expressions that lie inside a middle range of measures and staves, in the
// order of the walk (measure by measure, staff by staff, then the cell's
// order), and stops at the first false answer of the handler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/score/mxnotevalue.h"
#include "musicxml/reading/mxreader.h"
#include "simhost/host.h"
#include "simhost/hostmeaning.h"
#include "simhost/texts.h"
#include "tests/musicxml/corpus.h"
#include "tests/musicxml/harmonytext.h"
#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/entries/pkregionbrowsers.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkexpression.h"
#include "tonaroframework/further/pktextexpressiondef.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

using musicxml::MxScore;

// The region covers measures 4 to 18 over slots 2 and 3, so a full walk visits (18-4+1)*(3-2+1) =
// 30 cells.
constexpr std::int16_t kFirstMeasure = 4;
constexpr std::int16_t kLastMeasure = 18;
constexpr std::int16_t kFirstSlot = 2;
constexpr std::int16_t kLastSlot = 3;
// Inside uses this only in the first measure; later measures count from position 0.
constexpr std::int32_t kStartPosition = 1;  // just after the start: what stands at the start of measure 4 is outside

// Answers a position in host units, rounded as the import rounds it.
std::int32_t Units(const musicxml::MxFraction& quarters) {
  // Multiplies before dividing, in long double, and rounds to the nearest unit, so a third of a
  // quarter becomes a third of kHostUnitsPerQuarter rounded rather than a truncated quotient.
  return std::int32_t(
      std::llround((long double)quarters.Numerator() * musicxml::kHostUnitsPerQuarter / quarters.Denominator()));
}

// Records what the handler is handed, as text, and answers false at the `stopAt`-th call (from 1; 0: never).
class Recorder : public PKIteratorHandler {
 public:
  Recorder(std::function<std::string(__PKBase*)> describe, int stopAt = 0)
      : _describe(std::move(describe)), _stopAt(stopAt) {}
  bool Iterate(__PKBase* object) override {
    seen.push_back(_describe(object));
    // Answers true while fewer than stopAt items have been seen. With stopAt 3, the first two
    // calls answer true and the third answers false, leaving exactly three items in seen.
    return _stopAt == 0 || int(seen.size()) < _stopAt;
  }
  std::vector<std::string> seen;

 private:
  std::function<std::string(__PKBase*)> _describe;
  int _stopAt;
};

// Puts measure, staff and position in one form, e.g. "m5 s2 @0", shared by expected lists and
// recorded items so whole vectors compare directly.
std::string Place(int measure, int staff, std::int32_t position) {
  return "m" + std::to_string(measure) + " s" + std::to_string(staff) + " @" + std::to_string(position);
}

class RegionBrowsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = testsupport::CorpusDir() + "/real/lieder_Brahms_Op7-6_Heimkehr_lc5653497.musicxml";
    // The chord symbols added to the text are recorded in chords, so the chord test knows their
    // measures and staves.
    const std::string text = testsupport::WithChordSymbols(testsupport::ReadWholeFile(path), 3, &chords);
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(text, "heimkehr.musicxml", &score));
    // The import is allowed four layers, matching the layer loops from 1 to 4 below.
    const musicxml::MxResult imported = musicxml::MxHostImport::Import(score, 4, &host.document, &binding);
    ASSERT_TRUE(imported) << imported.Message();
    // Three host staves make slots 2 and 3 valid and leave one staff outside the region.
    ASSERT_EQ(3, host.document.StaffCount());
    // PKMusicRegion is built from the address of the member record, which the chord test rebuilds
    // before making a new region.
    record = simhost::Document::MakeRegion(kFirstSlot, kLastSlot, kFirstMeasure, kLastMeasure, kStartPosition);
    region = std::make_unique<PKMusicRegion>(&record);
  }
  // Every walk, stopped ones included, must leave the host with no outstanding frames.
  void TearDown() override { EXPECT_EQ(0, host.OutstandingFrames()); }

  // Answers whether a place lies inside the region.
  bool Inside(int measure, std::int32_t position) const {
    // Measures after the first count from any position, the first only from kStartPosition:
    // measure 4 at 0 is outside, measure 4 at 1 and measure 5 at 0 are inside.
    return measure >= kFirstMeasure && measure <= kLastMeasure &&
           (measure > kFirstMeasure || position >= kStartPosition);
  }
  // Calls `visit` for every staff of the region's slots (host staff, part, staff in part) in slot order.
  void ForEachRegionStaff(const std::function<void(std::int16_t, std::size_t, std::int32_t)>& visit) const {
    for (std::int16_t slot = kFirstSlot; slot <= kLastSlot; ++slot) {
      // Slots give display order, so each is mapped to its host staff, and the binding, indexed
      // from staff 1, gives the part and the staff within that part.
      const std::int16_t staff = host.document.SlotToStaff(slot);
      const auto& where = binding.staves[std::size_t(staff - 1)];
      visit(staff, std::size_t(where.part), where.staff);
    }
  }
  // Answers what `browser` hands a recorder describing objects with `describe`, stopping at `stopAt`.
  std::vector<std::string> Walk(__PKBrowserRegionBase& browser, std::function<std::string(__PKBase*)> describe,
                                int stopAt = 0, int* cells = nullptr) {
    Recorder recorder(std::move(describe), stopAt);
    // ForEachInRegion answers how many cells it visited, which lets ExpectWalk tell a full walk
    // from a stopped one.
    const int visited = browser.ForEachInRegion(&recorder, region.get());
    if (cells != nullptr) *cells = visited;
    return recorder.seen;
  }
  // Expects the full walk to give `expected`, and a walk stopped at the third item its first three.
  void ExpectWalk(__PKBrowserRegionBase& browser, const std::function<std::string(__PKBase*)>& describe,
                  const std::vector<std::string>& expected) {
    // At least four items are needed so that a walk stopped at the third leaves something
    // unvisited.
    ASSERT_GE(expected.size(), 4u) << "too few items in the region to show the walk";
    int cells = 0;
    EXPECT_EQ(expected, Walk(browser, describe, 0, &cells));
    EXPECT_EQ((kLastMeasure - kFirstMeasure + 1) * (kLastSlot - kFirstSlot + 1), cells);
    const std::vector<std::string> stopped = Walk(browser, describe, 3, &cells);
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 3), stopped);
    // Stopping at the third item must end the walk before all 30 cells.
    EXPECT_LT(cells, (kLastMeasure - kFirstMeasure + 1) * (kLastSlot - kFirstSlot + 1));
  }

  simhost::Host host;
  MxScore score;
  musicxml::MxHostBinding binding;
  std::vector<testsupport::InsertedHarmony> chords;
  EREGION record{};
  std::unique_ptr<PKMusicRegion> region;
};

TEST_F(RegionBrowsersTest, NoteEntriesAreTheEventsOfTheRegionLayerByLayer) {
  std::vector<std::string> expected;
  for (int m = kFirstMeasure; m <= kLastMeasure; ++m)
    ForEachRegionStaff([&](std::int16_t staff, std::size_t part, std::int32_t staffInPart) {
      const musicxml::MxMeasure& measure = score.parts[part].measures[std::size_t(m - 1)];
      // Layers run in cell order, one after another, and within a layer events keep the order they
      // were read in; a rest counts as zero notes, as IsNote does on the host side.
      for (std::int32_t layer = 1; layer <= 4; ++layer)
        for (const musicxml::MxEvent& event : measure.events)
          if (event.staff == staffInPart && event.layer == layer && Inside(m, Units(event.position)))
            expected.push_back(Place(m, staff, Units(event.position)) + " notes " +
                               std::to_string(event.rest ? 0 : event.notes.size()));
    });
  PKBrowserNoteEntries browser;
  ExpectWalk(
      browser,
      [](__PKBase* object) {
        auto* entry = static_cast<PKNoteEntry*>(object);
        return Place(entry->GetMeasure(), entry->GetStaff(), entry->GetMeasurePos()) + " notes " +
               std::to_string(entry->IsNote() ? entry->GetRecord()->noteCount : 0);
      },
      expected);
}

TEST_F(RegionBrowsersTest, TupletsAreThoseStartingInsideTheRegion) {
  std::vector<std::string> expected;
  for (int m = kFirstMeasure; m <= kLastMeasure; ++m)
    ForEachRegionStaff([&](std::int16_t staff, std::size_t part, std::int32_t staffInPart) {
      const musicxml::MxMeasure& measure = score.parts[part].measures[std::size_t(m - 1)];
      // In the cell's order: by layer, then by the entry a tuplet starts at, outer tuplets first.
      for (std::int32_t layer = 1; layer <= 4; ++layer)
        for (std::size_t e = 0; e < measure.events.size(); ++e)
          for (const musicxml::MxTuplet& tuplet : measure.tuplets) {
            // tuplet.first indexes the event the tuplet starts on, so a tuplet is expected only
            // where that event lies inside the region, wherever its other events fall.
            const musicxml::MxEvent& first = measure.events[std::size_t(tuplet.first)];
            if (std::size_t(tuplet.first) == e && first.staff == staffInPart && first.layer == layer &&
                Inside(m, Units(first.position)))
              expected.push_back(Place(m, staff, Units(first.position)));
          }
    });
  PKBrowserTuplets browser;
  const simhost::Document& document = host.document;
  ExpectWalk(
      browser,
      [&document](__PKBase* object) {
        auto* tuplet = static_cast<PKTuplet*>(object);
        simhost::EntryPlace place;
        // A tuplet carries only an entry number, so its place comes from the host's entry lookup;
        // an entry not found gives a text that matches nothing expected.
        if (!document.FindEntry(tuplet->GetEntryNumber(), &place)) return std::string("unknown entry");
        const EXENTRY& entry = document.Entries(place.layer)[std::size_t(place.index)];
        return Place(place.layer.measure, place.layer.staff, entry.measurePos);
      },
      expected);
}

TEST_F(RegionBrowsersTest, ExpressionsAreTheDirectionTextsOfTheRegion) {
  std::vector<std::string> expected;
  for (int m = kFirstMeasure; m <= kLastMeasure; ++m)
    ForEachRegionStaff([&](std::int16_t staff, std::size_t part, std::int32_t staffInPart) {
      for (const musicxml::MxItem& item : score.parts[part].measures[std::size_t(m - 1)].items) {
        if (item.kind != musicxml::MxItem::Kind::kElement || std::strcmp(item.element.name(), "direction") != 0)
          continue;
        // A direction without a staff child belongs to staff 1 of its part.
        const std::int32_t directionStaff =
            item.element.child("staff") ? item.element.child("staff").text().as_int() : 1;
        if (directionStaff != staffInPart || !Inside(m, Units(item.position))) continue;
        // Each words text and each dynamics mark counts as its own expression, in the order of the
        // direction types.
        for (pugi::xml_node type : item.element.children("direction-type")) {
          for (pugi::xml_node words : type.children("words"))
            expected.push_back(Place(m, staff, Units(item.position)) + " " + words.child_value());
          for (pugi::xml_node mark : type.child("dynamics").children())
            expected.push_back(Place(m, staff, Units(item.position)) + " " + mark.name());
        }
      }
    });
  PKBrowserExpressions browser;
  ExpectWalk(
      browser,
      [](__PKBase* object) {
        auto* expression = static_cast<PKExpression*>(object);
        // The definition and its string are created by these calls and owned here;
        // DecodeStyledText splits off the style so only plain text is compared.
        std::unique_ptr<PKTextExpressionDef> definition(expression->CreateTextExpressionDef());
        std::unique_ptr<PKString> raw(definition->CreateTextString());
        simhost::TextStyle style;
        std::string text;
        simhost::DecodeStyledText(raw->GetCString(), &style, &text);
        return Place(expression->GetItem(), expression->GetStaff(), expression->GetMeasurePos()) + " " + text;
      },
      expected);
}

TEST_F(RegionBrowsersTest, ChordSymbolsAndMidiExpressionsAreThoseAtPlacesInsideTheRegion) {
  std::vector<std::string> expectedChords;
  for (int m = kFirstMeasure; m <= kLastMeasure; ++m)
    for (std::int16_t slot = kFirstSlot; slot <= kLastSlot; ++slot)
      for (const auto& harmony : chords)
        if (harmony.measure == m && binding.HostStaff(0, harmony.staff) == host.document.SlotToStaff(slot) &&
            Inside(m, 0))
          expectedChords.push_back(Place(m, host.document.SlotToStaff(slot), 0));
  // The chord symbols stand on the first part's staff, outside the region's slots: none is visited.
  PKBrowserChords chordBrowser;
  auto describeChord = [](__PKBase* object) {
    auto* chord = static_cast<PKChord*>(object);
    std::int32_t position;
    // Copies a 32-bit position out of the record bytes at a fixed offset rather than reading an
    // int through a possibly misaligned pointer.
    std::memcpy(&position, chord->GetRecordBytes() + 20, sizeof position);
    return Place(chord->GetMeasure(), chord->GetStaff(), position);
  };
  EXPECT_EQ(expectedChords, Walk(chordBrowser, describeChord));
  // Over the first part's staff, every chord symbol of the measures after the first.
  record = simhost::Document::MakeRegion(1, 3, kFirstMeasure, kLastMeasure, kStartPosition);
  region = std::make_unique<PKMusicRegion>(&record);
  expectedChords.clear();
  for (const auto& harmony : chords)
    if (harmony.measure > kFirstMeasure && harmony.measure <= kLastMeasure)
      expectedChords.push_back(Place(harmony.measure, binding.HostStaff(0, harmony.staff), 0));
  ASSERT_GE(expectedChords.size(), 4u);
  EXPECT_EQ(expectedChords, Walk(chordBrowser, describeChord));
  EXPECT_EQ(std::vector<std::string>(expectedChords.begin(), expectedChords.begin() + 2),
            Walk(chordBrowser, describeChord, 2));

  // MIDI expressions placed on the piece: two per cell of measures 3 to 6 on staff 2, at 0 and 512.
  std::vector<std::string> expectedMidi;
  for (std::int16_t m = 3; m <= 6; ++m)
    for (std::int16_t inci = 0; inci < 2; ++inci) {
      // Positions 0 and 512 give: measure 3 both outside, measure 4 only 512 inside, measures 5
      // and 6 both inside, so five MIDI expressions are expected.
      const std::int32_t position = inci * 512;
      // A zero-filled record of the record size, with the position in its first four bytes, where
      // describeMidi reads it back.
      simhost::RecordBytes bytes(PKMidiExpression::kRecordSize, 0);
      std::memcpy(bytes.data(), &position, sizeof position);
      // Keyed by staff 2, measure m and index inci, so each cell gets two records.
      host.document.Records().Save(simhost::tags::kMidiExpression, simhost::TripleKey(2, m, inci), bytes);
      if (Inside(m, position)) expectedMidi.push_back(Place(m, 2, position));
    }
  PKBrowserMidiExpressions midiBrowser;
  auto describeMidi = [](__PKBase* object) {
    auto* midi = static_cast<PKMidiExpression*>(object);
    std::int32_t position;
    std::memcpy(&position, midi->GetRecordBytes(), sizeof position);
    return Place(midi->GetMeasure(), midi->GetStaff(), position);
  };
  EXPECT_EQ(expectedMidi, Walk(midiBrowser, describeMidi));
  EXPECT_EQ(std::vector<std::string>(expectedMidi.begin(), expectedMidi.begin() + 3),
            Walk(midiBrowser, describeMidi, 3));
}

// Counts the handler's calls of one cell walk.
class ProtocolRecorder : public PKIteratorHandler {
 public:
  // The comma operator counts the call, then answers preAnswer.
  bool PreIterate() override { return ++pre, preAnswer; }
  bool StartIterate() override { return ++start, true; }
  // Answers true on the first call and false on the second, so the first pass stops at the cell's
  // second entry.
  bool Iterate(__PKBase*) override { return ++first < 2; }
  bool IterateSecondPass(__PKBase*) override { return ++second, true; }
  void EndIterate() override { ++end; }
  void PostIterate() override { ++post; }
  bool preAnswer = true;
  int pre = 0, start = 0, first = 0, second = 0, end = 0, post = 0;
};

TEST_F(RegionBrowsersTest, NoteEntryHandlersAreCalledPerCellAndTheSecondPassRunsAfterAStop) {
  PKBrowserNoteEntries browser;
  ProtocolRecorder handler;
  // Measure 5 on the first region slot's staff lies inside the region from position 0.
  PKCell filled(kFirstMeasure + 1, host.document.SlotToStaff(kFirstSlot));
  std::size_t entries = 0;
  // Layers are indexed 0 to 3 here; the sum is every entry of the cell, which the second pass must
  // visit.
  for (std::int16_t layer = 0; layer < 4; ++layer)
    entries += host.document.Entries(std::int16_t(filled.GetStaff()), std::int16_t(filled.GetMeasure()), layer).size();
  ASSERT_GE(entries, 2u);
  // A stopped first pass makes the cell walk answer false, yet the second pass, EndIterate and
  // PostIterate still run once each.
  EXPECT_FALSE(browser.RegionIterateCellHandler(&filled, &handler, region.get())) << "Iterate stopped at the second";
  EXPECT_EQ(2, handler.first);
  EXPECT_EQ(int(entries), handler.second) << "the second pass visits every entry of the cell";
  EXPECT_EQ(1, handler.pre);
  EXPECT_EQ(1, handler.start);
  EXPECT_EQ(1, handler.end);
  EXPECT_EQ(1, handler.post);

  // A cell without entries: PreIterate and PostIterate only.
  ProtocolRecorder empty;
  // Staff 99 holds no entries, so only PreIterate and PostIterate may be called.
  PKCell nothing(kFirstMeasure, 99);
  EXPECT_TRUE(browser.RegionIterateCellHandler(&nothing, &empty, region.get()));
  EXPECT_EQ(1, empty.pre);
  EXPECT_EQ(1, empty.post);
  EXPECT_EQ(0, empty.start + empty.end + empty.first + empty.second);

  ProtocolRecorder refusing;
  refusing.preAnswer = false;
  // A false PreIterate ends the cell before StartIterate, any Iterate or PostIterate.
  EXPECT_FALSE(browser.RegionIterateCellHandler(&filled, &refusing, region.get()));
  EXPECT_EQ(0, refusing.start + refusing.post + refusing.first);

  // FindFirst on every browser must answer null and leave the host call log the same length.
  const std::size_t calls = host.CallLogSize();
  for (__PKBrowserRegionBase* any :
       std::initializer_list<__PKBrowserRegionBase*>{&browser, new PKBrowserTuplets(), new PKBrowserChords(),
                                                     new PKBrowserExpressions(), new PKBrowserMidiExpressions()}) {
    EXPECT_EQ(nullptr, any->FindFirst(&handler));
    // The other four browsers were made with new in the list and are deleted here; the fixture's
    // browser lives on the stack.
    if (any != &browser) delete any;
  }
  EXPECT_EQ(calls, host.CallLogSize());
}

}  // namespace
