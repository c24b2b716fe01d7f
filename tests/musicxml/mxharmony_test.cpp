// Chord symbols: <harmony> elements become chord-symbol cell details of the
// substitute host and come back out of it exactly as they were read.
#include "musicxml/host/mxharmony.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/celldetails.h"
#include "tests/musicxml/corpus.h"
#include "tests/musicxml/harmonytext.h"
#include "tests/musicxml/scoretext.h"

namespace {

using musicxml::MxHarmonies;
using musicxml::MxHostBinding;
using musicxml::MxReader;
using musicxml::MxScore;
using simhost::ChordSymbol;
using testsupport::Harmony;
using testsupport::Note;

// A score read and imported into a fresh document.
struct Imported {
  // Filled by the read and written again by Exported, so after an export it holds what came out of
  // the document.
  MxScore score;
  simhost::Document document;
  MxHostBinding binding;

  // EXPECT rather than ASSERT: a failed read is reported and the import still runs, so the test
  // fails at once instead of stopping here.
  explicit Imported(const std::string& text) {
    const musicxml::MxResult read = MxReader::ReadMemory(text, "harmony.musicxml", &score);
    EXPECT_TRUE(read) << read.Message();
    const musicxml::MxResult imported = musicxml::MxHostImport::Import(score, 4, &document, &binding);
    EXPECT_TRUE(imported) << imported.Message();
  }

  // Answers the score's text after export.
  std::string Exported() {
    // Exports into the same score that was read, so the text shows any change made to the document
    // since import, such as a deleted chord symbol.
    EXPECT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
    std::string text;
    EXPECT_TRUE(musicxml::MxWriter::WriteText(score, &text));
    return text;
  }
};

// Builds the expected record with the kind turned into its code by KindCode. In the expected
// values below, roots and basses count steps from C as 0 (F 3, G 4, B 6), -1 stands where no bass
// is given, and the last field follows the harmonies' order in the measure text.
ChordSymbol Chord(std::int32_t position, std::int16_t root, std::int16_t alter, const char* kind, std::int16_t bass,
                  std::int16_t bassAlter, std::int16_t source) {
  return ChordSymbol{position, root, alter, MxHarmonies::KindCode(kind), bass, bassAlter, source};
}

TEST(MxHarmony, EachHarmonyBecomesAChordSymbolOfItsCell) {
  const std::string first = Harmony("C", "major") + Note("C4", 8, "half", 1, "", 1) +
                            Harmony("F#", "half-diminished", "Bb", 0, 2) + Harmony("G", "dominant", "", 2, 1) +
                            Note("E4", 8, "half", 1, "", 1) + "<backup><duration>16</duration></backup>" +
                            Note("C3", 16, "whole", 5, "", 2);
  const std::string second = Note("D4", 16, "whole", 1, "", 1) + "<backup><duration>16</duration></backup>" +
                             Note("D3", 16, "whole", 5, "", 2);
  // Two staves. The F# harmony names staff 2 and the G harmony names staff 1, while the C harmony
  // names none and is expected on staff 1.
  Imported piece(testsupport::ScoreWith(first, second, 2));

  // Staff 1: C at 0; G two divisions (an eighth) after the half note. Staff 2:
  // F# over Bb at the half.
  EXPECT_EQ(
      (std::vector<ChordSymbol>{Chord(0, 0, 0, "major", -1, 0, 0), Chord(2048 + 512, 4, 0, "dominant", -1, 0, 2)}),
      simhost::ChordSymbols(piece.document, 1, 1));
  EXPECT_EQ((std::vector<ChordSymbol>{Chord(2048, 3, 1, "half-diminished", 6, -1, 1)}),
            simhost::ChordSymbols(piece.document, 2, 1));
  // Measure 2 holds only notes, so neither staff gets a chord symbol there.
  EXPECT_TRUE(simhost::ChordSymbols(piece.document, 1, 2).empty());
  EXPECT_TRUE(simhost::ChordSymbols(piece.document, 2, 2).empty());
}

TEST(MxHarmony, KindCodesGoBothWays) {
  // Each known kind gets a positive code and its name comes back unchanged. 0 marks an unknown
  // kind, and neither 0 nor an unused code gives a name.
  for (const char* kind : {"major", "minor-seventh", "Tristan", "none", "power"}) {
    const std::int16_t code = MxHarmonies::KindCode(kind);
    EXPECT_GT(code, 0) << kind;
    EXPECT_STREQ(kind, MxHarmonies::KindName(code));
  }
  EXPECT_EQ(0, MxHarmonies::KindCode("no such kind"));
  EXPECT_EQ(nullptr, MxHarmonies::KindName(0));
  EXPECT_EQ(nullptr, MxHarmonies::KindName(999));
}

// A real piece given chord symbols: every one reaches the host on its staff
// and measure, and the piece comes back out with exactly the same harmonies.
TEST(MxHarmony, RealPieceKeepsItsChordSymbolsExactly) {
  const std::string path = testsupport::CorpusDir() + "/real/lieder_Schubert_An-die-Musik_D547_lc6180725.musicxml";
  std::vector<testsupport::InsertedHarmony> inserted;
  const std::string text = testsupport::WithChordSymbols(testsupport::ReadWholeFile(path), 2, &inserted);
  ASSERT_FALSE(text.empty()) << path;
  ASSERT_GT(inserted.size(), 10u);
  Imported piece(text);

  std::size_t found = 0;
  // The total over every staff and measure must equal the inserted count, so no harmony is
  // duplicated or lands where none was put. The loop below checks that each one lands on its own
  // staff and measure.
  for (std::int16_t staff = 1; staff <= piece.document.StaffCount(); ++staff)
    for (std::int16_t measure = 1; measure <= piece.document.MeasureCount(); ++measure)
      found += simhost::ChordSymbols(piece.document, staff, measure).size();
  EXPECT_EQ(inserted.size(), found);
  for (const auto& harmony : inserted)
    EXPECT_EQ(1u,
              simhost::ChordSymbols(piece.document, std::int16_t(harmony.staff), std::int16_t(harmony.measure)).size())
        << "measure " << harmony.measure << " staff " << harmony.staff;

  // HarmonyTexts prints raw text, so the comparison is of exact elements and their document order,
  // not of indentation.
  const std::vector<std::string> before = testsupport::HarmonyTexts(text);
  ASSERT_EQ(inserted.size(), before.size());
  EXPECT_EQ(before, testsupport::HarmonyTexts(piece.Exported()));
}

TEST(MxHarmony, ChordSymbolRemovedFromTheHostLeavesItsHarmonyOut) {
  const std::string first = Harmony("C", "major") + Harmony("A", "minor", "", 8) + Note("C4", 16, "whole");
  Imported piece(testsupport::ScoreWith(first, Harmony("D", "minor") + Note("D4", 16, "whole")));
  ASSERT_EQ(2u, simhost::ChordSymbols(piece.document, 1, 1).size());
  // Deletes the chord record keyed (1, 1, 0); the result below shows this was the C major symbol
  // at the start of measure 1. The delete must succeed for the export check to mean anything.
  ASSERT_TRUE(piece.document.Records().Delete(simhost::tags::kChord, simhost::TripleKey(1, 1, 0)));

  // Export takes the chord symbols from the document, so only the A minor and D minor harmonies
  // come back, in that order.
  const std::vector<std::string> after = testsupport::HarmonyTexts(piece.Exported());
  ASSERT_EQ(2u, after.size());
  EXPECT_NE(std::string::npos, after[0].find("<root-step>A</root-step>"));
  EXPECT_NE(std::string::npos, after[1].find("<root-step>D</root-step>"));
}

}  // namespace
