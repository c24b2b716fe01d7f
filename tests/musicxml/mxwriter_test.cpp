// Writing scores: atomic files, compressed output, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "musicxml/score/mxeventlist.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "musicxml/writing/mxxmltext.h"
#include "tests/musicxml/corpus.h"
#include "tests/musicxml/scoretext.h"
#include "tests/support/tempfolder.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxReader;
using musicxml::MxResult;
using musicxml::MxScore;
using musicxml::MxStatus;
using musicxml::MxWriter;
using testsupport::Note;

MxScore ReadText(const std::string& text) {
  MxScore score;
  const MxResult result = MxReader::ReadMemory(text, "input.musicxml", &score);
  EXPECT_TRUE(result) << result.Message();
  return score;
}

// Writing into a folder that does not exist must fail with a write error that names the target
// path and carries the system's own error text. The temporary folder must stay empty afterwards,
// so no partial or temporary file is left behind.
TEST(MxWriter, FailsIntoAMissingFolderWithoutWritingAnything) {
  const MxScore score = ReadText(testsupport::ScoreWith(Note("C4", 16, "whole")));
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string path = folder + "/missing/out.musicxml";
  const MxResult result = MxWriter::WriteFile(score, path);
  EXPECT_EQ(MxStatus::kWriteError, result.status);
  EXPECT_EQ(path, result.file);
  EXPECT_NE(std::string::npos, result.Message().find("No such file or directory")) << result.Message();
  EXPECT_TRUE(testsupport::FolderEntries(folder).empty());
}

TEST(MxWriter, ReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
  const MxScore score = ReadText(testsupport::ScoreWith(Note("C4", 16, "whole")));
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string path = folder + "/out.musicxml";
  // Seeds an older and longer file at the target. A write that only overwrote in place without
  // truncating would leave trailing old bytes, and the read-back below would then fail.
  std::ofstream(path) << "old content that is much longer than nothing";
  ASSERT_TRUE(MxWriter::WriteFile(score, path));
  // Only the target name may remain: any temporary file used to replace the old content must be
  // gone after a successful write.
  EXPECT_EQ(std::vector<std::string>{"out.musicxml"}, testsupport::FolderEntries(folder));
  MxScore again;
  ASSERT_TRUE(MxReader::ReadFile(path, &again));
  // Compare answers an empty string when the two event lists agree, so any non-empty result shows
  // what the round trip changed.
  EXPECT_EQ("", MxEventList::Compare(MxEventList::Of(score), MxEventList::Of(again)));
}

TEST(MxWriter, WritesCompressedScoresThatReadBackTheSame) {
  MxScore score;
  ASSERT_TRUE(MxReader::ReadFile(testsupport::CorpusDir() + "/edge/42a-MultiVoice-TwoVoicesOnStaff-Lyrics.xml", &score));
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  // The .mxl name asks for compressed output, and the corpus score has two voices and lyrics, so
  // the round trip carries more than single notes.
  const std::string path = folder + "/song.mxl";
  ASSERT_TRUE(MxWriter::WriteFile(score, path));
  const std::string bytes = testsupport::ReadWholeFile(path);
  // Keeps the fixed-offset comparisons below within the bytes read.
  ASSERT_GT(bytes.size(), 60u);
  // A ZIP archive begins with the bytes "PK". Its first local header is thirty bytes long, so the
  // first entry's name starts at offset 30.
  EXPECT_EQ(0, bytes.compare(0, 2, "PK"));
  // The mimetype comes first and stored, as readers of the format look for it.
  EXPECT_EQ(0, bytes.compare(30, 8, "mimetype"));
  // The media type is found as plain bytes because the mimetype entry is stored without
  // compression.
  EXPECT_NE(std::string::npos, bytes.find("application/vnd.recordare.musicxml"));
  MxScore again;
  const MxResult result = MxReader::ReadFile(path, &again);
  ASSERT_TRUE(result) << result.Message();
  EXPECT_EQ("", MxEventList::Compare(MxEventList::Of(score), MxEventList::Of(again)));
}

