// The engraving metrics of entries and notes, as the substitute host's
// engraving model reports them, scaled by its measure metrics; and the
// answers when the host refuses or lacks the metrics services.
#include <gtest/gtest.h>

#include <cstring>

#include "entrytestsupport.h"
#include "simhost/engravingmodel.h"
#include "tonaroframework/entries/pkentrymetrics.h"

namespace {

class EntryMetrics : public EntriesTest {
 protected:
  void SetUp() override {
    score.Staves(1).Measures(2);
    Music(1, 1, 1, "C4/4 C5-D5/4 E4-F4-G4/4 r/4");
    Music(1, 2, 1, "C4/1");
    // Each case starts as a fresh load of the library, which asks for fresh metrics first.
    PKNoteEntry::_entrymetricsshouldupdate = true;
  }
};

TEST_F(EntryMetrics, StemsAndNoteheadsAtFullSizeAndScaled) {
  struct Scaling {
    std::int32_t horizontal, vertical;
    int quarterStem, chordStem, wholeStem, quarterHead, wholeHead;
  };
  // Stem length: (top - bottom + 1) x 10000 / vertical + 1; heads: width x 10000 / horizontal.
  const Scaling scalings[] = {
      {10000, 10000, 86, 98, 2, 24, 33},
      {8000, 12500, 69, 78, 1, 30, 41},
  };
  LoadedEntries layer(1, 1, 2);
  for (const Scaling& s : scalings) {
    SCOPED_TRACE(testing::Message() << "scaling " << s.horizontal << "/" << s.vertical);
    host.settings.horizontalScale = s.horizontal;
    host.settings.verticalScale = s.vertical;
    EXPECT_TRUE(layer[0]->CalcStemUp());
    EXPECT_FALSE(layer[1]->CalcStemUp());
    EXPECT_TRUE(layer[2]->CalcStemUp());
    EXPECT_EQ(layer[0]->CalcStemLength(), s.quarterStem);
    EXPECT_EQ(layer[1]->CalcStemLength(), s.chordStem);
    EXPECT_EQ(layer[4]->CalcStemLength(), s.wholeStem);
    EXPECT_EQ(layer[2]->CalcWidestNoteheadWidth(), s.quarterHead);
    EXPECT_EQ(layer[4]->CalcWidestNoteheadWidth(), s.wholeHead);
    EXPECT_EQ(NoteAt(layer[1], 1)->CalcNoteheadWidth(), s.quarterHead);
    EXPECT_EQ(NoteAt(layer[4], 0)->CalcNoteheadWidth(), s.wholeHead);
  }
}

TEST_F(EntryMetrics, HeadsAcrossTheStemOfSeconds) {
  LoadedEntries layer(1, 1, 1);
  // C5-D5 with the stem down: D5 right of it, C5 moved across to the left.
  EXPECT_FALSE(NoteAt(layer[1], 0)->CalcRightsidePlacement());
  EXPECT_TRUE(NoteAt(layer[1], 1)->CalcRightsidePlacement());
  // E4-F4-G4 with the stem up: E4 and G4 left of it, F4 across on the right.
  EXPECT_FALSE(NoteAt(layer[2], 0)->CalcRightsidePlacement());
  EXPECT_TRUE(NoteAt(layer[2], 1)->CalcRightsidePlacement());
  EXPECT_FALSE(NoteAt(layer[2], 2)->CalcRightsidePlacement());
  // A note whose ID the host's items do not carry is not found.
  NoteAt(layer[2], 1)->GetNoteRecord()->noteID = 9;
  EXPECT_FALSE(NoteAt(layer[2], 1)->CalcRightsidePlacement());
  EXPECT_EQ(NoteAt(layer[2], 1)->CalcNoteheadWidth(), -1);
}

TEST_F(EntryMetrics, RestsAnswerNeutrallyWithoutAskingTheHost) {
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* rest = layer[3];
  ASSERT_TRUE(rest->IsRest());
  EXPECT_FALSE(rest->CalcStemUp());
  EXPECT_EQ(rest->CalcStemLength(), -1);
  EXPECT_EQ(rest->CalcWidestNoteheadWidth(), -1);
  EXPECT_EQ(host.CallCount("HK_GetEntryMetrics") + host.CallCount("HK_GetMeasureMetrics"), 0u);
}

TEST_F(EntryMetrics, ADivisorOfZeroAnswersMinusOne) {
  LoadedEntries layer(1, 1, 1);
  host.settings.verticalScale = 0;
  EXPECT_EQ(layer[0]->CalcStemLength(), -1);
  EXPECT_EQ(layer[0]->CalcWidestNoteheadWidth(), 24);
  host.settings.horizontalScale = 0;
  EXPECT_EQ(layer[0]->CalcWidestNoteheadWidth(), -1);
  EXPECT_EQ(NoteAt(layer[0], 0)->CalcNoteheadWidth(), -1);
  EXPECT_TRUE(layer[0]->CalcStemUp());  // needs no divisor
}

// What each operation answers when a metrics service is withheld.
struct Withheld {
  const char* service;
  bool stemUp;
  int stemLength, widest, head;
  bool rightside;
};

class EntryMetricsWithheld : public EntryMetrics, public ::testing::WithParamInterface<Withheld> {};

TEST_P(EntryMetricsWithheld, OperationsGiveTheirFailureAnswers) {
  const Withheld& w = GetParam();
  host.Withhold(w.service);
  LoadedEntries layer(1, 1, 1);
  EXPECT_EQ(layer[0]->CalcStemUp(), w.stemUp);
  EXPECT_EQ(layer[0]->CalcStemLength(), w.stemLength);
  EXPECT_EQ(layer[0]->CalcWidestNoteheadWidth(), w.widest);
  EXPECT_EQ(NoteAt(layer[0], 0)->CalcNoteheadWidth(), w.head);
  EXPECT_EQ(NoteAt(layer[1], 1)->CalcRightsidePlacement(), w.rightside);
}

const Withheld kWithheld[] = {
    {"HK_GetEntryMetrics", false, -1, -1, -1, false},
    {"HK_GetMeasureMetrics", true, -1, -1, -1, true},
};
INSTANTIATE_TEST_SUITE_P(Table, EntryMetricsWithheld, ::testing::ValuesIn(kWithheld),
                         [](const ::testing::TestParamInfo<Withheld>& param) { return param.param.service + 3; });

TEST_F(EntryMetrics, TheHostIsAskedToUpdateUntilAQuerySucceeds) {
  LoadedEntries layer(1, 1, 1);
  FailNext("HK_GetMeasureMetrics");
  EXPECT_EQ(layer[0]->CalcStemLength(), -1);
  EXPECT_EQ(host.lastMetricsUpdate, 1);
  EXPECT_TRUE(PKNoteEntry::_entrymetricsshouldupdate);  // a failed query changes nothing
  EXPECT_TRUE(layer[0]->CalcStemUp());
  EXPECT_EQ(host.lastMetricsUpdate, 1);
  EXPECT_FALSE(PKNoteEntry::_entrymetricsshouldupdate);
  EXPECT_EQ(layer[0]->CalcStemLength(), 86);
  EXPECT_EQ(host.lastMetricsUpdate, 0);
}

// A host whose metrics report two heads of width 0 (or none at all).
std::int16_t gReportedItems = 2;
std::int32_t TONARO_CALL ZeroWidthMetrics(std::int32_t, std::int32_t, std::int32_t, void* record, std::int32_t,
                                          std::int32_t, std::uint32_t) {
  std::memcpy(static_cast<std::uint8_t*>(record) + simhost::entrymetrics::kNoteItemCount, &gReportedItems, 2);
  return 1;
}

TEST_F(EntryMetrics, HeadsReportedWithoutWidthCountAsStandard) {
  host.StandIn("HK_GetEntryMetrics", reinterpret_cast<platform::ProcAddress>(&ZeroWidthMetrics));
  host.settings.horizontalScale = 8000;
  LoadedEntries layer(1, 1, 1);
  EXPECT_EQ(layer[2]->CalcWidestNoteheadWidth(), 30);  // 24, scaled
  gReportedItems = 0;
  EXPECT_EQ(layer[2]->CalcWidestNoteheadWidth(), 24);  // no item: 24 as it is
}

}  // namespace
