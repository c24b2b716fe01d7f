// Every corpus file goes into the substitute host's document and comes back
// out of it unchanged: what the host holds (pitches, values, ties, grace
// notes, tuplets, layers, direction texts, credits, part names) comes from the
// host, the rest from the score.
#include <gtest/gtest.h>

#include <map>

#include "musicxml/score/mxeventlist.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/hostmeaning.h"
#include "simhost/texts.h"
#include "tests/musicxml/corpus.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxHostBinding;
using musicxml::MxHostExport;
using musicxml::MxHostImport;
using musicxml::MxReader;
using musicxml::MxResult;
using musicxml::MxScore;

// Answers how many nodes of the score an XPath query selects.
std::size_t CountOf(const MxScore& score, const char* query) { return score.Document().select_nodes(query).size(); }

// Expects the host to hold every direction text (words, each dynamic mark,
// rehearsal marks), every credit and every part name of the score.
void ExpectTextsHeld(const MxScore& score, const simhost::Document& document) {
  const char* directionTexts =
      "/score-partwise/part/measure/direction/direction-type/words | "
      "/score-partwise/part/measure/direction/direction-type/rehearsal | "
      "/score-partwise/part/measure/direction/direction-type/dynamics/*";
  EXPECT_EQ(CountOf(score, directionTexts), document.Records().Count(simhost::tags::kExpression));
  EXPECT_EQ(CountOf(score, "/score-partwise/credit/credit-words"), document.Records().Count(simhost::tags::kPageText));
  const simhost::Texts texts(document.Records());
  std::size_t named = 0;
  std::string name;
  for (std::int16_t staff : document.ScoreOrder()) named += texts.StaffFullName(staff, &name) ? 1 : 0;
  EXPECT_EQ(CountOf(score, "/score-partwise/part-list/score-part/part-name"), named);
}

// Files the host cannot hold, with the reason the import gives.
const std::map<std::string, std::string> kRefused = {};

TEST(MxHostRoundTrip, EveryCorpusFileComesBackFromTheHostUnchanged) {
  const std::vector<std::string> files = testsupport::CorpusFiles();
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    MxScore score;
    const MxResult read = MxReader::ReadFile(file, &score);
    ASSERT_TRUE(read) << read.Message();
    const std::vector<std::string> before = MxEventList::Of(score);
    simhost::Document document;
    MxHostBinding binding;
    const MxResult imported = MxHostImport::Import(score, 4, &document, &binding);
    const auto refused = kRefused.find(testsupport::BaseName(file));
    if (refused != kRefused.end()) {
      EXPECT_FALSE(imported);
      EXPECT_NE(std::string::npos, imported.Message().find(refused->second)) << imported.Message();
      continue;
    }
    ASSERT_TRUE(imported) << imported.Message();
    ExpectTextsHeld(score, document);
    const MxResult exported = MxHostExport::Export(document, binding, &score);
    ASSERT_TRUE(exported) << exported.Message();
    EXPECT_EQ("", MxEventList::Compare(before, MxEventList::Of(score)));
    std::string text;
    ASSERT_TRUE(musicxml::MxWriter::WriteText(score, &text));
    MxScore again;
    ASSERT_TRUE(MxReader::ReadMemory(text, "again.musicxml", &again));
    EXPECT_EQ("", MxEventList::Compare(before, MxEventList::Of(again)));
  }
}

}  // namespace
