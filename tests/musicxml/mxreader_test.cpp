// Reading scores: what the model holds of notes, time and voices, and the
// messages for input that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "musicxml/reading/mxarchive.h"
#include "musicxml/score/mxnotevalue.h"
#include "musicxml/reading/mxreader.h"
#include "tests/musicxml/corpus.h"
#include "tests/musicxml/scoretext.h"
#include "tests/support/tempfolder.h"

namespace {

using musicxml::MxEvent;
using musicxml::MxFraction;
using musicxml::MxReader;
using musicxml::MxResult;
using musicxml::MxScore;
using musicxml::MxStatus;
using testsupport::Note;
using testsupport::ScoreWith;

// A refusal is recorded as a failure with the reader's message, but the score is returned all the
// same. Callers therefore check sizes with ASSERT before they index into it.
MxScore Read(const std::string& text) {
  MxScore score;
  const MxResult result = MxReader::ReadMemory(text, "test.musicxml", &score);
  EXPECT_TRUE(result) << result.Message();
  return score;
}

// A case the reader must refuse. The message field is a piece of text that must appear somewhere
// in Message(); it need not be the whole message.
struct BadInput {
  const char* name;
  std::string bytes;
  MxStatus status;
  std::int32_t line;  // 0: not checked
  const char* message;
};

TEST(MxReader, RefusesBadInputWithStatusPlaceAndReason) {
  const std::string good = ScoreWith(Note("C4", 16, "whole"));
  const std::string zeroDuration =
      "<score-partwise>\n<part id=\"P1\">\n<measure number=\"1\">\n<note><pitch><step>C</step><octave>4</octave>"
      "</pitch>\n<duration>0</duration></note></measure></part></score-partwise>";
  const std::string negativeDuration = ScoreWith("<note><pitch><step>C</step><octave>4</octave></pitch>\n\n"
                                                 "<duration>-4</duration><type>whole</type></note>");
  std::string noContainer;
  // A real archive is built and every "container.xml" in its bytes is renamed to "kontainer.xml".
  // The bytes stay a zip, but no entry has the name the reader looks for.
  ASSERT_TRUE(musicxml::MxArchive::Build(good, "score.musicxml", &noContainer));
  // Searching again from the same offset is enough, because the changed first byte no longer
  // matches there.
  for (std::size_t at = noContainer.find("container.xml"); at != std::string::npos;
       at = noContainer.find("container.xml", at))
    noContainer[at] = 'k';
  const BadInput cases[] = {
      {"truncated", good.substr(0, good.size() / 2), MxStatus::kNotXml, 0, "truncated"},
      {"not XML", "This is a letter, not a score.\n", MxStatus::kNotXml, 1, "not well-formed XML"},
      {"wrong root", "<?xml version=\"1.0\"?>\n<html><body/></html>", MxStatus::kWrongRoot, 2, "<html>"},
      {"timewise", "<score-timewise><part-list/></score-timewise>", MxStatus::kWrongRoot, 1, "timewise"},
      {"duration 0", zeroDuration, MxStatus::kBadValue, 5, "a duration of 0"},
      {"negative duration", negativeDuration, MxStatus::kBadValue, 9, "negative duration"},
      {"microtone", ScoreWith("<note><pitch><step>C</step><alter>0.5</alter><octave>4</octave></pitch>"
                              "<duration>16</duration><type>whole</type></note>"),
       MxStatus::kUnsupported, 0, "microtone"},
      {"zip without container", noContainer, MxStatus::kBadArchive, 0, "META-INF/container.xml"},
      {"zip that is broken", "PK\x03\x04 and then nothing of a zip", MxStatus::kNotZip, 0, "zip"},
      {"no parts", "<score-partwise><part-list/></score-partwise>", MxStatus::kBadValue, 1, "no <part>"},
  };
  for (const BadInput& bad : cases) {
    SCOPED_TRACE(bad.name);
    MxScore score;
    const MxResult result = MxReader::ReadMemory(bad.bytes, "bad.musicxml", &score);
    EXPECT_EQ(bad.status, result.status) << result.Message();
    // The name passed to ReadMemory is the file the result reports; no file on disk is involved.
    EXPECT_EQ("bad.musicxml", result.file);
    if (bad.line != 0) {
      EXPECT_EQ(bad.line, result.line) << result.Message();
    }
    EXPECT_NE(std::string::npos, result.Message().find(bad.message)) << result.Message();
  }
}

// A missing path must be named in the message. A file ending in .mxl that holds plain XML is
// refused as kNotZip, even though the same text reads when given as .musicxml.
TEST(MxReader, RefusesMissingFilesAndMxlFilesThatAreNotZipArchives) {
  MxScore score;
  MxResult result = MxReader::ReadFile("/nonexistent/folder/score.musicxml", &score);
  EXPECT_EQ(MxStatus::kFileNotFound, result.status);
  EXPECT_NE(std::string::npos, result.Message().find("/nonexistent/folder/score.musicxml")) << result.Message();

  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string path = folder + "/plain.mxl";
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // ReadFile opens it.
  std::ofstream(path) << ScoreWith(Note("C4", 16, "whole"));
  result = MxReader::ReadFile(path, &score);
  EXPECT_EQ(MxStatus::kNotZip, result.status);
  EXPECT_NE(std::string::npos, result.Message().find("not")) << result.Message();
}

// With 4 divisions to the quarter, E5 stands at 0, D5 at 8/4 = 2 and C5 at 3. The backup returns
// to 0 and the forward moves to 2, so G4 of voice 2 stands at 2. Each later backup of 16 returns
// to 0 for C3 and G2.
TEST(MxReader, ResolvesBackupAndForwardIntoPositionsAndVoicesIntoLayers) {
  // Staff 1: voice 1 half notes, voice 2 starts after a forward; staff 2: voices 5 and 6,
  // and one note of voice 1 shown on staff 2 stays in voice 1's layer on staff 1.
  const std::string measure = Note("E5", 8, "half", 1, "", 1) + Note("D5", 4, "quarter", 1, "", 1) +
                              Note("C5", 4, "quarter", 1, "", 2) + "<backup><duration>16</duration></backup>" +
                              "<forward><duration>8</duration></forward>" + Note("G4", 8, "half", 2, "", 1) +
                              "<backup><duration>16</duration></backup>" + Note("C3", 16, "whole", 5, "", 2) +
                              "<backup><duration>16</duration></backup>" + Note("G2", 16, "whole", 6, "", 2);
  const MxScore score = Read(ScoreWith(measure, std::string(), 2));
  ASSERT_EQ(1u, score.parts.size());
  const auto& part = score.parts[0];
  EXPECT_EQ(2, part.staves);
  // layerVoices lists, for each staff, the voices in the order of their layers: voice 2 is layer 2
  // of staff 1, and voice 6 is layer 2 of staff 2.
  EXPECT_EQ((std::vector<std::int32_t>{1, 2}), part.layerVoices[0]);
  EXPECT_EQ((std::vector<std::int32_t>{5, 6}), part.layerVoices[1]);
  const auto& events = part.measures[0].events;
  ASSERT_EQ(6u, events.size());
  struct Expected {
    MxFraction position;
    std::int32_t staff, layer, shownOn;
  };
  // The third event is C5 of voice 1 shown on staff 2. It keeps staff 1 and layer 1, and only
  // displayStaff records staff 2.
  const Expected expected[] = {{MxFraction(0), 1, 1, 1}, {MxFraction(2), 1, 1, 1}, {MxFraction(3), 1, 1, 2},
                               {MxFraction(2), 1, 2, 1}, {MxFraction(0), 2, 1, 2}, {MxFraction(0), 2, 2, 2}};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].position, events[i].position);
    EXPECT_EQ(expected[i].staff, events[i].staff);
    EXPECT_EQ(expected[i].layer, events[i].layer);
    EXPECT_EQ(expected[i].shownOn, events[i].notes[0].displayStaff);
  }
  // The fifth event is on staff 2 and carries that staff's clef, an F clef as ScoreWith sets it.
  EXPECT_EQ('F', events[4].clef.sign);
  // The measure lasts 16 divisions, which is 16/4 = 4 quarters.
  EXPECT_EQ(MxFraction(4), part.measures[0].duration);
}

