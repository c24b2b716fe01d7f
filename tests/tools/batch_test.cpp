// explode-layers on many files: the whole corpus into a folder in worker
// processes, against single-file runs; a broken file among them; the
// outputs' names and the checks made before anything is written.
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
using testsupport::RunTool;
using testsupport::ToolRun;

// Every file of the corpus; with sanitizers, where each run of the tool is
// many times slower, every sixth.
#ifdef ZK_SANITIZED_TOOL
constexpr std::size_t kCorpusStride = 6;
#else
// With a stride of 1 every file is taken; the check for at least 90 files is made on the full
// list, so even the sanitized stride of 6 still leaves at least 15 files in the batch.
constexpr std::size_t kCorpusStride = 1;
#endif

// Takes the vector by value and returns it sorted, so a folder listing and a list of expected
// names compare as sets of names whatever order each came in.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExplodeBatch, TheCorpusInTwoWorkersMatchesSingleRunsAndABrokenFileStopsNoOther) {
  const std::vector<std::string> files = testsupport::CorpusFiles();
  // Stops the test outright on a short corpus, so the batch below never runs on a near-empty list
  // and passes trivially.
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  std::vector<std::string> corpus;
  // Takes indices 0, kCorpusStride, 2·kCorpusStride and so on; with 90 files and a stride of 6
  // that is indices 0 to 84, 15 files.
  for (std::size_t i = 0; i < files.size(); i += kCorpusStride) corpus.push_back(files[i]);
  const testsupport::TempFolder folder;
  folder.Write("broken.musicxml", "<?xml version=\"1.0\"?>\n<score-partwise>\n<part id=\"P1\">\n");
  // The inputs are the kept corpus files in their listed order, then the broken file is inserted
  // at index size/2: with 15 files it lands at index 7, between the 7th and 8th.
  std::vector<std::string> inputs = corpus;
  // The broken file among the others, not last.
  inputs.insert(inputs.begin() + std::ptrdiff_t(inputs.size() / 2), folder.File("broken.musicxml"));

  std::vector<std::string> arguments = inputs;
  for (const char* option : {"-j", "2", "-o", "batch/", "--report"}) arguments.push_back(option);
  arguments.push_back(folder.File("batch.json"));
  // Counting from the end, the last three arguments are the relative "batch/", "--report" and the
  // report path, so index size-3 is the placeholder; it becomes the folder's full path with the
  // trailing slash that makes -o name a folder.
  arguments[arguments.size() - 3] = folder.File("batch") + "/";
  const ToolRun batch = RunTool(arguments);
  // Status 1 for a batch in which one file failed; the refusal tests below expect 2, and the other
  // files must still be written.
  EXPECT_EQ(1, batch.status) << batch.errors;
  EXPECT_NE(std::string::npos,
            batch.errors.find("explode-layers: " + folder.File("broken.musicxml") + ":3: not well-formed XML"))
      << batch.errors;
  // With N corpus files the batch handles N+1 inputs, e.g. "16 files: 15 done, 1 failed; "; the
  // stave count is appended once the single runs have been summed.
  const std::string summary =
      std::to_string(inputs.size()) + " files: " + std::to_string(corpus.size()) + " done, 1 failed; ";
  EXPECT_NE(std::string::npos, batch.errors.find("explode-layers: " + summary)) << batch.errors;

  // Every other file is written, under its own name and nothing else.
  std::vector<std::string> names;
  for (const std::string& file : corpus) names.push_back(testsupport::BaseName(file));
  // Sorted on both sides; an output for the broken file or a leftover temporary would show up as
  // an extra entry.
  EXPECT_EQ(Sorted(names), Sorted(testsupport::FolderEntries(folder.File("batch"))));

  // The nullptr callback and false for exceptions make malformed JSON yield a discarded value,
  // checked on the next line, instead of throwing.
  const json report = json::parse(folder.Read("batch.json"), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << folder.Read("batch.json");
  // One entry per input, in command-line order and including the broken file, so entries are
  // indexed by input position below.
  ASSERT_EQ(inputs.size(), report["files"].size());
  std::int32_t exploded = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    SCOPED_TRACE(input);
    const json& entry = report["files"][i];
    EXPECT_EQ(input, entry["input"]);
    // The broken file only needs the failed status; no single run is made for it.
    if (input == folder.File("broken.musicxml")) {
      EXPECT_EQ("failed", entry["status"]);
      continue;
    }
    const std::string name = testsupport::BaseName(input);
    // Each corpus file is run again alone into the test folder's root under its base name;
    // single.json is overwritten on every pass.
    const ToolRun single = RunTool({input, "-o", folder.File(name), "--report", folder.File("single.json")});
    ASSERT_EQ(0, single.status) << single.errors;
    // Compares the whole bytes of both outputs; EXPECT_TRUE keeps two full scores out of the
    // failure message.
    EXPECT_TRUE(folder.Read(name) == folder.Read("batch/" + name))
        << "the batch's output differs from the single run's";
    // The same report, printed and as data.
    const std::string staffLines = single.errors.substr(single.errors.find('\n') + 1);
    const std::string block = input + " -> " + folder.File("batch/" + name) + ":\n" + staffLines;
    EXPECT_NE(std::string::npos, batch.errors.find(block)) << single.errors;
    const json alone = json::parse(folder.Read("single.json"), nullptr, false);
    ASSERT_FALSE(alone.is_discarded());
    // The per-staff report data must match the single run's first and only file entry.
    EXPECT_EQ(alone["files"][0]["staves"], entry["staves"]);
    EXPECT_EQ(folder.File("batch/" + name), entry["output"]);
    // The batch's stave total is checked against this sum of every single run's stavesExploded.
    exploded += alone["summary"]["stavesExploded"].get<std::int32_t>();
  }
  EXPECT_NE(std::string::npos, batch.errors.find(summary + std::to_string(exploded) + " staves exploded\n"))
      << batch.errors;
  // The summary must hold exactly these four keys with these values; any extra key fails the
  // comparison.
  EXPECT_EQ(json({{"files", inputs.size()}, {"done", corpus.size()}, {"failed", 1}, {"stavesExploded", exploded}}),
            report["summary"]);
}

