// The engraving services of the substitute host: the MIDI key of a note
// record and the metrics of entries and measures, answered from its engraving
// model and written through the addresses the library passes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simhost/engravingmodel.h"
#include "simhost/host.h"
#include "simhost/pitch.h"
#include "simhost/scorebuilder.h"
#include "tonaropdk/hkservices.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;

// Records placed in a large block: the system maps such blocks high, so on a
// 64-bit build their addresses need more than 32 bits.
class HighBlock {
 public:
  HighBlock() : _bytes(1 << 20, 0) {}
  void* At(std::size_t offset) { return _bytes.data() + offset; }
  bool IsAbove32Bits() const { return reinterpret_cast<std::uintptr_t>(_bytes.data()) > 0xFFFFFFFFu; }

 private:
  std::vector<std::uint8_t> _bytes;
};

template <class Value>
Value Get(const void* record, int offset) {
  Value value;
  std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof(value));
  return value;
}

TEST(EngravingServices, MidiKeyIsReadThroughTheNoteRecordsAddress) {
  simhost::Host host;
  HighBlock block;
  if (sizeof(void*) == 8) {
    EXPECT_TRUE(block.IsAbove32Bits());
  }
  struct Case {
    std::int16_t displacement;
    std::int16_t raiseLower;
    std::uint16_t key;
    std::int16_t midi;
  };
  const Case cases[] = {
      {0, 0, 0x0000, 60},   // C4 in C major
      {7, 0, 0x0000, 72},   // C5
      {-1, 0, 0x0001, 66},  // F#4 in G major (the signature's sharp)
      {0, -1, 0x00FF, 64},  // F-flat 4 in F major sounds E4
      {0, 0, 0x0100, 69},   // A4, the tonic of A minor
      {-3, 0, 0x00F9, 66},  // G-flat 4 in C-flat major
      {-1, 1, 0x0000, 60},  // B-sharp 3
  };
  for (const Case& c : cases) {
    EXNOTE* note = static_cast<EXNOTE*>(block.At(4096 + 3));
    *note = EXNOTE{c.displacement, c.raiseLower, 1, 0};
    EXPECT_EQ(HK_NoteToMidi(note, std::int16_t(c.key), kVersion), c.midi)
        << c.displacement << "/" << c.raiseLower << " in key " << c.key;
  }
}

class EngravingMetrics : public ::testing::Test {
 protected:
  void SetUp() override {
    score.Staves(2).Measures(2);
    ASSERT_TRUE(host.document.SetClef(2, 1, simhost::kClefBass));
    ASSERT_TRUE(score.Layer(1, 1, 1, "C4/4 B4 C5-D5 E4-F4-G4"));
    ASSERT_TRUE(score.Layer(2, 1, 1, "C4/4 r/4 D3/2"));
    ASSERT_TRUE(score.Layer(1, 2, 1, "C4/1"));
  }

  // Asks for the metrics of an entry into a record at a high address; answers the host's answer.
  std::int16_t Query(std::int16_t staff, std::int16_t measure, std::int32_t entryNumber) {
    std::memset(Record(), 0, simhost::entrymetrics::kSize);
    return HK_GetEntryMetrics(staff, measure, entryNumber, Record(), 0, 1, kVersion);
  }
  void* Record() { return block.At(8); }

  simhost::Host host;
  simhost::ScoreBuilder score{host.document};
  HighBlock block;
};