// The grace note takes no time, so the chord also starts at 0. The chord's E-flat joins the same
// event rather than starting a new one. The cue note stands at 1 and lasts 6/4 = 3/2. The rest
// then stands at 1 + 3/2 = 5/2, and the last C4 at 5/2 + 2/4 = 3.
TEST(MxReader, ReadsChordsTiesGraceCueAndPitches) {
  const std::string measure =
      "<note><grace slash=\"yes\"/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice>"
      "<type>eighth</type></note>" +
      Note("C4", 4, "quarter", 1, "<tie type=\"start\"/>") +
      "<note><chord/><pitch><step>E</step><alter>-1</alter><octave>4</octave></pitch><duration>4</duration>"
      "<voice>1</voice><type>quarter</type></note>"
      "<note><cue/><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>6</duration>"
      "<voice>1</voice><type>quarter</type><dot/></note>" +
      Note("rest", 2, "eighth") + Note("C4", 4, "quarter", 1, "<tie type=\"stop\"/>");
  const MxScore score = Read(ScoreWith(measure));
  const auto& events = score.parts[0].measures[0].events;
  ASSERT_EQ(5u, events.size());
  EXPECT_TRUE(events[0].grace);
  EXPECT_EQ(MxFraction(0), events[0].duration);
  EXPECT_EQ(MxFraction(0), events[0].position);
  ASSERT_EQ(2u, events[1].notes.size());
  EXPECT_EQ(MxFraction(0), events[1].position);
  EXPECT_TRUE(events[1].notes[0].tieStart);
  EXPECT_EQ('E', events[1].notes[1].pitch.step);
  EXPECT_EQ(-1, events[1].notes[1].pitch.alter);
  EXPECT_TRUE(events[2].cue);
  EXPECT_EQ(1, events[2].value.dots);
  EXPECT_EQ(MxFraction(3, 2), events[2].duration);
  EXPECT_TRUE(events[3].rest);
  EXPECT_EQ(MxFraction(5, 2), events[3].position);
  EXPECT_TRUE(events[4].notes[0].tieStop);
  EXPECT_EQ(MxFraction(3), events[4].position);
}

