// explode-layers from the command line: usage errors, bad input, plug-ins
// that cannot run the command, the demo, atomic output, and the voice numbers
// and fingered tremolos of what it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "musicxml/reading/mxreader.h"
#include "tests/musicxml/corpus.h"
#include "tests/musicxml/scoretext.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/toolrun.h"

namespace {

using testsupport::RunTool;
using testsupport::ToolRun;

TEST(ExplodeLayersTool, UsageErrorsExitWithTwoAndOptionsThatDoNotFitTheScoreWithOne) {
  const std::string input = testsupport::CorpusDir() + "/edge/21b-Chords-TwoNotes.xml";
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string copy = folder + "/score.musicxml";
  std::ofstream(copy) << testsupport::ReadWholeFile(input);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
    int status = 2;  // 2: a usage error, pointed to --help; 1: the options do not fit the score
  };
  const Case cases[] = {
      {{}, "input file"},
      {{input}, "-o OUTPUT"},
      {{"--frobnicate", input, "-o", folder + "/out.musicxml"}, "unknown option --frobnicate"},
      {{input, "-o", folder + "/out.musicxml", "--measures", "3-1"}, "--measures"},
      {{input, "-o", folder + "/out.musicxml", "--measures", "1-9"}, "the score has 2 measures", 1},
      {{input, "-o", folder + "/out.musicxml", "--staves", "2"}, "the score has 1 staves", 1},
      {{input, "-o", folder + "/out.musicxml", "--start-offset", "x"}, "--start-offset"},
      {{input, "-o", folder + "/out.musicxml", "--settings-dir", folder, "--center-rests"}, "--settings-dir"},
      {{"--demo", input}, "--demo takes no input"},
      {{copy, "-o", copy}, "never overwritten"},
      {{"--serve", input}, "--serve takes no input"},
      {{"--serve", "--preview", folder + "/page.html"}, "--serve cannot be combined"},
      {{"--serve", "--port", "70000"}, "--port needs a port number"},
      {{input, "-o", folder + "/out.musicxml", "--port", "8080"}, "--port and --address go with --serve"},
  };
  for (const Case& usage : cases) {
    SCOPED_TRACE(usage.message);
    const ToolRun run = RunTool(usage.arguments);
    EXPECT_EQ(usage.status, run.status) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(usage.message)) << run.errors;
    EXPECT_EQ(usage.status == 2, run.errors.find("(see --help)\n") != std::string::npos) << run.errors;
  }
  EXPECT_EQ(testsupport::ReadWholeFile(input), testsupport::ReadWholeFile(copy));
  EXPECT_EQ(std::vector<std::string>{"score.musicxml"}, testsupport::FolderEntries(folder));
}

TEST(ExplodeLayersTool, BadInputExitsWithOneNamingFileAndLineAndWritesNothing) {
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string good = testsupport::ScoreWith(testsupport::Note("C4", 16, "whole"));
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  };
  const Case cases[] = {
      {"truncated.musicxml", good.substr(0, good.size() * 2 / 3), "truncated"},
      {"letter.musicxml", "Dear friend,\nthis is no score.\n", "not well-formed XML"},
      {"page.xml", "<?xml version=\"1.0\"?>\n<html/>\n", "page.xml:2: the root element is <html>"},
      {"plain.mxl", good, "zip"},
      {"zero.musicxml", testsupport::ScoreWith("<note><pitch><step>C</step><octave>4</octave></pitch>\n"
                                               "<duration>0</duration><type>whole</type></note>"),
       "zero.musicxml:8: a duration of 0"},
      {"negative.musicxml", testsupport::ScoreWith("<note><pitch><step>C</step><octave>4</octave></pitch>\n"
                                                   "<duration>-2</duration><type>whole</type></note>"),
       "negative.musicxml:8: a negative duration"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string input = folder + "/" + bad.name;
    std::ofstream(input) << bad.content;
    const std::string message = bad.message;
    const ToolRun run = RunTool({input, "-o", folder + "/out.musicxml"});
    EXPECT_EQ(1, run.status) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(message)) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(input)) << run.errors;
  }
  const ToolRun missing = RunTool({folder + "/absent.musicxml", "-o", folder + "/out.musicxml"});
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.errors.find(folder + "/absent.musicxml")) << missing.errors;
  const std::vector<std::string> left = testsupport::FolderEntries(folder);
  EXPECT_EQ(6u, left.size());
  for (const std::string& name : left) EXPECT_EQ(std::string::npos, name.find("out.musicxml")) << name;
}