TEST(ExplodeBatch, OutputsTakeTheInputsNamesWithTheSuffix) {
  const testsupport::TempFolder folder;
  const std::string score = testsupport::ScoreWith(testsupport::Note("C4", 16, "whole"));
  folder.Write("first.musicxml", score);
  folder.Write("second.xml", score);
  // An input without an extension: the suffix goes on the end, giving third.exploded, while the
  // others get it before their extension.
  folder.Write("third", score);
  const std::vector<std::string> inputs = {folder.File("first.musicxml"), folder.File("second.xml"),
                                           folder.File("third")};
  struct Case {
    std::vector<std::string> options;
    const char* folder;
    std::vector<std::string> names;
  };
  // The cases run in order into one shared folder, so the third, which writes beside the inputs
  // and lists the test folder itself (folder name ""), also sees the plain and suffixed folders
  // the first two cases made.
  const Case cases[] = {
      {{"-o", folder.File("plain") + "/"}, "plain", {"first.musicxml", "second.xml", "third"}},
      {{"--output-dir", folder.File("suffixed"), "--suffix", ".exploded", "-j1"},
       "suffixed",
       {"first.exploded.musicxml", "second.exploded.xml", "third.exploded"}},
      // Into the inputs' own folder is fine once a suffix keeps the inputs apart.
      {{"-o", folder.Path(), "--suffix", "-x", "--jobs", "3"},
       "",
       {"first-x.musicxml", "first.musicxml", "plain", "second-x.xml", "second.xml", "suffixed", "third", "third-x"}},
  };
  for (const Case& test : cases) {
    std::vector<std::string> arguments = inputs;
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ(test.names, Sorted(testsupport::FolderEntries(folder.File(test.folder))));
    // Each input holds a single whole note, and the expected summary counts 0 staves exploded for
    // all 3 files.
    EXPECT_NE(std::string::npos, run.errors.find("3 files: 3 done, 0 failed; 0 staves exploded")) << run.errors;
  }
  // After the third case wrote first-x.musicxml next to it, the input must still hold the original
  // score.
  EXPECT_EQ(score, folder.Read("first.musicxml"));
}

TEST(ExplodeBatch, RefusesBeforeWritingAnythingWhenOutputsWouldClash) {
  const testsupport::TempFolder folder;
  const std::string score = testsupport::ScoreWith(testsupport::Note("C4", 16, "whole"));
  folder.Write("one/a.musicxml", score);  // fails: the folder does not exist yet
  // Makes both folders through the shell; a nonzero status stops the test before any case runs.
  ASSERT_EQ(0, system(("mkdir " + folder.File("one") + " " + folder.File("two")).c_str()));
  folder.Write("one/a.musicxml", score);
  folder.Write("two/a.musicxml", score);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The first two cases send an input's output onto the input itself, the third gives two inputs
  // the same base name a.musicxml in one folder, and the last four are option combinations refused
  // outright.
  const Case cases[] = {
      {{folder.File("one/a.musicxml"), "-o", folder.File("one") + "/"}, "is the input"},
      {{folder.File("two/a.musicxml"), folder.File("one/a.musicxml"), "--output-dir", folder.File("two")},
       "is the input"},
      {{folder.File("one/a.musicxml"), folder.File("two/a.musicxml"), "-o", folder.File("out/")},
       "would both be written to"},
      {{folder.File("one/a.musicxml"), folder.File("two/a.musicxml")}, "output folder"},
      {{folder.File("one/a.musicxml"), "-o", folder.File("out/"), "--print"}, "--print works on one input"},
      {{folder.File("one/a.musicxml"), "-o", folder.File("out/"), "-j", "0"}, "-j needs"},
      {{folder.File("one/a.musicxml"), "-o", folder.File("out.musicxml"), "--suffix", "-x"}, "--suffix"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    const ToolRun run = RunTool(test.arguments);
    // Status 2 marks a refusal, unlike the 1 the batch test expects for a file that failed during
    // processing.
    EXPECT_EQ(2, run.status) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(test.message)) << run.errors;
  }
  // None of the seven runs may have created out/, out.musicxml or anything else: the root still
  // holds only one and two.
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), Sorted(testsupport::FolderEntries(folder.Path())));
  EXPECT_EQ((std::vector<std::string>{"a.musicxml"}), testsupport::FolderEntries(folder.File("one")));
  EXPECT_EQ(score, folder.Read("one/a.musicxml"));
  EXPECT_EQ(score, folder.Read("two/a.musicxml"));
}