// The first six triplet eighths have no <tuplet> marks and are grouped by counting three at a
// time. The last three are grouped by their start and stop marks. first and last are event
// indexes, and the two trailing E5 notes belong to no tuplet.
TEST(MxReader, GroupsTupletsWithAndWithoutBrackets) {
  const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                              "</time-modification>";
  // Two triplets of eighths without brackets, then one with brackets: three tuplets.
  std::string measure;
  for (int i = 0; i < 6; ++i) measure += Note("C5", 1, "eighth", 1, triplet);
  measure += Note("D5", 1, "eighth", 1, triplet + "<notations><tuplet type=\"start\"/></notations>");
  measure += Note("D5", 1, "eighth", 1, triplet);
  measure += Note("D5", 1, "eighth", 1, triplet + "<notations><tuplet type=\"stop\"/></notations>");
  measure += Note("E5", 3, "eighth", 1, "<dot/>") + Note("E5", 1, "16th");
  std::string text = ScoreWith(measure);
  // 24 is the length of "<divisions>4</divisions>". With 3 divisions to the quarter, each triplet
  // eighth lasts exactly 1 division.
  text.replace(text.find("<divisions>4</divisions>"), 24, "<divisions>3</divisions>");
  const MxScore score = Read(text);
  const auto& tuplets = score.parts[0].measures[0].tuplets;
  ASSERT_EQ(3u, tuplets.size());
  const std::int32_t bounds[3][2] = {{0, 2}, {3, 5}, {6, 8}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bounds[i][0], tuplets[i].first);
    EXPECT_EQ(bounds[i][1], tuplets[i].last);
    EXPECT_EQ(3, tuplets[i].actual);
    EXPECT_EQ(2, tuplets[i].normal);
  }
}