TEST(MxWriter, WritesOneDivisionsValueForAPartWhoseDivisionsChange) {
  MxScore score;
  // The input changes its divisions part-way, so the reader records at least two values. The
  // writer must settle on one value for the whole part and still keep every event's timing, which
  // the Compare below checks.
  ASSERT_TRUE(MxReader::ReadFile(testsupport::CorpusDir() + "/edge/03c-Rhythm-DivisionChange.xml", &score));
  ASSERT_GE(score.parts[0].divisionsUsed.size(), 2u);
  std::string text;
  ASSERT_TRUE(MxWriter::WriteText(score, &text));
  MxScore again;
  ASSERT_TRUE(MxReader::ReadMemory(text, "out.musicxml", &again));
  const auto& used = again.parts[0].divisionsUsed;
  // Every divisions value read back must equal the first, so a part written with one divisions
  // value passes.
  for (std::int32_t divisions : used) EXPECT_EQ(used.front(), divisions);
  EXPECT_EQ("", MxEventList::Compare(MxEventList::Of(score), MxEventList::Of(again)));
}

TEST(MxWriter, WritesVersionFourAndTheVoiceNumbersRead) {
  // Staff 2 uses voice 2 in the input, and keeps it: readers choose stem directions by voice number.
  const std::string measure = Note("C5", 16, "whole", 1, "", 1) + "<backup><duration>16</duration></backup>" +
                              Note("C3", 16, "whole", 2, "", 2);
  // Voice 1 stands on staff 1 and voice 2 on staff 2 of a two-staff part.
  const MxScore score = ReadText(testsupport::ScoreWith(measure, std::string(), 2));
  std::string text;
  ASSERT_TRUE(MxWriter::WriteText(score, &text));
  // The version appears both in the root attribute and in the partwise identifier text.
  EXPECT_NE(std::string::npos, text.find("<score-partwise version=\"4.0\">"));
  EXPECT_NE(std::string::npos, text.find("MusicXML 4.0 Partwise"));
  EXPECT_NE(std::string::npos, text.find("<voice>2</voice>"));
  // Rules out renumbering the lower staff's voice to 5; the number read, 2, must be written.
  EXPECT_EQ(std::string::npos, text.find("<voice>5</voice>"));
}

// A score of two parts whose second cannot be written: its note lasts a
// fraction of a quarter so fine that the measure is too long to write in it.
MxScore ScoreWhoseSecondPartCannotBeWritten() {
  // Both parts are built from the same measure text, so only the edit below makes the second part
  // differ from the first.
  const std::string part = "<measure number=\"1\">" + Note("C4", 4, "whole") + "</measure>";
  MxScore score = ReadText(
      "<?xml version=\"1.0\"?><score-partwise><part-list>"
      "<score-part id=\"P1\"><part-name>A</part-name></score-part>"
      "<score-part id=\"P2\"><part-name>B</part-name></score-part></part-list>"
      "<part id=\"P1\">" + part + "</part><part id=\"P2\">" + part + "</part></score-partwise>");
  // A note of 4 over the largest 32-bit integer of a quarter cannot be put in whole divisions, so
  // only the second part is refused, and the refusal comes after the first part has been handled.
  score.parts[1].measures[0].events[0].duration = musicxml::MxFraction(4, 2147483647);
  return score;
}

// A failure met in the second part must leave nothing: no file in the folder, the caller's text
// unchanged, and Check refusing the same score.
TEST(MxWriter, AScoreThatFailsHalfWayLeavesNoFileAndNoText) {
  const MxScore score = ScoreWhoseSecondPartCannotBeWritten();
  const testsupport::TempFolder temporary;
  const std::string path = temporary.Path() + "/out.musicxml";
  const MxResult result = MxWriter::WriteFile(score, path);
  EXPECT_EQ(MxStatus::kWriteError, result.status);
  EXPECT_NE(std::string::npos, result.Message().find("whole divisions")) << result.Message();
  EXPECT_TRUE(testsupport::FolderEntries(temporary.Path()).empty());
  // Seeded with a sentinel so the test can see that a failed WriteText leaves its output as it
  // was.
  std::string text = "kept";
  EXPECT_FALSE(MxWriter::WriteText(score, &text));
  EXPECT_EQ("kept", text);
  EXPECT_FALSE(MxWriter::Check(score));
}

