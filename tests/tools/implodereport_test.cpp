// What explode-layers --implode tells about each staff, printed and as JSON:
// one small two-measure score per outcome and per reason a measure is left alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/musicxml/scoretext.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/toolrun.h"

namespace {

using nlohmann::json;
using testsupport::Note;
using testsupport::RunTool;
using testsupport::ToolRun;

// Builds a MusicXML backup element that moves the position back by `duration` divisions;
// Backup(16) undoes a whole 4/4 measure at 4 divisions per quarter, so the second voice starts
// again at the measure's start.
std::string Backup(int duration) { return "<backup><duration>" + std::to_string(duration) + "</duration></backup>"; }

// Two voices of a measure of 4/4 (divisions 4).
std::string Voices(const std::string& first, const std::string& second) { return first + Backup(16) + second; }

// Each case runs the tool on its own score and checks the line printed on standard error against
// the staff's entry in the JSON report, so that the two stay in step.
TEST(ImplodeReport, TellsWhichLayersWentIntoLayer1AndWhyMeasuresStayed) {
  struct Case {
    const char* name;
    std::string score;
    std::vector<std::string> options;
    const char* outcome;  // the JSON code
    std::string text;     // what the staff's line says after its label
    json details;         // the outcome's fields in the JSON report
  };
  // Two half notes of 8 divisions each fill a 16-division measure; lowHalves passes the extra
  // argument 2, and the cases expect layer 2 to be what goes into layer 1.
  const std::string halves = Note("E4", 8, "half") + Note("F4", 8, "half");
  const std::string lowHalves = Note("C4", 8, "half", 2) + Note("D4", 8, "half", 2);
  // In the third case a forward fills measure 1 of the first voice with no notes, and measure 2
  // has a single voice, so only measure 1 is named as left alone; the last case has no details, so
  // the field loop checks nothing more.
  const Case cases[] = {
      {"both measures implode",
       testsupport::ScoreWith(Voices(halves, lowHalves), Voices(halves, lowHalves)),
       {},
       "imploded",
       "imploded layer 2 into layer 1 over measures 1-2",
       {{"imploded", {2}}, {"measures", {{1, 2}}}, {"leftAlone", json::array()}}},
      {"the rhythms differ in measure 2",
       testsupport::ScoreWith(Voices(halves, lowHalves), Voices(Note("E4", 16, "whole"), lowHalves)),
       {},
       "imploded",
       "imploded layer 2 into layer 1 over measure 1; left alone: measure 2 (the layers' rhythms or tuplets differ)",
       {{"imploded", {2}},
        {"measures", {{1, 1}}},
        {"leftAlone",
         {{{"reason", "rhythms-differ"}, {"text", "the layers' rhythms or tuplets differ"}, {"measures", {{2, 2}}}}}}}},
      {"layer 1 empty where layer 2 holds notes",
       testsupport::ScoreWith(Voices("<forward><duration>16</duration></forward>", lowHalves), halves),
       {},
       "no-measure-imploded",
       "left alone: measure 1 (layer 1 is empty)",
       {{"imploded", json::array()},
        {"measures", json::array()},
        {"leftAlone", {{{"reason", "layer-1-empty"}, {"text", "layer 1 is empty"}, {"measures", {{1, 1}}}}}}}},
      {"one voice only",
       testsupport::ScoreWith(halves, halves),
       {},
       "nothing-to-implode",
       "left alone: layers 2 to 4 hold nothing in the selection",
       json::object()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const testsupport::TempFolder folder;
    folder.Write("in.musicxml", test.score);
    std::vector<std::string> arguments = {"--implode", folder.File("in.musicxml"), "-o", folder.File("out.musicxml"),
                                          "--report", folder.File("report.json")};
    // Extra options go after the files; every case here has none.
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(0, run.status) << run.errors;
    // The printed report is a header naming input and output, then one indented line per staff
    // with its label before the outcome text.
    EXPECT_EQ(folder.File("in.musicxml") + " -> " + folder.File("out.musicxml") + ":\n  staff 1 (Piano): " + test.text +
                  "\n",
              run.errors);
    // Parsing without exceptions marks bad JSON as discarded, and the next assertion turns that
    // into a failure that shows the file.
    const json report = json::parse(folder.Read("report.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << folder.Read("report.json");
    const json& staff = report["files"][0]["staves"][0];
    EXPECT_EQ(test.outcome, staff["outcome"]);
    EXPECT_EQ(test.text, staff["text"]);
    // changed must be true exactly when the outcome is imploded.
    EXPECT_EQ(std::string(test.outcome) == "imploded", staff["changed"].get<bool>());
    for (const auto& field : test.details.items()) EXPECT_EQ(field.value(), staff[field.key()]) << field.key();
    const bool imploded = std::string(test.outcome) == "imploded";
    // The summary counts imploded staves only when some staff was imploded.
    EXPECT_EQ(imploded, report["summary"].contains("stavesImploded"));
  }
}

// Combining --implode with an explode option must end with status 2 and an error message, and
// reading the output path must give an empty string.
TEST(ImplodeReport, RefusesTheExplodesOptions) {
  const testsupport::TempFolder folder;
  folder.Write("in.musicxml", testsupport::ScoreWith(Note("C4", 16, "whole")));
  const ToolRun run = RunTool({"--implode", "--duplicate-unisons", folder.File("in.musicxml"), "-o",
                               folder.File("out.musicxml")});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.errors.find("--implode cannot be combined")) << run.errors;
  EXPECT_EQ("", folder.Read("out.musicxml")) << "nothing is written";
}

}  // namespace