TEST_F(EngravingMetrics, StemsAndNoteheadsFollowTheStaffPositions) {
  using namespace simhost::entrymetrics;
  struct Head {
    std::int32_t x;
    std::int16_t width;
    std::int16_t noteID;
  };
  struct Case {
    std::int16_t staff, measure;
    std::int32_t index;
    bool stemUp;
    std::int32_t top, bottom, reference;
    std::vector<Head> heads;
  };
  const Case cases[] = {
      // C4 below the middle line: stem up, the head left of it.
      {1, 1, 0, true, -36, -120, 24, {{0, 24, 1}}},
      // B4 on the middle line: stem down, the head right of it.
      {1, 1, 1, false, -48, -132, 120, {{120, 24, 1}}},
      // C5-D5, stem down: D5 at the stem's base on the right, C5 a second below it across the stem.
      {1, 1, 2, false, -24, -120, 216, {{192, 24, 1}, {216, 24, 2}}},
      // E4-F4-G4, stem up: E4 left, F4 across, G4 back on the left.
      {1, 1, 3, true, 12, -96, 312, {{288, 24, 1}, {312, 24, 2}, {288, 24, 3}}},
      // A whole note: no stem, a wider head.
      {1, 2, 0, true, -120, -120, 24, {{-9, 33, 1}}},
      // Bass clef: C4 above the middle line points its stem down.
      {2, 1, 0, false, 24, -60, 24, {{24, 24, 1}}},
      // A rest has no note items.
      {2, 1, 1, false, 0, 0, 120, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "staff " << c.staff << " measure " << c.measure << " entry " << c.index);
    ASSERT_EQ(Query(c.staff, c.measure, score.EntryNumber(c.staff, c.measure, 1, c.index)), 1);
    const void* record = Record();
    EXPECT_EQ(Get<std::int16_t>(record, kNoteItemCount), std::int16_t(c.heads.size()));
    EXPECT_EQ((Get<std::uint32_t>(record, kStemFlags) & kStemUpBit) != 0, c.stemUp);
    if (!c.heads.empty()) {
      EXPECT_EQ(Get<std::int32_t>(record, kStemTop), c.top);
      EXPECT_EQ(Get<std::int32_t>(record, kStemBottom), c.bottom);
    }
    EXPECT_EQ(Get<std::int32_t>(record, kReference), c.reference);
    for (std::size_t i = 0; i < c.heads.size(); ++i) {
      const int item = kNoteItems + int(i) * kNoteItemSize;
      EXPECT_EQ(Get<std::int32_t>(record, item + kItemX), c.heads[i].x) << "head " << i;
      EXPECT_EQ(Get<std::int16_t>(record, item + kItemWidth), c.heads[i].width) << "head " << i;
      EXPECT_EQ(Get<std::int16_t>(record, item + kItemNoteID), c.heads[i].noteID) << "head " << i;
    }
  }
  EXPECT_EQ(host.lastMetricsUpdate, 1);
}

TEST_F(EngravingMetrics, AnEntryElsewhereOrUnknownIsRefused) {
  const std::int32_t entry = score.EntryNumber(1, 1, 1, 0);
  EXPECT_EQ(Query(1, 2, entry), 0);
  EXPECT_EQ(Query(2, 1, entry), 0);
  EXPECT_EQ(Query(1, 1, 9999), 0);
  EXPECT_EQ(Query(1, 1, 0), 0);
  EXPECT_EQ(HK_GetEntryMetrics(1, 1, entry, nullptr, 0, 0, kVersion), 0);
}

TEST_F(EngravingMetrics, MeasureMetricsCarryTheHostsScaling) {
  host.settings.horizontalScale = 8000;
  host.settings.verticalScale = 12500;
  void* record = block.At(0);
  ASSERT_EQ(HK_GetMeasureMetrics(2, 2, record, 0, kVersion), 1);
  EXPECT_EQ(Get<std::int32_t>(record, simhost::kMetricsHorizontalScaleOffset), 8000);
  EXPECT_EQ(Get<std::int32_t>(record, simhost::kMetricsVerticalScaleOffset), 12500);
  EXPECT_EQ(host.lastMetricsUpdate, 0);
  EXPECT_EQ(HK_GetMeasureMetrics(3, 1, record, 1, kVersion), 0);  // no staff 3
  EXPECT_EQ(HK_GetMeasureMetrics(1, 3, record, 1, kVersion), 0);  // no measure 3
}

}  // namespace
