// Directions, credits and part names held as host texts: what the import puts
// in the substitute host's records, and that the export writes back what the
// host holds (unchanged texts come back exactly; changed ones show).
#include "musicxml/host/mxhostdirections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "musicxml/score/mxcanonical.h"
#include "musicxml/score/mxeventlist.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/host/mxhosttexts.h"
#include "musicxml/reading/mxreader.h"
#include "simhost/hostmeaning.h"
#include "simhost/texts.h"
#include "tests/musicxml/scoretext.h"

namespace {

namespace tags = simhost::tags;
using musicxml::MxEventList;
using musicxml::MxScore;
using simhost::ItemKey;
using testsupport::Note;

// Wraps one text in a direction placed above on the given staff; `attributes` is pasted straight
// after `<words`, so it must begin with a space.
std::string Words(const std::string& text, const std::string& attributes = "", int staff = 1) {
  return "<direction placement=\"above\"><direction-type><words" + attributes + ">" + text +
         "</words></direction-type><staff>" + std::to_string(staff) + "</staff></direction>";
}

// Staff 1 plays C4, E4 and G4 (durations 4, 4 and 8), and a backup of 16 lets staff 2 hold one
// whole C3. That puts the italic "cresc." at the measure's start, the dynamics before E4, and the
// second italic and the plain "cresc." together before G4. The first test expects these as host
// positions 0, 1024 and 2048.
const std::string kFirstMeasure =
    Words("cresc.", " font-style=\"italic\"") + Note("C4", 4, "quarter", 1, "", 1) +
    "<direction><direction-type><dynamics default-y=\"-80\"><mf/><other-dynamics>più f</other-dynamics></dynamics>"
    "</direction-type><staff>2</staff></direction>" +
    Note("E4", 4, "quarter", 1, "", 1) + Words("cresc.", " font-style=\"italic\"") + Words("cresc.") +
    Note("G4", 8, "half", 1, "", 1) + "<backup><duration>16</duration></backup>" + Note("C3", 16, "whole", 5, "", 2);
// A bold rehearsal mark with a square frame and a crescendo wedge come before the notes, so both
// stand at the start of measure 2.
const std::string kSecondMeasure =
    "<direction><direction-type><rehearsal enclosure=\"square\" font-weight=\"bold\">A</rehearsal></direction-type>"
    "</direction><direction><direction-type><wedge type=\"crescendo\"/></direction-type></direction>" +
    Note("C4", 16, "whole", 1, "", 1) + "<backup><duration>16</duration></backup>" + Note("C3", 16, "whole", 5, "", 2);

// Builds the two-staff score, then adds a centred credit and a part name that holds braces and
// non-ASCII letters, so the brace escaping and UTF-8 handling are exercised.
std::string ScoreText() {
  std::string text = testsupport::ScoreWith(kFirstMeasure, kSecondMeasure, 2);
  const std::string credit =
      "<credit page=\"1\"><credit-words font-size=\"24\" justify=\"center\">Gute Nacht — Winterreise</credit-words>"
      "</credit>\n  ";
  // The credit goes just before `<part-list>`, where MusicXML's header order puts credits. This
  // and the next line both need their search text to be present; std::string::npos would make
  // insert and replace throw.
  text.insert(text.find("<part-list>"), credit);
  // Replaces the first "Piano" (5 characters) that ScoreWith writes with the name under test.
  text.replace(text.find("Piano"), 5, "Klavier {für} Anfänger");
  return text;
}

// The bytes a record holds at a byte offset, as a 16-bit word.
std::uint16_t WordOf(const simhost::RecordBytes& bytes, int offset) {
  std::uint16_t value;
  // Copies instead of casting a pointer, so an odd or unaligned offset is read safely; the word
  // comes out in the host machine's byte order.
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Every test starts from the same imported score. `before` is the event list of the file as read,
// and `document` and `binding` are what the import produced.
class MxHostDirectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(ScoreText(), "texts.musicxml", &score));
    // The event list is taken before the import, so the round-trip test compares the export with
    // the file, not with anything the import touched.
    before = MxEventList::Of(score);
    // A fatal assertion in SetUp stops the test before its body runs.
    ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
  }
  // A new Texts view is built from the records on each call, so it sees any replacement made since
  // the last call.
  simhost::Texts Texts() { return simhost::Texts(document.Records()); }
  // Replaces the raw text behind a text block.
  void ReplaceBlockText(std::uint16_t block, const std::string& bytes) {
    // Finds the block record; the assertion needs this helper to return void.
    const simhost::RecordBytes* record = document.Records().Find(tags::kTextBlock, ItemKey(block));
    ASSERT_NE(nullptr, record);
    simhost::RecordBytes text(bytes.begin(), bytes.end());
    text.push_back(0);
    // The text's record is addressed through the block: its tag's low half is the word at byte 24
    // and its key is the word at byte 0. Saving under that same tag and key replaces the old text.
    // The zero byte pushed above ends the stored text.
    document.Records().Save(0x74780000u | WordOf(*record, 24), ItemKey(WordOf(*record, 0)), text);
  }
  void ReplaceDefinitionText(std::uint16_t definition, const std::string& bytes) {
    // An expression definition's first word names its text block, so this replaces the text that
    // every direction using that definition shows.
    ReplaceBlockText(WordOf(*document.Records().Find(tags::kTextExpressionDef, ItemKey(definition)), 0), bytes);
  }
  // Answers the exported score's lines of elements that name `what`.
  std::vector<std::string> LinesWith(const std::string& what) {
    // Each call exports into `score` again, so lines asked for after changes to the document
    // reflect those changes.
    EXPECT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
    std::vector<std::string> lines;
    for (const std::string& line : MxEventList::Of(score))
      if (line.find(what) != std::string::npos) lines.push_back(line);
    return lines;
  }

  MxScore score;
  std::vector<std::string> before;
  simhost::Document document;
  musicxml::MxHostBinding binding;
};