TEST(ExplodeLayersTool, AMissingOutputFolderExitsWithOneAndWritesNothing) {
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string output = folder + "/no/such/folder/out.musicxml";
  const ToolRun run = RunTool({"--demo", "-o", output});
  EXPECT_EQ(1, run.status) << run.errors;
  EXPECT_NE(std::string::npos, run.errors.find(output)) << run.errors;
  EXPECT_TRUE(testsupport::FolderEntries(folder).empty());
}

TEST(ExplodeLayersTool, ReportsAPlugInThatCannotRunTheCommand) {
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const ToolRun run = RunTool({"--demo", "--plugin", ZK_HANDSHAKE_ONLY, "-o", folder + "/out.musicxml"});
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.errors.find("lacks the export TonaroExtensionInvoke")) << run.errors;
  EXPECT_TRUE(testsupport::FolderEntries(folder).empty());
  const ToolRun absent = RunTool({"--demo", "--plugin", folder + "/nothing.so"});
  EXPECT_EQ(1, absent.status);
  EXPECT_NE(std::string::npos, absent.errors.find("cannot load the plug-in " + folder + "/nothing.so"))
      << absent.errors;
}

TEST(ExplodeLayersTool, DemoPrintsEveryCaseOfTheCommand) {
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  const std::string output = folder + "/demo.musicxml";
  const ToolRun run = RunTool({"--demo", "--print", "-o", output});
  ASSERT_EQ(0, run.status) << run.errors;
  const std::size_t after = run.output.find("After:");
  ASSERT_NE(std::string::npos, after) << run.output;
  const std::string exploded = run.output.substr(after);
  // Upper choir staff, measure 1: the four-note chord over four layers, highest in layer 1,
  // each layer with its own slur from its first to its third entry (a rest in layers 3 and 4).
  EXPECT_NE(std::string::npos, exploded.find("layer 1: D5/4( C5/4 B4/4) A4/4")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 3: G4/4( E4/4 r/4) r/4")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 4: D4/4( r/4 r/4) r/4")) << exploded;
  // Articulations follow the notes, never onto a rest.
  EXPECT_NE(std::string::npos, exploded.find("layer 3: r/4 G4/4@s r/2")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 4: r/4 r/4 r/2")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 3: r/4 gr/8 F#4/4 {3:2/8 r/8 r/8 r/8} D4/4@a")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 3: B3/2.@f r/4")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 4: r/2. r/4")) << exploded;
  // The staves the command leaves alone: single notes, a used layer 2, a five-note chord.
  EXPECT_NE(std::string::npos, exploded.find("layer 1: G2/1")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 2: D4/1")) << exploded;
  EXPECT_NE(std::string::npos, exploded.find("layer 1: D5-B4-G4-D4-G3/1")) << exploded;
  musicxml::MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadFile(output, &score));
  std::string errors;
  EXPECT_EQ(std::vector<bool>{true}, testsupport::ValidateWithSchema({output}, &errors)) << errors;
}

// Per voice of a written score, its notes in order ("r" for a rest, "+" before
// a chord note) with their articulations after '@', '(' for a slur start and
// ')' for a stop; and per voice the numbers of its slurs.
struct VoiceMarkings {
  std::map<int, std::string> notes;
  std::map<int, std::set<std::string>> slurNumbers;
};

