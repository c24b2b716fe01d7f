// What explode-layers tells about each staff, printed and as JSON: one small
// score per reason a staff is left alone, --quiet, --dry-run and the report
// of a file that fails.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/musicxml/corpus.h"
#include "tests/musicxml/scoretext.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/toolrun.h"

namespace {

using nlohmann::json;
using testsupport::Note;
using testsupport::RunTool;
using testsupport::ToolRun;

// The notes of a chord, lowest first, each after the first marked as part of the chord.
std::string Chord(const std::vector<std::string>& pitches, int duration, const char* type, int voice = 1) {
  // Builds the chord by concatenating one Note per pitch, so the pitches are written in the order
  // given; for {"C4", "E4", "G4"} the first note stays plain and the other two each gain a chord
  // marker.
  std::string text;
  for (std::size_t i = 0; i < pitches.size(); ++i) {
    std::string note = Note(pitches[i], duration, type, voice);
    // The insert position is just past the opening "<note>" tag, so "<chord/>" becomes the note's
    // first child; this relies on Note's text beginning with exactly that tag.
    if (i > 0) note.insert(std::string("<note>").size(), "<chord/>");
    text += note;
  }
  return text;
}

// Rewinds by the given duration; with 16, a whole measure in these scores, the voice-2 note that
// follows starts together with voice 1's note at the measure's start.
std::string Backup(int duration) { return "<backup><duration>" + std::to_string(duration) + "</duration></backup>"; }

json ReadJson(const std::string& text) {
  // Parsing without exceptions turns text that is not JSON into a discarded value, which the
  // expectation below reports with the text instead of ending the test with a throw.
  json parsed = json::parse(text, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON:\n" << text;
  return parsed;
}

// Each case is a two-measure score run through the tool with --report; the printed staff line and
// the JSON staff entry must agree on both the outcome code and the text.
TEST(ExplodeReport, NamesTheRightReasonForEachStaffInPrintAndInJson) {
  struct Case {
    const char* name;
    std::string score;
    std::vector<std::string> options;
    const char* outcome;  // the JSON code
    std::string text;     // what the staff's line says after its label
  };
  // The second and third cases share one score and differ only in --where-possible, which turns
  // "other-layer-holds-music" into an explode of measure 1 with measure 2 reported as left alone;
  // the last case expects "nothing-selected" although both measures hold chords.
  const Case cases[] = {
      {"chords of three notes in measure 1 only",
       testsupport::ScoreWith(Chord({"C4", "E4", "G4"}, 8, "half") + Chord({"D4", "F4"}, 8, "half"),
                              Note("C4", 16, "whole")),
       {},
       "exploded",
       "exploded into 3 layers over measure 1"},
      {"a second voice in measure 2",
       testsupport::ScoreWith(Chord({"C4", "E4"}, 16, "whole"),
                              Note("C4", 16, "whole") + Backup(16) + Note("C5", 16, "whole", 2)),
       {},
       "other-layer-holds-music",
       "left alone: layer 2 holds music (from measure 2); --where-possible would explode measure 1"},
      {"a second voice in measure 2, exploded where possible",
       testsupport::ScoreWith(Chord({"C4", "E4"}, 16, "whole"),
                              Note("C4", 16, "whole") + Backup(16) + Note("C5", 16, "whole", 2)),
       {"--where-possible"},
       "exploded",
       "exploded into 2 layers over measure 1; measure 2 left alone: layer 2 holds music"},
      {"a five-note chord in measure 2",
       testsupport::ScoreWith(Chord({"C4", "E4"}, 16, "whole"), Chord({"C4", "E4", "G4", "B4", "D5"}, 16, "whole")),
       {},
       "chord-too-large",
       "left alone: a chord of more than four notes (first in measure 2, the largest has 5); --where-possible would "
       "explode measure 1"},
      {"single notes",
       testsupport::ScoreWith(Note("C4", 8, "half") + Note("D4", 8, "half"), Note("E4", 16, "whole")),
       {},
       "no-chords",
       "left alone: no chords (single notes only)"},
      {"nothing after the selection's start",
       testsupport::ScoreWith(Chord({"C4", "E4"}, 16, "whole"), Chord({"D4", "F4"}, 16, "whole")),
       {"--measures", "1-1", "--start-offset", "2"},
       "nothing-selected",
       "left alone: nothing of the staff in the selection"},
  };
  for (const Case& test : cases) {
    // All cases run inside one test, so the trace names the case behind any failure.
    SCOPED_TRACE(test.name);
    // A fresh folder per case keeps one case's output and report from being read by the next.
    const testsupport::TempFolder folder;
    folder.Write("in.musicxml", test.score);
    std::vector<std::string> arguments = {folder.File("in.musicxml"), "-o", folder.File("out.musicxml"), "--report",
                                          folder.File("report.json")};
    // Case options follow the fixed input, -o and --report arguments.
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    const ToolRun run = RunTool(arguments);
    // An ASSERT inside the loop returns from the whole test, so the remaining cases are not run
    // after a nonzero status.
    ASSERT_EQ(0, run.status) << run.errors;
    const std::string line = "staff 1 (Piano): " + test.text;
    // The whole error stream must equal the "input -> output:" header plus one indented staff
    // line, so any extra printed line fails the case.
    EXPECT_EQ(folder.File("in.musicxml") + " -> " + folder.File("out.musicxml") + ":\n  " + line + "\n", run.errors);

    const json report = ReadJson(folder.Read("report.json"));
    // On failure the whole report is shown, indented by two spaces.
    ASSERT_EQ(1u, report["files"].size()) << report.dump(2);
    const json& file = report["files"][0];
    EXPECT_EQ(folder.File("in.musicxml"), file["input"]);
    EXPECT_EQ(folder.File("out.musicxml"), file["output"]);
    EXPECT_EQ("done", file["status"]);
    ASSERT_EQ(1u, file["staves"].size());
    const json& staff = file["staves"][0];
    EXPECT_EQ(1, staff["staff"]);
    EXPECT_EQ("P1", staff["part"]);
    EXPECT_EQ("Piano", staff["partName"]);
    EXPECT_EQ(test.outcome, staff["outcome"]);
    EXPECT_EQ(test.text, staff["text"]);
    // "changed" is expected true exactly when the outcome is "exploded".
    EXPECT_EQ(std::string(test.outcome) == "exploded", staff["changed"].get<bool>());
    // The summary counts one file, done and not failed, and one exploded staff only in the
    // "exploded" cases.
    EXPECT_EQ(json({{"files", 1},
                    {"done", 1},
                    {"failed", 0},
                    {"stavesExploded", test.outcome == std::string("exploded") ? 1 : 0}}),
              report["summary"]);
  }
}

TEST(ExplodeReport, JsonCarriesTheDetailsOfEachOutcome) {
  // The demo score shows three outcomes on five staves of four parts.
  const testsupport::TempFolder folder;
  // --demo takes no input file; --dry-run still writes the report.
  const ToolRun run = RunTool({"--demo", "--dry-run", "--report", folder.File("report.json")});
  ASSERT_EQ(0, run.status) << run.errors;
  const json report = ReadJson(folder.Read("report.json"));
  EXPECT_TRUE(report["dryRun"].get<bool>());
  const json& staves = report["files"][0]["staves"];
  // Five staves are required, yet only the first, fourth and fifth are compared field by field
  // below; the loop after that checks every staff's printed line.
  ASSERT_EQ(5u, staves.size()) << report.dump(2);
  const json expected[] = {
      {{"staff", 1},
       {"part", "P1"},
       {"partName", "Choir"},
       {"staffInPart", 1},
       {"partStaves", 2},
       {"outcome", "exploded"},
       {"text", "exploded into 4 layers over measures 1-4"},
       {"changed", true},
       {"layers", 4},
       {"measures", {{1, 4}}}},
      {{"staff", 4},
       {"part", "P3"},
       {"partName", "Strings"},
       {"staffInPart", 1},
       {"partStaves", 1},
       {"outcome", "other-layer-holds-music"},
       {"text", "left alone: layer 2 holds music (from measure 1)"},
       {"changed", false},
       {"layer", 2},
       {"measure", 1}},
      {{"staff", 5},
       {"part", "P4"},
       {"partName", "Harp"},
       {"staffInPart", 1},
       {"partStaves", 1},
       {"outcome", "chord-too-large"},
       {"text",
        "left alone: a chord of more than four notes (first in measure 1, the largest has 5); --where-possible would "
        "explode measures 2-4"},
       {"changed", false},
       {"notes", 5},
       {"measure", 1},
       {"wherePossible", {{2, 4}}}},
  };
  // Array indexes 0, 3 and 4 hold staves 1, 4 and 5, as the "staff" values in expected show.
  EXPECT_EQ(expected[0], staves[0]);
  EXPECT_EQ(expected[1], staves[3]);
  EXPECT_EQ(expected[2], staves[4]);
  // Every printed staff line is the JSON's label and text.
  for (const json& staff : staves) {
    // The label stops at the part name, and the text is looked for after the closing "): ", so
    // both searches work for any staff.
    const std::string label =
        "staff " + std::to_string(staff["staff"].get<int>()) + " (" + staff["partName"].get<std::string>();
    EXPECT_NE(std::string::npos, run.errors.find(label)) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find("): " + staff["text"].get<std::string>() + "\n")) << run.errors;
  }
}

TEST(ExplodeReport, JsonListsThePassagesOfAStaffExplodedWherePossible) {
  // Measure 2 has a second voice, measure 3 a five-note chord, measure 4 single notes.
  const testsupport::TempFolder folder;
  // The measures after the first, each closing the one before.
  const std::string later = Note("C4", 16, "whole") + Backup(16) + Note("C5", 16, "whole", 2) +
                            "</measure>\n<measure number=\"3\">" +
                            Chord({"C4", "E4", "G4", "B4", "D5"}, 16, "whole") +
                            "</measure>\n<measure number=\"4\">" + Note("D4", 16, "whole");
  // ScoreWith puts the three-note chord in measure 1 and `later` after it, which supplies the
  // contents of measures 2 to 4 and the tags that separate them.
  folder.Write("in.musicxml", testsupport::ScoreWith(Chord({"C4", "E4", "G4"}, 16, "whole"), later));
  const ToolRun run = RunTool({folder.File("in.musicxml"), "--dry-run", "--where-possible", "--report",
                               folder.File("report.json")});
  ASSERT_EQ(0, run.status) << run.errors;
  const json staff = ReadJson(folder.Read("report.json"))["files"][0]["staves"][0];
  EXPECT_EQ("exploded", staff["outcome"]);
  // The text lists exploded and single-note passages first, in measure order, then the passages
  // left alone, matching the two arrays checked below.
  EXPECT_EQ(
      "exploded into 3 layers over measure 1; measure 4 left alone: no chords (single notes only); measure 2 left "
      "alone: layer 2 holds music; measure 3 left alone: a chord of more than four notes",
      staff["text"]);
  // A measure of single notes counts as a passage with 0 layers rather than as one left alone.
  EXPECT_EQ(json::parse(R"([{"measures": [1, 1], "outcome": "exploded", "layers": 3},
                            {"measures": [4, 4], "outcome": "no-chords", "layers": 0}])"),
            staff["passages"]);
  EXPECT_EQ(json::parse(R"([{"measures": [2, 2], "outcome": "other-layer-holds-music", "layer": 2},
                            {"measures": [3, 3], "outcome": "chord-too-large"}])"),
            staff["leftAlone"]);
  // "measures" lists only the exploded range, here measure 1 to measure 1.
  EXPECT_EQ(json({{1, 1}}), staff["measures"]);
}