// The outer 3:2 triplet of quarters is listed before the inner 5:2 group. The inner group starts
// later and ends earlier, so its range lies strictly inside the outer one.
TEST(MxReader, ReadsNestedTupletsOfTheCorpusAsTwoLevels) {
  MxScore score;
  const MxResult result = MxReader::ReadFile(testsupport::CorpusDir() + "/edge/23d-Tuplets-Nested.xml", &score);
  ASSERT_TRUE(result) << result.Message();
  const auto& tuplets = score.parts[0].measures[0].tuplets;
  ASSERT_GE(tuplets.size(), 2u);
  EXPECT_EQ(3, tuplets[0].actual);
  EXPECT_EQ(2, tuplets[0].normal);
  EXPECT_EQ("quarter", std::string(musicxml::NoteTypeName(tuplets[0].unit.type)));
  EXPECT_EQ(5, tuplets[1].actual);
  EXPECT_EQ(2, tuplets[1].normal);
  EXPECT_LT(tuplets[0].first, tuplets[1].first);
  EXPECT_GT(tuplets[0].last, tuplets[1].last);
}

// The key with number 2 applies to staff 2 only, so staff 1 keeps 0 fifths. The clef change inside
// the measure applies from the next event of staff 1 onward; events[0] keeps G and staff 2 keeps
// F.
TEST(MxReader, KeepsKeysPerStaffAndClefChangesInsideTheMeasure) {
  const std::string measure =
      "<attributes><key number=\"2\"><fifths>-2</fifths><mode>minor</mode></key></attributes>" +
      Note("C5", 8, "half", 1, "", 1) +
      "<attributes><clef><sign>C</sign><line>3</line></clef></attributes>" + Note("C4", 8, "half", 1, "", 1) +
      "<backup><duration>16</duration></backup>" + Note("C3", 16, "whole", 5, "", 2);
  const MxScore score = Read(ScoreWith(measure, Note("C5", 16, "whole", 1, "", 1), 2));
  const auto& first = score.parts[0].measures[0];
  EXPECT_EQ(0, first.keys[0].fifths);
  EXPECT_EQ(-2, first.keys[1].fifths);
  EXPECT_TRUE(first.keys[1].minor);
  EXPECT_EQ('G', first.events[0].clef.sign);
  EXPECT_EQ('C', first.events[1].clef.sign);
  EXPECT_EQ('F', first.events[2].clef.sign);
  // The C clef carries into the second measure, both as that measure's clef for staff 1 and on its
  // first event.
  EXPECT_EQ('C', score.parts[0].measures[1].clefs[0].sign);
  EXPECT_EQ('C', score.parts[0].measures[1].events[0].clef.sign);
}

TEST(MxReader, ReadsCompressedScoresThroughTheirContainer) {
  const std::string text = ScoreWith(Note("A4", 16, "whole"));
  std::string archive;
  // The score is placed in a folder inside the archive. Read passes the zip bytes under a
  // .musicxml name, so the reader must tell the archive apart by its bytes rather than by the
  // name.
  ASSERT_TRUE(musicxml::MxArchive::Build(text, "inner/song.musicxml", &archive));
  const MxScore score = Read(archive);
  ASSERT_EQ(1u, score.parts.size());
  EXPECT_EQ('A', score.parts[0].measures[0].events[0].notes[0].pitch.step);
}

}  // namespace