VoiceMarkings MarkingsOfVoices(const std::string& path) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_file(path.c_str()));
  VoiceMarkings voices;
  for (pugi::xml_node measure : document.child("score-partwise").child("part").children("measure"))
    for (pugi::xml_node note : measure.children("note")) {
      const int voice = note.child("voice").text().as_int();
      std::string text = note.child("chord") ? "+" : " ";
      text += note.child("rest") ? std::string("r")
                                 : std::string(note.child("pitch").child_value("step")) +
                                       note.child("pitch").child_value("octave");
      for (pugi::xml_node notations : note.children("notations"))
        for (pugi::xml_node child : notations.children()) {
          if (std::strcmp(child.name(), "articulations") == 0)
            for (pugi::xml_node articulation : child.children()) text += std::string("@") + articulation.name();
          if (std::strcmp(child.name(), "fermata") == 0) text += "@fermata";
          if (std::strcmp(child.name(), "technical") == 0)
            for (pugi::xml_node technical : child.children())
              text += std::string("@") + technical.name() + technical.child_value();
          if (std::strcmp(child.name(), "slur") != 0) continue;
          EXPECT_FALSE(child.attribute("placement") && voice > 1) << "a copied slur leaves its placement to the reader";
          text += std::strcmp(child.attribute("type").value(), "start") == 0 ? "(" : ")";
          voices.slurNumbers[voice].insert(child.attribute("number").value());
        }
      if (note.child("notehead")) text += std::string("@notehead-") + note.child_value("notehead");
      voices.notes[voice] += text;
    }
  return voices;
}

std::string Chord(const std::vector<std::string>& pitches, int duration, const char* type,
                  const std::string& extra = std::string()) {
  std::string text;
  for (std::size_t i = 0; i < pitches.size(); ++i) {
    std::string note = testsupport::Note(pitches[i], duration, type, 1, i == 0 ? extra : std::string());
    if (i > 0) note.insert(std::string("<note>").size(), "<chord/>");
    text += note;
  }
  return text;
}

std::string WithSixDivisions(std::string score) {
  const std::string four = "<divisions>4</divisions>";
  return score.replace(score.find(four), four.size(), "<divisions>6</divisions>");
}

TEST(ExplodeLayersTool, EveryNewLayerKeepsTheTripletStaccatoSlurAndAccentOfItsChords) {
  const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                              "</time-modification>";
  const std::string measure =
      Chord({"C4", "E4", "G4"}, 2, "eighth",
            triplet + "<notations><tuplet type=\"start\"/><slur number=\"1\" type=\"start\" placement=\"above\"/>"
                      "<articulations><staccato/></articulations></notations>") +
      Chord({"D4", "F4", "A4"}, 2, "eighth", triplet) +
      Chord({"E4", "G4", "C5"}, 2, "eighth",
            triplet + "<notations><tuplet type=\"stop\"/><slur number=\"1\" type=\"stop\"/></notations>") +
      Chord({"F4", "A4", "C5"}, 6, "quarter", "<notations><articulations><accent/></articulations></notations>") +
      testsupport::Note("rest", 12, "half");
  const testsupport::TempFolder temporary;
  const std::string input = temporary.Path() + "/triplet.musicxml";
  const std::string output = temporary.Path() + "/exploded.musicxml";
  std::ofstream(input) << WithSixDivisions(testsupport::ScoreWith(measure));
  const ToolRun run = RunTool({input, "--print", "-o", output});
  ASSERT_EQ(0, run.status) << run.errors;
  const std::string after = run.output.substr(run.output.find("After:"));
  EXPECT_NE(std::string::npos, after.find("layer 1: {3:2/8 G4/8@s( A4/8 C5/8)} C5/4@a r/2")) << after;
  EXPECT_NE(std::string::npos, after.find("layer 2: {3:2/8 E4/8@s( F4/8 G4/8)} A4/4@a r/2")) << after;
  EXPECT_NE(std::string::npos, after.find("layer 3: {3:2/8 C4/8@s( D4/8 E4/8)} F4/4@a r/2")) << after;

  // Layer 1 writes the chord's slur and staccato in the input's order; the new layers as the host makes them.
  const VoiceMarkings voices = MarkingsOfVoices(output);
  EXPECT_EQ((std::map<int, std::string>{{1, " G4(@staccato A4 C5) C5@accent r"},
                                        {2, " E4@staccato( F4 G4) A4@accent r"},
                                        {3, " C4@staccato( D4 E4) F4@accent r"}}),
            voices.notes);
  // Each voice numbers its slur apart from the others, start and stop alike.
  std::set<std::string> numbers;
  for (const auto& voice : voices.slurNumbers) {
    EXPECT_EQ(1u, voice.second.size()) << "voice " << voice.first;
    numbers.insert(voice.second.begin(), voice.second.end());
  }
  EXPECT_EQ(3u, numbers.size());
  musicxml::MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadFile(output, &score));
  for (const auto& event : score.parts[0].measures[0].events)
    EXPECT_EQ(event.position < musicxml::MxFraction(1), event.timeModification.present) << "every voice keeps the triplet";
  std::string errors;
  EXPECT_EQ(std::vector<bool>{true}, testsupport::ValidateWithSchema({output}, &errors)) << errors;
}

