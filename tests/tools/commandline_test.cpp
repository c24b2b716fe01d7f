// explode-layers as users of command-line tools expect it: no file it writes
// is another it writes or an input, every destination is checked before the
// first is written, special files are written straight, a replaced output
// keeps its mode and its symbolic link, an interrupted write leaves no
// temporary file, usage errors take one line, and --version, --opt=value,
// "-" for standard input and --print behave as in other tools.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/musicxml/corpus.h"
#include "tests/musicxml/scoretext.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/toolrun.h"

namespace {

using testsupport::RunTool;
using testsupport::TempFolder;
using testsupport::ToolRun;

// A score of two measures with two-note chords; no file the tool writes in these tests is as short.
const char kScore[] = "/edge/21b-Chords-TwoNotes.xml";
// Put into old.musicxml and into outputs before a run, so a file the tool left alone is told apart
// from one it replaced.
const char kOld[] = "the file as it was before the run\n";

// Reads the corpus score anew on every call; cases compare in.musicxml against it after each run.
std::string Input() { return testsupport::ReadWholeFile(testsupport::CorpusDir() + kScore); }

// Names files in the test's folder: "@out.musicxml" and "--output=@out.musicxml".
std::vector<std::string> InFolder(const TempFolder& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  for (const std::string& argument : arguments) {
    const std::size_t at = argument.find('@');
    // An argument names a file when '@' starts it or directly follows '='; e.g.
    // "--output=@out.musicxml" has '@' at 9 and '=' at 8, giving "--output=" plus the folder path
    // of out.musicxml. The at == 0 test comes first, so argument[at - 1] is never read at index
    // -1.
    const bool named = at == 0 || (at != std::string::npos && argument[at - 1] == '=');
    paths.push_back(named ? argument.substr(0, at) + folder.File(argument.substr(at + 1)) : argument);
  }
  return paths;
}

// Counts newline characters, so a one-line message ending in '\n' counts 1 and one without its
// final newline counts 0.
std::size_t LineCount(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// Uses lstat, which does not follow a symbolic link, so a dangling link or a FIFO still counts as
// existing.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Files whose name shows a temporary output left behind.
std::vector<std::string> Leftovers(const std::string& folder) {
  // Only names containing ".tmp-" count; other files in the folder are ignored.
  std::vector<std::string> left;
  for (const std::string& name : testsupport::FolderEntries(folder))
    if (name.find(".tmp-") != std::string::npos) left.push_back(name);
  return left;
}

// Each run starts in a fresh folder holding in.musicxml (the score),
// old.musicxml (kOld), an empty file, and the folder sub/.
struct Case {
  // Label passed to SCOPED_TRACE so a failure names its case.
  const char* what;
  std::vector<std::string> arguments;
  // Expected exit status: 2 where the command line itself is refused, 1 where a file or folder
  // fails when checked.
  int status;
  const char* message;                // found in standard error
  std::vector<const char*> untouched;  // files that must not exist afterwards, or still hold what they held
};

TEST(CommandLine, RefusesOrFailsBeforeWritingAnything) {
  // "sub/../r.xml" and "r.xml" name one file that does not exist yet, so the tool must tell them
  // apart by path, not by an existing file; the "cannot write" and "is a folder" cases fail with 1
  // instead of 2.
  const Case cases[] = {
      {"the report is the output", {"@in.musicxml", "-o", "@r.musicxml", "--report", "@r.musicxml"}, 2,
       "are the same file", {"r.musicxml"}},
      {"the report is the preview page",
       {"@in.musicxml", "-o", "@out.musicxml", "--report", "@p.html", "--preview", "@p.html"}, 2,
       "are the same file", {"out.musicxml", "p.html"}},
      {"the report is an output of the batch",
       {"@in.musicxml", "@old.musicxml", "-o", "@out/", "--report", "@out/in.musicxml"}, 2, "are the same file",
       {"out"}},
      {"the report is the input", {"@in.musicxml", "-o", "@out.musicxml", "--report", "@in.musicxml"}, 2,
       "is the input", {"out.musicxml", "in.musicxml"}},
      {"the output is the input", {"@in.musicxml", "-o", "@in.musicxml"}, 2, "is the input", {"in.musicxml"}},
      {"the same new file spelled twice", {"@in.musicxml", "-o", "@r.xml", "--report", "@sub/../r.xml"}, 2,
       "are the same file", {"r.xml"}},
      {"the preview page is an existing output",
       {"@in.musicxml", "-o", "@old.musicxml", "--preview", "@old.musicxml"}, 2, "are the same file",
       {"old.musicxml"}},
      {"the report cannot be written", {"@in.musicxml", "-o", "@out.musicxml", "--report", "@no/r.json"}, 1,
       "cannot write the report", {"out.musicxml"}},
      {"the page cannot be written", {"@in.musicxml", "-o", "@old.musicxml", "--preview", "@no/p.html"}, 1,
       "cannot write the preview page", {"old.musicxml"}},
      {"the report is a folder", {"@in.musicxml", "-o", "@out.musicxml", "--report", "@sub"}, 1, "is a folder",
       {"out.musicxml"}},
      {"an output that is not MusicXML", {"@in.musicxml", "-o", "@out.pdf"}, 2, "not a MusicXML file",
       {"out.pdf"}},
      {"an input folder", {"@sub", "-o", "@out.musicxml"}, 1, "sub is a folder", {"out.musicxml"}},
      {"an empty input", {"@empty.musicxml", "-o", "@old.musicxml"}, 1, "empty.musicxml is empty",
       {"old.musicxml"}},
      {"standard input among several inputs", {"-", "@in.musicxml", "-o", "@out/"}, 2, "standard input", {"out"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const TempFolder folder;
    // Each case gets a fresh folder, so an output left by one case cannot satisfy or spoil the
    // next.
    folder.Write("in.musicxml", Input());
    folder.Write("old.musicxml", kOld);
    folder.Write("empty.musicxml", "");
    std::filesystem::create_directory(folder.File("sub"));
    const ToolRun run = RunTool(InFolder(folder, test.arguments));
    EXPECT_EQ(test.status, run.status) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(test.message)) << run.errors;
    // Every refusal must fit on exactly one line of standard error.
    EXPECT_EQ(1u, LineCount(run.errors)) << run.errors;
    // in.musicxml and old.musicxml must keep their content; every other listed name must not exist
    // at all, whether as a file, folder or link.
    for (const char* name : test.untouched) {
      const std::string path = folder.File(name);
      if (std::string(name) == "in.musicxml")
        EXPECT_EQ(Input(), folder.Read(name));
      else if (std::string(name) == "old.musicxml")
        EXPECT_EQ(kOld, folder.Read(name));
      else
        EXPECT_FALSE(Exists(path)) << name;
    }
    // A refused run must leave no temporary output behind either.
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
  }
}

TEST(CommandLine, UsageErrorsTakeOneLineAndDataErrorsAreNoUsageErrors) {
  const std::string input = testsupport::CorpusDir() + kScore;
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
    bool usage;  // followed by "see --help"
  } cases[] = {
      {{"--frobnicate", input, "-o", "/dev/null"}, 2, "unknown option --frobnicate", true},
      {{input}, 2, "-o OUTPUT", true},
      {{}, 2, "an input file is needed", true},
      {{input, "-o", "/dev/null", "--quiet=yes"}, 2, "--quiet takes no value", true},
      {{input, "-o", "/dev/null", "--measures=3-1"}, 2, "--measures needs a range", true},
      {{input, "-o", "/dev/null", "--measures", "1-9"}, 1, "--measures 1-9: the score has 2 measures", false},
      {{input, "-o", "/dev/null", "--staves=2-2"}, 1, "--staves 2-2: the score has 1 staves", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.message);
    const ToolRun run = RunTool(test.arguments);
    EXPECT_EQ(test.status, run.status) << run.errors;
    EXPECT_EQ(1u, LineCount(run.errors)) << run.errors;
    // rfind with position 0 only checks the start, so this holds exactly when the message begins
    // with the tool's name.
    EXPECT_EQ(0u, run.errors.rfind("explode-layers: ", 0)) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find(test.message)) << run.errors;
    // Only usage errors point to --help; a measure or staff range the score cannot satisfy (status
    // 1) must not.
    EXPECT_EQ(test.usage, run.errors.find("see --help") != std::string::npos) << run.errors;
    // Errors go to standard error alone; nothing may reach standard output.
    EXPECT_TRUE(run.output.empty()) << run.output;
  }
}

TEST(CommandLine, VersionComesFromTheProject) {
  for (const char* option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const ToolRun run = RunTool({option});
    EXPECT_EQ(0, run.status) << run.errors;
    // ZK_PROJECT_VERSION is a macro this file does not define, so it must come from the build; the
    // output must be exactly the name, a space, the version and a newline.
    EXPECT_EQ(std::string("explode-layers ") + ZK_PROJECT_VERSION + "\n", run.output);
    EXPECT_TRUE(run.errors.empty()) << run.errors;
  }
}

TEST(CommandLine, OptionValuesAfterAnEqualsSignAndStandardInput) {
  const TempFolder folder;
  folder.Write("in.musicxml", Input());
  folder.Write("empty.musicxml", "");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* standardInput;
  } cases[] = {
      {"--opt=value",
       {"@in.musicxml", "--output=@out.musicxml", "--measures=1-2", "--staves=1-1", "--start-offset=0",
        "--report=@out.json", "--jobs=1"},
       "/dev/null"},
      {"standard input", {"-", "-o", "@out.musicxml", "--report", "@out.json"}, "in.musicxml"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // An absolute path is used as given; any other name is taken inside the test folder.
    const std::string standardInput =
        test.standardInput[0] == '/' ? std::string(test.standardInput) : folder.File(test.standardInput);
    // The second argument is the file handed to the tool as its standard input; the option case
    // gives /dev/null, since it reads its input from a named file.
    const ToolRun run = RunTool(InFolder(folder, test.arguments), standardInput);
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_NE(std::string::npos, folder.Read("out.musicxml").find("<score-partwise")) << folder.Read("out.musicxml");
    EXPECT_NE(std::string::npos, folder.Read("out.json").find("\"exploded\"")) << folder.Read("out.json");
    // Both outputs are removed so the next case's checks see only what that case wrote.
    std::filesystem::remove(folder.File("out.musicxml"));
    std::filesystem::remove(folder.File("out.json"));
  }
  // An empty standard input is a data error with status 1, and no output file may be created for
  // it.
  const ToolRun empty = RunTool({"-", "-o", folder.File("out.musicxml")}, folder.File("empty.musicxml"));
  EXPECT_EQ(1, empty.status);
  EXPECT_NE(std::string::npos, empty.errors.find("standard input is empty")) << empty.errors;
  EXPECT_FALSE(Exists(folder.File("out.musicxml")));
}

TEST(CommandLine, SpecialOutputsAreWrittenStraight) {
  const TempFolder folder;
  folder.Write("in.musicxml", Input());
  // /dev/null takes both the score and the report; the run must still succeed.
  const ToolRun toNull = RunTool({folder.File("in.musicxml"), "-o", "/dev/null", "--report", "/dev/null"});
  EXPECT_EQ(0, toNull.status) << toNull.errors;
  const ToolRun toStdout = RunTool({folder.File("in.musicxml"), "-o", "/dev/stdout", "--quiet"});
  EXPECT_EQ(0, toStdout.status) << toStdout.errors;
  EXPECT_NE(std::string::npos, toStdout.output.find("</score-partwise>")) << toStdout.output;

  // A named pipe stays a pipe; what is written into it comes out of it.
  const std::string pipe = folder.File("pipe");
  // A FIFO is opened for reading on a separate thread, because opening one blocks until the other
  // end is opened too, so the tool's open for writing would wait forever without a reader.
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
  std::string received;
  std::thread reader([&] {
    std::ifstream in(pipe, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const ToolRun toPipe = RunTool({folder.File("in.musicxml"), "-o", pipe});
  // Joined only after the tool has exited, so received holds everything the tool wrote before
  // closing the pipe.
  reader.join();
  EXPECT_EQ(0, toPipe.status) << toPipe.errors;
  EXPECT_NE(std::string::npos, received.find("</score-partwise>"));
  struct stat info;
  ASSERT_EQ(0, lstat(pipe.c_str(), &info));
  // The path must still be a FIFO afterwards, not a regular file put in its place.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

TEST(CommandLine, AReplacedOutputKeepsItsModeAndItsSymbolicLink) {
  const TempFolder folder;
  folder.Write("in.musicxml", Input());
  const struct {
    const char* output;  // as given to -o
    const char* file;    // the file that receives the score
    mode_t mode;
  } cases[] = {
      {"private.musicxml", "private.musicxml", 0600},
      {"shared.musicxml", "shared.musicxml", 0664},
      {"link.musicxml", "target.musicxml", 0640},
  };
  // A relative link target is resolved from the link's own folder; the third case writes
  // target.musicxml and then names link.musicxml as the output.
  std::filesystem::create_symlink("target.musicxml", folder.File("link.musicxml"));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.output);
    folder.Write(test.file, kOld);
    // Sets the mode explicitly, so the expected bits do not depend on the process umask.
    ASSERT_EQ(0, chmod(folder.File(test.file).c_str(), test.mode));
    const ToolRun run = RunTool({folder.File("in.musicxml"), "-o", folder.File(test.output)});
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_NE(std::string::npos, folder.Read(test.file).find("</score-partwise>"));
    struct stat info;
    ASSERT_EQ(0, stat(folder.File(test.file).c_str(), &info));
    // 07777 keeps the permission bits with setuid, setgid and sticky and drops the file type bits.
    EXPECT_EQ(test.mode, info.st_mode & 07777);
  }
  // The link must still be a link after being written through, not a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.musicxml")));

  // A hard link is not written through: the output becomes a new file, the other name keeps the old content.
  folder.Write("linked.musicxml", kOld);
  // Both names share one inode, so writing in place would change other-name.musicxml too; the test
  // expects it to keep kOld.
  std::filesystem::create_hard_link(folder.File("linked.musicxml"), folder.File("other-name.musicxml"));
  ASSERT_EQ(0, RunTool({folder.File("in.musicxml"), "-o", folder.File("linked.musicxml")}).status);
  EXPECT_NE(std::string::npos, folder.Read("linked.musicxml").find("</score-partwise>"));
  EXPECT_EQ(kOld, folder.Read("other-name.musicxml"));
  EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

TEST(CommandLine, ARunKilledWhileWritingLeavesNoTemporaryFile) {
  const TempFolder folder;
  folder.Write("in.musicxml", Input());
  folder.Write("out.musicxml", kOld);
  // A file size limit of one block stops the write with SIGXFSZ.
  const std::string command = "ulimit -f 1; exec '" + testsupport::ToolPath() + "' '" + folder.File("in.musicxml") +
                              "' -o '" + folder.File("out.musicxml") + "'";
  const ToolRun run = testsupport::RunProgram("/bin/sh", {"-c", command});
  EXPECT_NE(0, run.status) << run.errors;
  // The old output survives whole, so the score was being written somewhere other than
  // out.musicxml.
  EXPECT_EQ(kOld, folder.Read("out.musicxml"));
  EXPECT_EQ(std::vector<std::string>{}, Leftovers(folder.Path()));
}

TEST(CommandLine, PrintNamesStavesAsTheReportAndChordsTopDown) {
  const TempFolder folder;
  auto note = [](const char* step, const char* octave, bool chord) {
    return std::string("<note>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>" + octave +
           "</octave></pitch><duration>16</duration><voice>1</voice><type>whole</type></note>";
  };
  // The chord's notes in the file: the middle, the top, the bottom.
  folder.Write("chord.musicxml", testsupport::ScoreWith(note("G", "4", false) + note("C", "5", true) +
                                                        note("E", "4", true)));
  // --print with --dry-run and no -o: the score goes to standard output and nothing is written.
  const ToolRun run = RunTool({folder.File("chord.musicxml"), "--print", "--dry-run"});
  ASSERT_EQ(0, run.status) << run.errors;
  // Keeps only the part printed before "After:", the score as read.
  const std::string before = run.output.substr(0, run.output.find("After:"));
  EXPECT_NE(std::string::npos, before.find("layer 1: C5-G4-E4/1")) << before;

  // A built-in demo score stands in for an input file, and --staves 1-2 picks its first two
  // staves.
  const ToolRun demo = RunTool({"--demo", "--print", "--dry-run", "--staves", "1-2"});
  ASSERT_EQ(0, demo.status) << demo.errors;
  // Each label must appear on standard output as a whole line and on standard error followed by a
  // colon, so print and report name the staves the same way.
  for (const char* label : {"staff 1 (Choir, staff 1 of 2)", "staff 2 (Choir, staff 2 of 2)"}) {
    EXPECT_NE(std::string::npos, demo.output.find(std::string(label) + "\n")) << demo.output;
    EXPECT_NE(std::string::npos, demo.errors.find(std::string(label) + ":")) << demo.errors;
  }
}

}  // namespace