namespace {

// What a test compares of two reads of one document: the outcome and, per note, its line, pitch and value.
std::string Summary(const MxResult& result, const MxScore& score) {
  // The status number and the failing line come first; a failed read adds nothing after them. Each
  // note then adds one line of the form "line step octave type.dots".
  std::string text = std::to_string(int(result.status)) + "@" + std::to_string(result.line) + "\n";
  if (!result) return text;
  for (const auto& measure : score.parts[0].measures)
    for (const MxEvent& event : measure.events)
      for (const auto& note : event.notes)
        text += std::to_string(note.line) + " " + note.pitch.step + std::to_string(note.pitch.octave) + " " +
                std::to_string(event.value.type) + "." + std::to_string(event.value.dots) + "\n";
  return text;
}

TEST(MxReader, ReadsAFileAsItReadsTheSameBytesHeldInMemory) {
  const std::string twoNotes = Note("C4", 4, "quarter") + "\n" + Note("D4", 4, "quarter", 1, "<dot/>");
  std::string crlf = ScoreWith(twoNotes);
  // Each line feed gets a carriage return in front of it. The search then resumes two bytes on,
  // past the inserted pair, so the same line feed is not found again.
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t noteLines;  // notes expected on different lines: 0 when the document does not read
    std::int32_t errorLine;  // the line a failure names
  };
  const Case cases[] = {
      {"line feeds", ScoreWith(twoNotes), 2, 0},
      {"carriage returns and line feeds", crlf, 2, 0},
      {"byte order mark", "\xEF\xBB\xBF" + ScoreWith(twoNotes), 2, 0},
      {"entities and blanks in texts",
       ScoreWith("<note><pitch><step> E </step><octave>&#52;</octave></pitch><duration>4</duration>"
                 "<type>\n quarter\n</type></note>"),
       1, 0},
      {"a closing tag that does not match, on the fifth line",
       "<score-partwise>\n<part id=\"P1\">\n<measure number=\"1\">\n<note>\n</part>", 0, 5},
      {"empty", "", 0, 1},
  };
  const testsupport::TempFolder temporary;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temporary.Path() + "/score.musicxml";
    // Binary mode writes the carriage returns and the byte order mark unchanged, and the temporary
    // stream closes the file before the read.
    std::ofstream(path, std::ios::binary) << c.bytes;
    MxScore fromFile;
    const MxResult fileResult = MxReader::ReadFile(path, &fromFile);
    MxScore fromMemory;
    // The same path is passed as the name, so messages that include the file name can be compared
    // as equal strings.
    const MxResult memoryResult = MxReader::ReadMemory(c.bytes, path, &fromMemory);
    EXPECT_EQ(Summary(memoryResult, fromMemory), Summary(fileResult, fromFile));
    EXPECT_EQ(memoryResult.Message(), fileResult.Message());
    EXPECT_EQ(c.noteLines != 0, bool(fileResult)) << fileResult.Message();
    EXPECT_EQ(c.errorLine, fileResult.line) << fileResult.Message();
    if (!fileResult) continue;
    std::vector<std::int32_t> lines;
    for (const MxEvent& event : fromFile.parts[0].measures[0].events) lines.push_back(event.notes[0].line);
    std::sort(lines.begin(), lines.end());
    // After the sort, std::unique counts the distinct lines. The two notes were written on
    // separate lines, so the count must be 2, and line numbers start at 1.
    EXPECT_EQ(c.noteLines, std::unique(lines.begin(), lines.end()) - lines.begin());
    EXPECT_GT(lines.front(), 0);
  }
}

// A note's children are found in one pass: the first of a name counts, dots and ties count wherever they stand.
TEST(MxReader, TakesTheFirstOfEachChildOfANoteAndEveryDotAndTie) {
  // Only the first step (G) and the first duration (7 divisions, 7/4 quarters) are taken, along
  // with the first voice (2) and the first type (half). The three <dot/> elements are spread
  // around the other children and all count, giving 3 dots. Both ties count as well, so the note
  // both starts and stops a tie.
  const MxScore score = Read(ScoreWith(
      "<note><pitch><octave>5</octave><step>G</step><step>A</step></pitch><!-- a comment --><dot/>"
      "<duration>7</duration><duration>1</duration><voice>2</voice><voice>3</voice><type>half</type>"
      "<tie type=\"stop\"/><dot/><tie type=\"start\"/><staff>1</staff><type>whole</type><dot/></note>"));
  const MxEvent& event = score.parts[0].measures[0].events.at(0);
  EXPECT_EQ('G', event.notes[0].pitch.step);
  EXPECT_EQ(5, event.notes[0].pitch.octave);
  EXPECT_EQ(MxFraction(7, 4), event.duration);
  EXPECT_EQ(2, event.voice);
  EXPECT_EQ(musicxml::NoteTypeFromName("half"), event.value.type);
  EXPECT_EQ(3, event.value.dots);
  EXPECT_TRUE(event.notes[0].tieStart);
  EXPECT_TRUE(event.notes[0].tieStop);
}