TEST(ExplodeLayersTool, MarkingsStayOffRestsAndSlursBeforeTheSelectionAndNotesKeepTheirOwnNotations) {
  const auto slur = [](const char* type, int number) {
    return "<notations><slur number=\"" + std::to_string(number) + "\" type=\"" + type + "\"/></notations>";
  };
  const auto fingering = [](int finger, const std::string& more = std::string()) {
    return more + "<notations><technical><fingering>" + std::to_string(finger) + "</fingering></technical></notations>";
  };
  // Measure 1: a slur from the first chord (before the selection) to the last, one
  // from the second to the third. Measure 2: a single note with a staccato, then a
  // chord whose notes have their own fingerings and notehead.
  const std::string first = Chord({"C4", "E4"}, 4, "quarter", slur("start", 1)) +
                            Chord({"D4", "F4"}, 4, "quarter", slur("start", 2)) +
                            Chord({"E4", "G4"}, 4, "quarter", slur("stop", 2)) +
                            Chord({"F4", "A4"}, 4, "quarter", slur("stop", 1));
  const std::string second =
      testsupport::Note("G4", 8, "half", 1, "<notations><articulations><staccato/></articulations></notations>") +
      testsupport::Note("E4", 8, "half", 1, fingering(1)) +
      testsupport::Note("C5", 8, "half", 1, fingering(5, "<notehead>diamond</notehead>")).insert(6, "<chord/>");
  const testsupport::TempFolder temporary;
  const std::string input = temporary.Path() + "/marks.musicxml";
  const std::string output = temporary.Path() + "/exploded.musicxml";
  std::ofstream(input) << testsupport::ScoreWith(first, second);
  const ToolRun run = RunTool({input, "--start-offset", "1", "--print", "-o", output});
  ASSERT_EQ(0, run.status) << run.errors;
  const std::string after = run.output.substr(run.output.find("After:"));
  // The chord before the selection is left as it was, its pitches printed from the top down.
  EXPECT_NE(std::string::npos, after.find("layer 1: E4-C4/4( F4/4( G4/4) A4/4)")) << after;
  EXPECT_NE(std::string::npos, after.find("layer 2: r/4 D4/4( E4/4) F4/4")) << after;
  EXPECT_NE(std::string::npos, after.find("layer 1: G4/2@s C5/2")) << after;
  EXPECT_NE(std::string::npos, after.find("layer 2: r/2 E4/2")) << after;
  const VoiceMarkings voices = MarkingsOfVoices(output);
  EXPECT_EQ((std::map<int, std::string>{{1, " C4(+E4 F4( G4) A4) G4@staccato C5@fingering5@notehead-diamond"},
                                        {2, " r D4( E4) F4 r E4@fingering1"}}),
            voices.notes);
}

TEST(ExplodeLayersTool, WritesToStandardOutputWithADash) {
  const ToolRun run = RunTool({"--demo", "-o", "-"});
  ASSERT_EQ(0, run.status) << run.errors;
  musicxml::MxScore score;
  const musicxml::MxResult read = musicxml::MxReader::ReadMemory(run.output, "stdout", &score);
  EXPECT_TRUE(read) << read.Message();
  EXPECT_EQ(4u, score.parts.size());
}

// Runs the tool on a score written for the tests and reads what it wrote (no part when that fails).
musicxml::MxScore ExplodedTestScore(const std::string& name, const std::vector<std::string>& options = {}) {
  const testsupport::TempFolder temporary;
  std::vector<std::string> arguments{std::string(ZK_TEST_SCORES) + "/" + name, "-o", temporary.File("out.musicxml")};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ToolRun run = RunTool(arguments);
  EXPECT_EQ(0, run.status) << run.errors;
  musicxml::MxScore score;
  const musicxml::MxResult read = musicxml::MxReader::ReadFile(temporary.File("out.musicxml"), &score);
  EXPECT_TRUE(read) << read.Message();
  return score;
}

// Reads a score written for the tests (no part when that fails).
musicxml::MxScore ReadTestScore(const std::string& name) {
  musicxml::MxScore score;
  const musicxml::MxResult read = musicxml::MxReader::ReadFile(std::string(ZK_TEST_SCORES) + "/" + name, &score);
  EXPECT_TRUE(read) << read.Message();
  return score;
}