// What pugixml prints for an element `name` with one attribute and text, at a depth.
std::string PrintedByPugixml(const std::string& value, std::int32_t depth, bool withText) {
  // Builds a throwaway document with one element "e" whose attribute "a", and optionally its text,
  // hold the value; pugixml's own printing of it is the reference output.
  pugi::xml_document document;
  pugi::xml_node element = document.append_child("e");
  element.append_attribute("a") = value.c_str();
  if (withText) element.text().set(value.c_str());
  std::ostringstream printed;
  element.print(printed, "  ", pugi::format_default, pugi::encoding_utf8, unsigned(depth));
  return printed.str();
}

TEST(MxXmlText, EscapesAndIndentsEveryCharacterAsPugixmlPrintsIt) {
  for (std::int32_t depth : {0, 1, 4, 40}) {
    // Byte 0 is left out because passing the value through c_str would end the string at it.
    for (int c = 1; c < 256; ++c) {
      const std::string value = std::string("x") + char(c) + "y";
      pugi::xml_document holder;
      pugi::xml_node attributes = holder.append_child("e");
      attributes.append_attribute("a") = value.c_str();
      musicxml::MxXmlText text;
      // Text takes its attributes from a pugixml node, while Empty takes one extra attribute
      // directly; both must escape the attribute the same way pugixml does.
      text.Text("e", depth, value.c_str(), attributes);
      // A default pugi::xml_node is an empty handle, so the empty element's only attribute comes
      // from the MxExtraAttribute.
      text.Empty("e", depth, pugi::xml_node(), musicxml::MxExtraAttribute{"a", value.c_str()});
      const std::string expected = PrintedByPugixml(value, depth, true) + PrintedByPugixml(value, depth, false);
      EXPECT_EQ(expected, std::string(text.Data(), text.Size())) << "character " << c << " at depth " << depth;
    }
  }
}

TEST(MxXmlText, OpensClosesAndCopiesAsPugixmlPrintsTheSameTree) {
  pugi::xml_document source;
  // The source mixes text with element children and holds empty elements, so Copy has to reproduce
  // mixed content and self-closing tags.
  ASSERT_TRUE(source.load_string("<n k=\"v\"><m>t<b/>u</m><q/></n>"));
  musicxml::MxXmlText text;
  text.Open("n", 1, source.first_child());
  for (pugi::xml_node child : source.first_child().children()) text.Copy(child, 2);
  // A negative value beyond 32 bits checks that Number prints as pugixml prints a long long.
  text.Number("z", 2, -1234567890123);
  text.Close("n", 1);
  pugi::xml_document expected;
  pugi::xml_node copy = expected.append_copy(source.first_child());
  copy.append_child("z").text().set(-1234567890123LL);
  std::ostringstream printed;
  // Printing at depth 1 matches Open and Close at depth 1 with the copied children and the number
  // at depth 2.
  copy.print(printed, "  ", pugi::format_default, pugi::encoding_utf8, 1);
  EXPECT_EQ(printed.str(), std::string(text.Data(), text.Size()));
}

// An MxXmlTag fixes a name and depth once; text written through tags must match pugixml's
// printing, including escaping of "<", "&" and ">" in the text.
TEST(MxXmlText, TagsMadeOncePrintAsPugixmlPrintsTheirElements) {
  for (std::int32_t depth : {0, 3}) {
    const musicxml::MxXmlTag outer("o", depth);
    const musicxml::MxXmlTag inner("i", depth + 1);
    musicxml::MxXmlText text;
    text.Open(outer);
    text.Text(inner, "a<b&c>");
    text.Number(inner, -42);
    text.Close(outer);
    pugi::xml_document expected;
    pugi::xml_node element = expected.append_child("o");
    element.append_child("i").text().set("a<b&c>");
    element.append_child("i").text().set(-42);
    std::ostringstream printed;
    element.print(printed, "  ", pugi::format_default, pugi::encoding_utf8, unsigned(depth));
    EXPECT_EQ(printed.str(), std::string(text.Data(), text.Size())) << "at depth " << depth;
  }
}

}  // namespace