TEST_F(MxHostDirectionsTest, EachDirectionTextIsAnExpressionAtItsPlace) {
  const std::vector<simhost::PlacedExpression> first = Texts().ExpressionsOf(1);
  // The assertion comes before the loop because the loop indexes `expected`, which has exactly
  // five entries.
  ASSERT_EQ(5u, first.size());
  struct Expected {
    std::int16_t staff;
    std::int32_t position;
    std::int16_t category;
    const char* text;
  };
  const Expected expected[] = {
      {1, 0, simhost::kCategoryExpressiveText, "{style:italic}cresc."},
      {2, 1024, simhost::kCategoryDynamics, "mf"},
      {2, 1024, simhost::kCategoryOtherDynamics, "più f"},
      {1, 2048, simhost::kCategoryExpressiveText, "{style:italic}cresc."},
      {1, 2048, simhost::kCategoryExpressiveText, "cresc."},
  };
  for (std::size_t i = 0; i < first.size(); ++i) {
    // SCOPED_TRACE labels any failure inside the loop with the index of the expression.
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].staff, first[i].staff);
    EXPECT_EQ(expected[i].position, first[i].position);
    simhost::ExpressionLook look;
    ASSERT_TRUE(Texts().LookOf(first[i].definition, &look));
    EXPECT_EQ(expected[i].category, look.category);
    EXPECT_EQ(expected[i].text, look.text);
    // None of the measure-1 texts has a frame, which the look reports as -1.
    EXPECT_EQ(-1, look.enclosure);
  }
  // first[0] and first[3] are both the italic "cresc.", so a single definition serves both places.
  EXPECT_EQ(first[0].definition, first[3].definition) << "the same text and font share a definition";
  // first[4] is the same word without italics; the style tag in its text differs, so it gets a
  // definition of its own.
  EXPECT_NE(first[0].definition, first[4].definition) << "another font, another definition";

  const std::vector<simhost::PlacedExpression> second = Texts().ExpressionsOf(2);
  ASSERT_EQ(1u, second.size()) << "a wedge is not a text";
  simhost::ExpressionLook mark;
  ASSERT_TRUE(Texts().LookOf(second[0].definition, &mark));
  // The bold weight ends up as a tag in the text itself, while the square frame is held apart as
  // the enclosure.
  EXPECT_EQ((simhost::ExpressionLook{"{weight:bold}A", simhost::kCategoryRehearsal, simhost::kEnclosureSquare}), mark);
  // Five definitions: the shared italic "cresc.", "mf", "più f", the plain "cresc." and "A".
  EXPECT_EQ(5u, document.Records().Count(tags::kTextExpressionDef));
  const simhost::RecordBytes* measure = document.Records().Find(tags::kMeasure, ItemKey(1));
  // Byte 10 of measure 1's record carries a flag telling that the measure holds expressions.
  EXPECT_NE(0, WordOf(*measure, 10) & simhost::kMeasureHasExpressions);
}