// Answers, per staff shown, the voice numbers of the events of measures first to last (from 1).
std::map<std::int32_t, std::set<std::int32_t>> VoicesPerStaff(const musicxml::MxScore& score, std::size_t first,
                                                              std::size_t last) {
  std::map<std::int32_t, std::set<std::int32_t>> voices;
  for (std::size_t m = first; m <= last && m <= score.parts[0].measures.size(); ++m)
    for (const auto& event : score.parts[0].measures[m - 1].events)
      voices[event.notes[0].displayStaff].insert(event.voice);
  return voices;
}

TEST(ExplodeLayersTool, KeepsTheVoiceNumbersOfStavesItLeavesAlone) {
  // The right hand's voices 1, 2 and 4 stay; the left hand's chords of voice 5
  // become voices 5, 6 and 7, numbers that readers put on the same staff.
  const musicxml::MxScore score = ExplodedTestScore("three-voices.musicxml");
  ASSERT_FALSE(score.parts.empty());
  auto voices = VoicesPerStaff(score, 1, 2);
  EXPECT_EQ((std::set<std::int32_t>{1, 2, 4}), voices[1]);
  EXPECT_EQ((std::set<std::int32_t>{5, 6, 7}), voices[2]);
}

TEST(ExplodeLayersTool, GivesAVoiceThatCrossedStavesANumberOfItsStaffWhereTheOtherStaffNeedsItsNumber) {
  // A voice belongs to one hand for readers (most of its events are there) but
  // is an inner voice of the other hand in measures 2-4. Exploding its own
  // hand there takes four numbers of that staff; the crossing voice's events
  // become a voice of the hand they are in instead of a fifth voice.
  struct Case {
    const char* score;
    std::set<std::int32_t> right, left;  // voices per staff in measures 2-4
  };
  const Case cases[] = {
      {"crossstaff-voices.musicxml", {1, 2, 3, 4}, {5, 6}},       // voice 2 of the right hand goes down
      {"crossstaff-voices-left.musicxml", {1, 2}, {5, 6, 7, 8}},  // voice 6 of the left hand goes up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    const musicxml::MxScore score = ExplodedTestScore(c.score, {"--measures", "2-4"});
    ASSERT_FALSE(score.parts.empty());
    auto later = VoicesPerStaff(score, 2, 4);
    EXPECT_EQ(c.right, later[1]);
    EXPECT_EQ(c.left, later[2]);
    // Measure 1 is left as it was read.
    const musicxml::MxScore input = ReadTestScore(c.score);
    EXPECT_EQ(VoicesPerStaff(input, 1, 1), VoicesPerStaff(score, 1, 1));
  }
}

TEST(ExplodeLayersTool, WritesATremoloNoteWithoutItsPartnerAsANoteOfItsOwnDuration) {
  // Measure 1: a tremolo between the chord C4-E4 and G4, then one between the
  // chords D4-F4 and B4-D5, each note a half note lasting a quarter.
  const musicxml::MxScore score = ExplodedTestScore("fingered-tremolo.musicxml");
  ASSERT_FALSE(score.parts.empty());
  std::map<std::int32_t, std::string> voices;
  for (const auto& event : score.parts[0].measures[0].events) {
    if (event.notes[0].displayStaff != 1) continue;
    std::string& line = voices[event.voice];
    line += event.rest ? "r" : std::string(1, event.notes[0].pitch.step) + std::to_string(event.notes[0].pitch.octave);
    line += std::string("/") + musicxml::NoteTypeName(event.value.type);
    pugi::xml_node tremolo = event.notes[0].source.child("notations").child("ornaments").child("tremolo");
    line += tremolo ? std::string(" ") + tremolo.attribute("type").value() : std::string();
    line += ", ";
  }
  EXPECT_EQ("E4/half start, G4/half stop, F4/half start, D5/half stop, ", voices[1]);
  EXPECT_EQ("C4/quarter, r/quarter, D4/half start, B4/half stop, ", voices[2]);
  EXPECT_EQ("r/quarter, r/quarter, r/quarter, r/quarter, ", voices[3]);
}

}  // namespace

