// Chord symbols and MIDI expressions kept as cell details of the substitute host.
#include "simhost/celldetails.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Two staves and three measures, so staff 3 and measure 4 lie outside the document.
class CellDetails : public ::testing::Test {
 protected:
  void SetUp() override {
    document.AddStaff();
    document.AddStaff();
    document.AddMeasures(3);
  }
  simhost::Document document;
};

// The bytes are copied with memcpy, so an unaligned offset is read without a misaligned access, in
// host byte order.
std::int32_t Int32At(const simhost::RecordBytes& bytes, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Arguments are staff then measure. Each add returns the next inci of that cell: 0, then 1. A cell
// outside the document gives -1. The record at inci 1 is kChordSize bytes long and holds its
// position, 3072, at offset 20. Reading returns the cell's symbols in inci order, and other cells
// are empty.
TEST_F(CellDetails, ChordSymbolsAreTheCellsRecordsInInciOrderWithThePositionAtOffsetTwenty) {
  const simhost::ChordSymbol first{1536, 4, 0, 5, -1, 0, 0};
  const simhost::ChordSymbol second{3072, 3, 1, 10, 6, -1, 1};
  EXPECT_EQ(0, simhost::AddChordSymbol(document, 2, 3, first));
  EXPECT_EQ(1, simhost::AddChordSymbol(document, 2, 3, second));
  EXPECT_EQ(-1, simhost::AddChordSymbol(document, 3, 1, first)) << "no staff 3";
  EXPECT_EQ(-1, simhost::AddChordSymbol(document, 1, 4, first)) << "no measure 4";

  const simhost::RecordBytes* stored = document.Records().Find(simhost::tags::kChord, simhost::TripleKey(2, 3, 1));
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(std::size_t(simhost::kChordSize), stored->size());
  EXPECT_EQ(3072, Int32At(*stored, 20));
  EXPECT_EQ((std::vector<simhost::ChordSymbol>{first, second}), simhost::ChordSymbols(document, 2, 3));
  EXPECT_TRUE(simhost::ChordSymbols(document, 1, 3).empty());
  EXPECT_TRUE(simhost::ChordSymbols(document, 2, 2).empty());

  // A deleted inci leaves a gap that the reading steps over.
  ASSERT_TRUE(document.Records().Delete(simhost::tags::kChord, simhost::TripleKey(2, 3, 0)));
  EXPECT_EQ((std::vector<simhost::ChordSymbol>{second}), simhost::ChordSymbols(document, 2, 3));
}

// Expressions of one cell also take incis 0 and 1, but their position, 512, sits at offset 0.
TEST_F(CellDetails, MidiExpressionsKeepThePositionAtOffsetZero) {
  const simhost::MidiExpression swell{512, 11, 90, 2};
  EXPECT_EQ(0, simhost::AddMidiExpression(document, 1, 1, swell));
  EXPECT_EQ(1, simhost::AddMidiExpression(document, 1, 1, simhost::MidiExpression{0, 7, 100, 0}));
  const simhost::RecordBytes* stored =
      document.Records().Find(simhost::tags::kMidiExpression, simhost::TripleKey(1, 1, 0));
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(std::size_t(simhost::kMidiExpressionSize), stored->size());
  EXPECT_EQ(512, Int32At(*stored, 0));
  ASSERT_EQ(2u, simhost::MidiExpressions(document, 1, 1).size());
  EXPECT_EQ(swell, simhost::MidiExpressions(document, 1, 1)[0]);
}

}  // namespace