TEST(ExplodeReport, QuietPrintsErrorsOnlyAndADryRunWritesNoScore) {
  const testsupport::TempFolder folder;
  // A two-note chord in one measure is enough for an explode into 2 layers, as the dry run below
  // expects.
  folder.Write("in.musicxml", testsupport::ScoreWith(Chord({"C4", "E4"}, 16, "whole")));
  const std::string input = folder.File("in.musicxml");

  const ToolRun quiet = RunTool({input, "-o", folder.File("out.musicxml"), "--quiet"});
  EXPECT_EQ(0, quiet.status);
  // A successful quiet run prints nothing at all.
  EXPECT_EQ("", quiet.errors);
  EXPECT_FALSE(folder.Read("out.musicxml").empty());

  const ToolRun dry =
      RunTool({input, "-o", folder.File("dry.musicxml"), "--dry-run", "--report", folder.File("dry.json")});
  EXPECT_EQ(0, dry.status) << dry.errors;
  // A dry run's header puts "(nothing written)" where an ordinary run prints the arrow and the
  // output path.
  EXPECT_NE(std::string::npos,
            dry.errors.find(input + " (nothing written):\n  staff 1 (Piano): exploded into 2 layers"))
      << dry.errors;
  const json report = ReadJson(folder.Read("dry.json"));
  EXPECT_TRUE(report["dryRun"].get<bool>());
  // A dry run reports no output path, even though -o was given.
  EXPECT_TRUE(report["files"][0]["output"].is_null());
  EXPECT_EQ("exploded", report["files"][0]["staves"][0]["outcome"]);
  std::vector<std::string> left = testsupport::FolderEntries(folder.Path());
  std::sort(left.begin(), left.end());
  // The dry run leaves no dry.musicxml behind; out.musicxml remains from the quiet run.
  EXPECT_EQ((std::vector<std::string>{"dry.json", "in.musicxml", "out.musicxml"}), left);

  // A file that fails: the error is printed even when quiet, and the report says why.
  folder.Write("broken.musicxml", "<score-partwise>\n<part>\n");
  // The broken score has an unclosed part and an unclosed score-partwise, so reading it fails.
  const ToolRun broken = RunTool({folder.File("broken.musicxml"), "-o", folder.File("b.musicxml"), "--quiet",
                                  "--report", folder.File("broken.json")});
  // A failed file makes the tool exit with status 1.
  EXPECT_EQ(1, broken.status);
  EXPECT_NE(std::string::npos, broken.errors.find(folder.File("broken.musicxml") + ":")) << broken.errors;
  const json failed = ReadJson(folder.Read("broken.json"));
  EXPECT_EQ("failed", failed["files"][0]["status"]);
  EXPECT_TRUE(failed["files"][0]["output"].is_null());
  // The report's error text must appear in the printed errors, so the two say the same thing.
  EXPECT_NE(std::string::npos, broken.errors.find(failed["files"][0]["error"].get<std::string>())) << broken.errors;
  // The summary still counts the failed file among the files.
  EXPECT_EQ(json({{"files", 1}, {"done", 0}, {"failed", 1}, {"stavesExploded", 0}}), failed["summary"]);
  // No score content is left at the requested output path of the failed file.
  EXPECT_TRUE(folder.Read("b.musicxml").empty());
}

}  // namespace