namespace {

// Answers each <measure> of a MusicXML file as pugixml prints it.
std::vector<std::string> PrintedMeasures(const std::string& path) {
  std::vector<std::string> measures;
  pugi::xml_document document;
  if (!document.load_file(path.c_str())) return measures;
  for (pugi::xml_node measure : document.child("score-partwise").child("part").children("measure")) {
    std::ostringstream text;
    measure.print(text);
    measures.push_back(text.str());
  }
  return measures;
}

TEST(ExplodeLayersTool, WritesPlaceholderRestsBackWhereTheirLayerStaysEmpty) {
  // Voice 2 holds only unprinted rests in measures 1 and 2, voice 3 in
  // measure 3; measure 2 has a five-note chord, and voice 2 holds music in measure 4.
  const std::string input = std::string(ZK_TEST_SCORES) + "/placeholder-rests.musicxml";
  const testsupport::TempFolder temporary;
  const ToolRun run = RunTool({input, "-o", temporary.File("out.musicxml"), "--where-possible"});
  ASSERT_EQ(0, run.status) << run.errors;
  // The placeholders are no music: measures 1 and 3 are exploded.
  EXPECT_NE(std::string::npos,
            run.errors.find("exploded into 2 layers over measures 1, 3; measure 2 left alone: a chord of more than "
                            "four notes; measure 4 left alone: layer 2 holds music"))
      << run.errors;
  const std::vector<std::string> before = PrintedMeasures(input);
  const std::vector<std::string> after = PrintedMeasures(temporary.File("out.musicxml"));
  ASSERT_EQ(4u, before.size());
  ASSERT_EQ(4u, after.size());
  // Measure 1: layer 2 now holds the chords' lower notes, the placeholder is gone.
  EXPECT_EQ(std::string::npos, after[0].find("print-object")) << after[0];
  EXPECT_NE(std::string::npos, after[0].find("<voice>2</voice>")) << after[0];
  // Measures 2 and 4 are as they were read.
  EXPECT_EQ(before[1], after[1]);
  EXPECT_EQ(before[3], after[3]);
  // Measure 3: exploded into two layers, the placeholder of voice 3 written back unchanged.
  const std::size_t placeholder = before[2].find("<note print-object=\"no\">");
  ASSERT_NE(std::string::npos, placeholder);
  EXPECT_NE(std::string::npos, after[2].find(before[2].substr(placeholder))) << after[2];
  EXPECT_NE(std::string::npos, after[2].find("<voice>2</voice>")) << after[2];

  // Without the option the staff is left alone, now for its chord: every measure as it was.
  const ToolRun plain = RunTool({input, "-o", temporary.File("plain.musicxml")});
  ASSERT_EQ(0, plain.status) << plain.errors;
  EXPECT_NE(std::string::npos, plain.errors.find("left alone: layer 2 holds music (from measure 4); --where-possible "
                                                 "would explode measures 1, 3"))
      << plain.errors;
  EXPECT_EQ(before, PrintedMeasures(temporary.File("plain.musicxml")));
}

TEST(ExplodeLayersTool, WritesAChordTremoloMemberWithoutItsPartnerWithoutTheTremolosTimeModification) {
  // E4-G4 alternating with A3, each a dotted half with a 2:1 time modification
  // lasting a dotted quarter. Split, E4 and the rests beside it in the new
  // layers have no partner: a reader would take them at their written value.
  const musicxml::MxScore score = ExplodedTestScore("fingered-tremolo-chord.musicxml");
  ASSERT_FALSE(score.parts.empty());
  std::map<std::int32_t, std::string> voices;
  for (const auto& event : score.parts[0].measures[0].events) {
    std::string& line = voices[event.voice];
    line += event.rest ? "r" : std::string(1, event.notes[0].pitch.step) + std::to_string(event.notes[0].pitch.octave);
    line += std::string("/") + musicxml::NoteTypeName(event.value.type);
    line += std::string(std::size_t(event.value.dots), '.');
    line += event.timeModification.present ? " 2:1" : "";
    line += " " + event.duration.ToString() + ", ";
  }
  EXPECT_EQ("G4/half. 2:1 3/2, A3/half. 2:1 3/2, ", voices[1]);
  EXPECT_EQ("E4/quarter. 3/2, r/quarter. 3/2, ", voices[2]);
}

}  // namespace