TEST_F(MxHostDirectionsTest, CreditsAndPartNamesAreTextBlocks) {
  ASSERT_EQ(1u, document.Records().Count(tags::kPageText));
  // The credit's font size becomes a `{size:24}` tag in the page text; its justification is not
  // part of the text.
  EXPECT_EQ("{size:24}Gute Nacht — Winterreise", Texts().PageText(1));
  std::string name;
  ASSERT_TRUE(Texts().StaffFullName(1, &name));
  // Only the opening brace is doubled, so "{für}" is stored as "{{für}".
  EXPECT_EQ("Klavier {{für} Anfänger", name) << "a brace of the text is doubled";
  // A two-staff part gets its name on staff 1 only, so staff 2 has no full name.
  EXPECT_FALSE(Texts().StaffFullName(2, &name)) << "the part's name goes on its first staff";
}

TEST_F(MxHostDirectionsTest, WhatTheHostHoldsComesBackExactly) {
  ASSERT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
  // Compare answers an empty string when the two event lists agree.
  EXPECT_EQ("", MxEventList::Compare(before, MxEventList::Of(score)));
}

TEST_F(MxHostDirectionsTest, TheExportWritesWhatTheHostHolds) {
  const std::vector<simhost::PlacedExpression> first = Texts().ExpressionsOf(1);
  // This replaces the shared italic definition, so both directions that use it change, and the
  // font tag takes the place of the italic style.
  ReplaceDefinitionText(first[0].definition, "{font:Palatino}dim.");
  // first[1] is the "mf"; the "più f" beside it has a definition of its own and keeps it.
  ReplaceDefinitionText(first[1].definition, "ff");
  // The rehearsal mark's frame becomes a circle; the dynamics move half a beat.
  const std::uint16_t mark = Texts().ExpressionsOf(2)[0].definition;
  simhost::RecordBytes enclosure(simhost::kEnclosureSize, 0);
  enclosure[0] = std::uint8_t(simhost::kEnclosureCircle);
  // The frame is saved under the mark's definition key: a zeroed record whose first byte gives the
  // circle shape.
  document.Records().Save(tags::kEnclosure, ItemKey(mark), enclosure);
  simhost::RecordBytes* dynamics = document.Records().FindMutable(tags::kExpression, ItemKey(1, 1));
  const std::uint16_t later = 1536;
  // Bytes 2–3 of this expression hold its position. 1536 is 1024 + 512, half a beat after the 1024
  // where the dynamics stood, and the export shows it as @3/2.
  std::memcpy(dynamics->data() + 2, &later, 2);
  // A page-text record's first word names its text block, so the credit gets a new text with a
  // smaller size.
  ReplaceBlockText(WordOf(*document.Records().Find(tags::kPageText, ItemKey(1)), 0), "{size:20}Der Lindenbaum");

  const std::vector<std::string> words = LinesWith("<words");
  // Three `<words>`: the two that use the shared definition, now "dim.", and the plain "cresc.".
  ASSERT_EQ(3u, words.size());
  EXPECT_NE(std::string::npos, words[0].find("font-family=\"Palatino\"")) << words[0];
  // The new text has no style tag, so the italic attribute must be gone from the written element.
  EXPECT_EQ(std::string::npos, words[0].find("font-style")) << words[0];
  EXPECT_NE(std::string::npos, words[0].find(">dim.<")) << words[0];
  EXPECT_NE(std::string::npos, words[1].find(">dim.<")) << "both directions of the shared definition";
  EXPECT_NE(std::string::npos, words[2].find(">cresc.<")) << words[2];
  const std::vector<std::string> dynamicsLines = LinesWith("<dynamics");
  ASSERT_EQ(1u, dynamicsLines.size());
  EXPECT_NE(std::string::npos, dynamicsLines[0].find("@3/2")) << dynamicsLines[0];
  EXPECT_NE(std::string::npos, dynamicsLines[0].find("<ff></ff>")) << dynamicsLines[0];
  // The "più f" keeps its text and moves with the dynamics element it shares with the "ff".
  EXPECT_NE(std::string::npos, dynamicsLines[0].find("più f")) << dynamicsLines[0];
  const std::vector<std::string> rehearsal = LinesWith("<rehearsal");
  ASSERT_EQ(1u, rehearsal.size());
  EXPECT_NE(std::string::npos, rehearsal[0].find("enclosure=\"circle\"")) << rehearsal[0];
  const std::vector<std::string> credits = LinesWith("credit-words");
  ASSERT_EQ(1u, credits.size());
  EXPECT_NE(std::string::npos, credits[0].find("font-size=\"20\"")) << credits[0];
  EXPECT_NE(std::string::npos, credits[0].find("Der Lindenbaum")) << credits[0];
  // Justification is not held by the host, so the element keeps the attribute it was read with.
  EXPECT_NE(std::string::npos, credits[0].find("justify=\"center\"")) << "what the host does not hold stays";
}

