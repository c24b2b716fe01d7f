// Staff groups and measure numbers of MusicXML scores held by the substitute
// host: the framework's groups hold exactly the staves each <part-group>
// spans, the framework's measure number regions display the file's numbers,
// and the export writes the numbers back unchanged.
#include "musicxml/host/mxhostnumbering.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "simhost/host.h"
#include "simhost/numbering.h"
#include "tests/musicxml/corpus.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkgroup.h"
#include "tonaroframework/further/pkmeasurenumberregion.h"

namespace {

using musicxml::MxHostBinding;
using musicxml::MxHostNumbering;
using musicxml::MxScore;
using testsupport::BaseName;
using testsupport::CorpusFiles;

TEST(MxHostNumbering, MeasureNumbersSplitIntoPrefixDigitsAndSuffix) {
  struct Case {
    const char *text;
    bool parsed;
    const char *prefix;
    std::int32_t value;
    const char *suffix;
  };
  // A number splits into a prefix, decimal digits and a suffix. Rejected: an empty text, text with
  // no digits, "40000", a leading zero ("07", though "0" alone is accepted), and an overlong
  // prefix.
  const Case cases[] = {
      {"0", true, "", 0, ""},       {"12", true, "", 12, ""},
      {"X1", true, "X", 1, ""},     {"12a", true, "", 12, "a"},
      {"m.7b", true, "m.", 7, "b"}, {"", false, "", 0, ""},
      {"coda", false, "", 0, ""},   {"40000", false, "", 0, ""},
      {"07", false, "", 0, ""},     {"123456789012345678901234x5", false, "", 0, ""},
  };
  for (const Case &c : cases) {
    MxHostNumbering::MeasureNumber number;
    ASSERT_EQ(c.parsed, MxHostNumbering::ParseMeasureNumber(c.text, &number)) << c.text;
    // For a rejected number, the fields are not checked.
    if (!c.parsed) continue;
    EXPECT_EQ(c.prefix, number.prefix) << c.text;
    EXPECT_EQ(c.value, number.value) << c.text;
    EXPECT_EQ(c.suffix, number.suffix) << c.text;
  }
}

// A corpus piece imported into a host of its own.
struct Piece {
  simhost::Host host;
  MxScore score;
  MxHostBinding binding;
};

// Answers the piece read and imported; null when either refuses it (the tool's tests cover those).
std::unique_ptr<Piece> Import(const std::string &path) {
  // The piece is built in one allocation, so its host, score and binding live together and are
  // freed together.
  auto piece = std::make_unique<Piece>();
  if (!musicxml::MxReader::ReadFile(path, &piece->score)) return nullptr;
  if (!musicxml::MxHostImport::Import(piece->score, 4, &piece->host.document, &piece->binding)) return nullptr;
  return piece;
}

TEST(MxHostNumbering, GroupsHoldExactlyTheStavesTheirPartGroupsSpanOnEveryCorpusPiece) {
  std::size_t piecesWithGroups = 0;
  // Pieces that the reader or the import refuses are skipped.
  for (const std::string &path : CorpusFiles()) {
    std::unique_ptr<Piece> piece = Import(path);
    if (!piece) continue;
    MxScore &score = piece->score;
    const MxHostBinding &binding = piece->binding;
    simhost::Host &host = piece->host;
    // Pieces with no part groups are skipped and not counted.
    const std::vector<MxHostNumbering::PartGroup> expected = MxHostNumbering::PartGroups(score);
    if (expected.empty()) continue;
    ++piecesWithGroups;
    PKGroup group;
    // The framework's groups are walked in order, side by side with the file's part groups, so
    // both the count and the order must match.
    bool loaded = group.LoadFirst();
    for (const MxHostNumbering::PartGroup &partGroup : expected) {
      ASSERT_TRUE(loaded) << BaseName(path) << ": a group is missing";
      std::set<std::int16_t> spanned;
      for (std::int32_t p = partGroup.firstPart; p <= partGroup.lastPart; ++p)
        for (std::int32_t s = 1; s <= score.parts[std::size_t(p)].staves; ++s) spanned.insert(binding.HostStaff(p, s));
      for (std::int16_t staff : host.document.ScoreOrder())
        EXPECT_EQ(spanned.count(staff) != 0, group.ContainsStaff(staff)) << BaseName(path) << " staff " << staff;
      EXPECT_EQ(int(spanned.size()), group.CalcStaffSpan()) << BaseName(path);
      std::unique_ptr<PKString> name(group.CreateFullNameString());
      EXPECT_EQ(partGroup.name, name->GetCString()) << BaseName(path);
      loaded = group.LoadNext();
    }
    EXPECT_FALSE(loaded) << BaseName(path) << ": more groups than the file has";
  }
  // At least two pieces must have groups, so the test cannot pass without checking anything.
  EXPECT_GE(piecesWithGroups, 2u);
}

TEST(MxHostNumbering, RegionsDisplayTheFilesMeasureNumbersAndTheExportWritesThemBack) {
  std::size_t piecesWithPickups = 0;
  for (const std::string &path : CorpusFiles()) {
    std::unique_ptr<Piece> piece = Import(path);
    if (!piece) continue;
    MxScore &score = piece->score;
    const MxHostBinding &binding = piece->binding;
    simhost::Host &host = piece->host;
    // Keeps each part's number attributes as read, before the export rewrites them.
    std::vector<std::vector<std::string>> numbers;
    for (const musicxml::MxPart &part : score.parts) {
      numbers.emplace_back();
      for (const musicxml::MxMeasure &measure : part.measures)
        numbers.back().push_back(measure.source.attribute("number").value());
    }
    // A first measure numbered "0" marks a pickup; at least three pieces need one.
    if (!numbers.empty() && !numbers[0].empty() && numbers[0][0] == "0") ++piecesWithPickups;

    PKMeasureNumberRegions regions;
    regions.LoadAll();
    for (std::size_t m = 0; m < numbers[0].size(); ++m) {
      MxHostNumbering::MeasureNumber parsed;
      // Numbers that don't parse, such as "coda", are not checked for display, but the export must
      // still write them back below.
      if (!MxHostNumbering::ParseMeasureNumber(numbers[0][m], &parsed)) continue;
      PKString digits;
      // Host measures count from 1. The answer is the index of the region that covers the measure,
      // or negative when none does.
      const int index = regions.CalcMeasureNumber(int(m + 1), &digits);
      ASSERT_GE(index, 0) << BaseName(path) << " measure " << m + 1;
      std::unique_ptr<PKString> shown(regions.GetItemAt(index)->CreateDisplayedString(short(m + 1)));
      ASSERT_NE(nullptr, shown);
      EXPECT_EQ(numbers[0][m], shown->GetCString()) << BaseName(path) << " measure " << m + 1;
    }

    ASSERT_TRUE(musicxml::MxHostExport::Export(host.document, binding, &score)) << BaseName(path);
    for (std::size_t p = 0; p < score.parts.size(); ++p)
      for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
        EXPECT_EQ(numbers[p][m], score.parts[p].measures[m].source.attribute("number").value())
            << BaseName(path) << " part " << p << " measure " << m + 1;
  }
  // Pickup pieces must turn up, so the numbering of pickups is exercised.
  EXPECT_GE(piecesWithPickups, 3u);
}

TEST(MxHostNumbering, TheExportWritesTheNumbersTheHostsRegionsGive) {
  const char *text = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list>
    <part-group type="start" number="1"><group-name>Winds</group-name><group-symbol>bracket</group-symbol></part-group>
    <score-part id="P1"><part-name>Flute</part-name></score-part>
    <score-part id="P2"><part-name>Oboe</part-name></score-part>
    <part-group type="stop" number="1"/>
  </part-list>
  <part id="P1">
    <measure number="0" implicit="yes"><attributes><divisions>1</divisions></attributes>
      <note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
    <measure number="1"><note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
    <measure number="X1" implicit="yes"><note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
    <measure number="2"><note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
  </part>
  <part id="P2">
    <measure number="0" implicit="yes"><attributes><divisions>1</divisions></attributes>
      <note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
    <measure number="1"><note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
    <measure number="X1" implicit="yes"><note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
    <measure number="2"><note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note></measure>
  </part>
</score-partwise>)";
  simhost::Host host;
  MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadMemory(text, "numbers.musicxml", &score));
  MxHostBinding binding;
  ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &host.document, &binding));
  const std::vector<simhost::MeasureNumbering> regions = simhost::MeasureNumberings(host.document);
  // Numbers 0, 1, X1, 2 fall into three regions. The first covers host measures 1–2 starting at 0,
  // the second gives measure 3 the prefix "X", and the third starts at host measure 4 with number
  // 2.
  ASSERT_EQ(3u, regions.size());
  EXPECT_EQ(0, regions[0].startNumber);
  EXPECT_EQ(2, regions[0].endMeasure);
  EXPECT_EQ("X", regions[1].prefix);
  EXPECT_EQ(4, regions[2].startMeasure);
  EXPECT_EQ(2, regions[2].startNumber);
  const std::vector<simhost::StaffGroup> groups = simhost::StaffGroups(host.document);
  ASSERT_EQ(1u, groups.size());
  // One group spans staves 1–2, the Flute's and the Oboe's.
  EXPECT_EQ(1, groups[0].startStaff);
  EXPECT_EQ(2, groups[0].endStaff);
  EXPECT_EQ("Winds", groups[0].fullName);

  // Renumbering in the host (the pickup region starts at 10 now) shows in the
  // export.
  PKMeasureNumberRegion first;
  // Region 1 is the pickup region, the one starting at 0.
  ASSERT_TRUE(first.Load(1));
  first.SetStartNumber(10);
  ASSERT_TRUE(first.Save());
  ASSERT_TRUE(musicxml::MxHostExport::Export(host.document, binding, &score));
  // Only the first region's two measures are renumbered, to 10 and 11; "X1" and "2" belong to
  // other regions and stay as they were.
  const char *expected[] = {"10", "11", "X1", "2"};
  for (const musicxml::MxPart &part : score.parts)
    for (std::size_t m = 0; m < 4; ++m) EXPECT_STREQ(expected[m], part.measures[m].source.attribute("number").value());
}

}  // namespace