// The measures keep no more room than their events, items and chords take, whatever came before them.
TEST(MxReader, MeasuresHoldVectorsOfExactlyTheirSize) {
  std::string chord = Note("C4", 4, "quarter");
  for (const char* step : {"E", "G", "B"})
    chord += std::string("<note><chord/><pitch><step>") + step +
             "</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>quarter</type></note>";
  const std::string busy = chord + Note("D4", 4, "quarter") + Note("E4", 4, "quarter") + Note("F4", 4, "quarter");
  // The first measure holds a four-note chord and three single notes; the second holds one note.
  // Any room kept from the larger first measure would show in the second as capacity above size.
  const MxScore score = Read(ScoreWith(busy, Note("C4", 16, "whole")));
  ASSERT_EQ(2u, score.parts[0].measures.size());
  for (const auto& measure : score.parts[0].measures) {
    EXPECT_EQ(measure.events.size(), measure.events.capacity());
    EXPECT_EQ(measure.items.size(), measure.items.capacity());
    for (const MxEvent& event : measure.events) EXPECT_EQ(event.notes.size(), event.notes.capacity());
  }
  EXPECT_EQ(4u, score.parts[0].measures[0].events[0].notes.size());
  EXPECT_EQ(1u, score.parts[0].measures[1].events.size());
}

// Documents nesting deeper than 64 levels below the root are refused before anything walks them;
// text counts as a level.
TEST(MxReader, RefusesDocumentsNestedDeeperThanSixtyFourLevels) {
  struct Case {
    int elements;  // nested elements put under the root
    bool text;     // whether the innermost holds text
    bool reads;
  };
  // 64 empty elements still read, but 63 elements with text inside the innermost one also make 64
  // levels. So 64 elements with text, like 65 without, are refused.
  const Case cases[] = {{63, false, true}, {64, false, true}, {63, true, true},
                        {65, false, false}, {64, true, false}, {200, false, false}};
  const std::string score = ScoreWith(Note("C4", 16, "whole"));
  // The offset just past the '>' of the opening root tag, so the nested block goes directly under
  // the root, ahead of the score's own children.
  const std::size_t rootEnd = score.find('>', score.find("<score-partwise")) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.elements) + (c.text ? " with text" : ""));
    std::string nested;
    for (int i = 0; i < c.elements; ++i) nested += "<extra>";
    if (c.text) nested += "words";
    for (int i = 0; i < c.elements; ++i) nested += "</extra>";
    MxScore read;
    const std::string document = score.substr(0, rootEnd) + nested + score.substr(rootEnd);
    const MxResult result = MxReader::ReadMemory(document, "deep.musicxml", &read);
    EXPECT_EQ(c.reads, bool(result)) << result.Message();
    if (!c.reads) {
      EXPECT_EQ(MxStatus::kUnsupported, result.status);
      EXPECT_NE(std::string::npos, result.Message().find("deeper")) << result.Message();
    }
  }
}

// A path without a size to trust (here a folder) is read as a stream, as any other bytes are.
TEST(MxReader, ReadsAPathWithoutASizeAsAStream) {
  const testsupport::TempFolder temporary;
  MxScore fromFolder;
  // The folder reads as no bytes at all. It must fail with the same kNotXml message as empty bytes
  // given under the same name.
  const MxResult folderResult = MxReader::ReadFile(temporary.Path(), &fromFolder);
  MxScore fromNothing;
  const MxResult emptyResult = MxReader::ReadMemory("", temporary.Path(), &fromNothing);
  EXPECT_EQ(MxStatus::kNotXml, folderResult.status);
  EXPECT_EQ(emptyResult.Message(), folderResult.Message());
}

}  // namespace