TEST(ExplodeBatch, ADryRunReportsEveryFileAndWritesNoScore) {
  const testsupport::TempFolder folder;
  const std::vector<std::string> corpus = testsupport::CorpusFiles();
  ASSERT_GE(corpus.size(), 3u);
  // A dry run with a folder output and a report: the report is the only file the expectations
  // below allow to appear.
  const ToolRun run = RunTool(
      {corpus[0], corpus[1], corpus[2], "--dry-run", "-o", folder.File("out/"), "--report", folder.File("dry.json")});
  EXPECT_EQ(0, run.status) << run.errors;
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(std::string::npos, run.errors.find(corpus[std::size_t(i)] + " (nothing written):"));
  // Not even the output folder out/ may be created.
  EXPECT_EQ(std::vector<std::string>{"dry.json"}, testsupport::FolderEntries(folder.Path()));
  const json report = json::parse(folder.Read("dry.json"), nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_TRUE(report["dryRun"].get<bool>());
  EXPECT_EQ(3, report["summary"]["done"]);
  // No entry names an output, since none was written.
  for (const json& file : report["files"]) EXPECT_TRUE(file["output"].is_null());
}

TEST(ExplodeBatch, HelpShowsOneFileAndManyFiles) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(0, help.status);
  // The single-file usage must end at its newline, so it is a line of its own; the other texts are
  // matched anywhere in the help.
  for (const char* use :
       {"explode-layers [options] INPUT -o OUTPUT\n", "explode-layers [options] INPUT... -o DIR/", "--output-dir DIR",
        "--suffix TEXT", "-j, --jobs N", "--dry-run", "--quiet", "--report FILE.json"})
    EXPECT_NE(std::string::npos, help.output.find(use)) << use;
}

TEST(ExplodeBatch, ShowsAProgressLineOnATerminalOnly) {
  const testsupport::TempFolder folder;
  const std::string score = testsupport::ScoreWith(testsupport::Note("C4", 16, "whole"));
  folder.Write("a.musicxml", score);
  folder.Write("b.musicxml", score);
  // Two inputs and -j 1, so at most one progress line, "1 of 2", appears before the summary.
  const std::string arguments =
      folder.File("a.musicxml") + " " + folder.File("b.musicxml") + " -j 1 -o " + folder.File("out") + "/";
  // script(1) gives the tool a terminal and copies what it shows.
  const std::string command = "script -qec '" + testsupport::ToolPath() + " " + arguments +
                              "' /dev/null < /dev/null > " + folder.File("terminal.txt");
  // The script command's -e passes on the tool's exit status and -c runs the command line; its own
  // log goes to /dev/null while what the terminal shows goes to terminal.txt.
  ASSERT_EQ(0, std::system(command.c_str()));
  const std::string terminal = folder.Read("terminal.txt");
  // The carriage return brings the cursor back to the start of the line, so each progress line
  // overwrites the one before.
  EXPECT_NE(std::string::npos, terminal.find("\rexplode-layers: 1 of 2 files done")) << terminal;
  EXPECT_EQ(std::string::npos, terminal.find("2 of 2 files done")) << terminal;  // the summary takes its place
  EXPECT_NE(std::string::npos, terminal.find("2 files: 2 done, 0 failed")) << terminal;

  // The same two inputs run without script, where the expectations require that neither progress
  // text nor a carriage return appear.
  const ToolRun piped = RunTool({folder.File("a.musicxml"), folder.File("b.musicxml"), "-o", folder.File("piped/")});
  EXPECT_EQ(0, piped.status) << piped.errors;
  EXPECT_EQ(std::string::npos, piped.errors.find("files done")) << piped.errors;
  EXPECT_EQ(std::string::npos, piped.errors.find('\r')) << piped.errors;
}

}  // namespace