TEST(MxHostStyledText, StyleTagsAndBracesRoundTrip) {
  struct Case {
    simhost::TextStyle style;
    std::string text;
    std::string raw;
  };
  // Tags come in the order font, size, style, weight, and only those present are written. A `{` in
  // the text or a `}` in a value is doubled, as "Odd}Font" and "{" show, and empty input gives
  // empty output.
  const Case cases[] = {
      {{}, "plain", "plain"},
      {{"Times New Roman", "10.5", "italic", "bold"},
       "Più {mosso}",
       "{font:Times New Roman}{size:10.5}{style:italic}{weight:bold}Più {{mosso}"},
      {{"Odd}Font", "", "", ""}, "{", "{font:Odd}}Font}{{"},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    // Each case is checked both ways: encoding must give the raw text, and decoding the raw text
    // must give the style and text back.
    EXPECT_EQ(c.raw, simhost::EncodeStyledText(c.style, c.text));
    simhost::TextStyle style;
    std::string text;
    ASSERT_TRUE(simhost::DecodeStyledText(c.raw, &style, &text)) << c.raw;
    EXPECT_EQ(c.style, style) << c.raw;
    EXPECT_EQ(c.text, text) << c.raw;
  }
  simhost::TextStyle style;
  std::string text;
  // Rejected: a tag with no closing brace, an unknown tag name, and tags out of order (size before
  // font).
  for (const char* malformed : {"{font:unterminated", "{colour:red}x", "{size:1}{font:late}x"})
    EXPECT_FALSE(simhost::DecodeStyledText(malformed, &style, &text)) << malformed;
}

TEST(MxHostStyledText, ANewTextReplacesAllTheElementHeldAndAnEmptiedOneStaysAPairOfTags) {
  struct Case {
    const char* read;  // the <words> element as the file holds it
    const char* text;  // the text the host gives it
    const char* written;
  };
  // A new text replaces the whole content, comments included. An empty text leaves
  // `<words></words>`, unless the element was already self-closing, in which case it stays
  // `<words/>`.
  const Case cases[] = {
      {"<words>cresc.</words>", "dim.", "<words>dim.</words>"},
      {"<words>cresc.</words>", "", "<words></words>"},
      {"<words/>", "dim.", "<words>dim.</words>"},
      {"<words/>", "", "<words/>"},
      {"<words>a<!--note-->b</words>", "dim.", "<words>dim.</words>"},
  };
  for (const Case& c : cases) {
    MxScore score;
    const std::string first = "<direction><direction-type>" + std::string(c.read) + "</direction-type></direction>" +
                              Note("C4", 16, "whole");
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(testsupport::ScoreWith(first), "words.musicxml", &score)) << c.read;
    // XPath finds the first `<words>` in the document, which is the only one in this score.
    pugi::xml_node words = score.Root().select_node("//words").node();
    ASSERT_TRUE(words) << c.read;
    // An empty style is given, so only the text is applied and no style attributes are added.
    musicxml::MxHostTexts::Apply({}, c.text, words);
    std::ostringstream printed;
    // pugixml's format_raw prints without indentation or newlines, so the output can be compared
    // exactly.
    words.print(printed, "", pugi::format_raw);
    EXPECT_EQ(c.written, printed.str()) << c.read << " given \"" << c.text << "\"";
  }
}

}  // namespace
