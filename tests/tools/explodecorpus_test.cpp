// Exploding every staff of every corpus file with the tool keeps every note
// (pitch, values, tie, grace, tuplet, at its place), leaves the markings the
// command does not carry on layer 1, and writes output that validates
// wherever the input does; MuseScore 3 reads every output as it reads its input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "musicxml/mxeventlist.h"
#include "musicxml/mxreader.h"
#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/musescorenotes.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxScore;

// Files the host cannot hold, with the reason the tool gives.
const std::map<std::string, std::string> kRefused = {};

int RunTool(const std::string& input, const std::string& output, std::string* errors,
            const std::string& options = std::string()) {
  const std::string log = output + ".log";
  const std::string command =
      std::string(ZK_TOOL) + " '" + input + "' -o '" + output + "' " + options + " 2> '" + log + "'";
  const int status = std::system(command.c_str());
  *errors = testsupport::ReadWholeFile(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts articulations and slurs per note layer: [0] on layer 1, [1] on other layers.
void CountMarkings(const MxScore& score, std::size_t counts[2]) {
  for (const auto& part : score.parts)
    for (const auto& measure : part.measures)
      for (const auto& event : measure.events)
        for (const auto& note : event.notes)
          for (pugi::xml_node notations : note.source.children("notations"))
            for (pugi::xml_node child : notations.children()) {
              if (std::strcmp(child.name(), "slur") != 0 && std::strcmp(child.name(), "articulations") != 0) continue;
              // A rest made from a note carries none of them; a note that left its chord neither.
              if (event.rest) continue;
              ++counts[event.layer == 1 ? 0 : 1];
            }
}

TEST(ExplodeCorpus, ExplodingEveryStaffKeepsEveryNote) {
  const std::vector<std::string> files = testsupport::CorpusFiles();
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::size_t exploded = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string output = folder + "/" + testsupport::BaseName(file) + ".exploded.musicxml";
    std::string errors;
    const int status = RunTool(file, output, &errors);
    const auto refused = kRefused.find(testsupport::BaseName(file));
    if (refused != kRefused.end()) {
      EXPECT_EQ(1, status);
      EXPECT_NE(std::string::npos, errors.find(refused->second)) << errors;
      continue;
    }
    ASSERT_EQ(0, status) << errors;
    MxScore before;
    MxScore after;
    ASSERT_TRUE(musicxml::MxReader::ReadFile(file, &before));
    const musicxml::MxResult read = musicxml::MxReader::ReadFile(output, &after);
    ASSERT_TRUE(read) << read.Message();
    EXPECT_EQ("", MxEventList::Compare(MxEventList::NotesWithoutLayers(before), MxEventList::NotesWithoutLayers(after)));
    std::size_t markingsBefore[2] = {0, 0};
    std::size_t markingsAfter[2] = {0, 0};
    CountMarkings(before, markingsBefore);
    CountMarkings(after, markingsAfter);
    // Markings of layer 1 stay on layer 1, none is lost or copied; other layers keep theirs.
    EXPECT_EQ(markingsBefore[0], markingsAfter[0]);
    EXPECT_EQ(markingsBefore[1], markingsAfter[1]);
    if (MxEventList::Of(before) != MxEventList::Of(after)) ++exploded;
    inputs.push_back(file);
    outputs.push_back(output);
  }
  EXPECT_GE(exploded, 40u) << "the command changed few files: is it running?";
  std::string errors;
  const std::vector<bool> inputValid = testsupport::ValidateWithSchema(inputs, &errors);
  const std::vector<bool> outputValid = testsupport::ValidateWithSchema(outputs, &errors);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputValid[i]) {
      EXPECT_TRUE(outputValid[i]) << outputs[i] << " does not validate:\n" << errors;
    }
  }
}

// Notes MuseScore reads differently from one valid spelling to another, with
// the part of each note line that is left out of the comparison for that file.
struct MuseScoreQuirk {
  const char* file;
  const char* why;
  const char* field;  // "staff" or "@" (the onset)
  const char* only;   // the lines it applies to contain this
};
const MuseScoreQuirk kMuseScoreQuirks[] = {
    // Exploding a grace chord before a single note leaves grace notes before rests in the new layers.
    {"24b-ChordAsGraceNote.xml", "MuseScore hangs a grace note that comes before a rest on the next chord", "@",
     " duration 0 "},
    // Its chords have notes on both staves; exploded, each note is a voice of its own on its staff.
    {"43d-MultiStaff-StaffChange.xml", "MuseScore shows a chord whose notes are on two staves on one of them",
     "staff", " m2 "},
};

// Answers the note lines with the quirk's field blanked where it applies, sorted again.
std::vector<std::string> WithoutQuirk(std::vector<std::string> lines, const MuseScoreQuirk* quirk) {
  if (quirk == nullptr) return lines;
  for (std::string& line : lines) {
    if (line.find(quirk->only) == std::string::npos) continue;
    const std::size_t start = line.find(std::string(" ") + quirk->field);
    const std::size_t end = line.find(' ', start + 2 + (std::string(quirk->field) == "staff" ? 6 : 0));
    line.replace(start, end - start, std::string(" ") + quirk->field + "?");
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

const MuseScoreQuirk* QuirkOf(const std::string& file) {
  for (const MuseScoreQuirk& quirk : kMuseScoreQuirks)
    if (testsupport::BaseName(file) == quirk.file) return &quirk;
  return nullptr;
}

// The scores written for these tests: piano writing MuseScore reads in its own way.
std::vector<std::string> TestScores() {
  std::vector<std::string> files;
  for (const std::string& name : testsupport::FolderEntries(ZK_TEST_SCORES))
    if (name.size() > 9 && name.compare(name.size() - 9, 9, ".musicxml") == 0)
      files.push_back(std::string(ZK_TEST_SCORES) + "/" + name);
  std::sort(files.begin(), files.end());
  return files;
}

// Runs of the tool on parts of a score, with the options given.
struct SelectionRun {
  const char* score;
  const char* options;
};
const SelectionRun kSelectionRuns[] = {
    // One hand is exploded where the voice crossing from it is in the other hand.
    {"crossstaff-voices.musicxml", "--measures 2-4"},
    {"crossstaff-voices-left.musicxml", "--measures 2-4"},
};

TEST(ExplodeCorpus, MuseScoreReadsEveryOutputAsItReadsItsInput) {
  if (testsupport::MuseScoreProgram().empty()) GTEST_SKIP() << "mscore3 is not installed (or a sanitizer build)";
  std::vector<std::string> files = testsupport::CorpusFiles();
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  const std::vector<std::string> scores = TestScores();
  ASSERT_GE(scores.size(), 4u) << "test scores missing at " << ZK_TEST_SCORES;
  files.insert(files.end(), scores.begin(), scores.end());
  std::vector<std::string> options(files.size());
  for (const SelectionRun& run : kSelectionRuns) {
    files.push_back(std::string(ZK_TEST_SCORES) + "/" + run.score);
    options.push_back(run.options);
  }
  const testsupport::TempFolder temporary;
  std::vector<std::pair<std::string, std::string>> jobs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i] + " " + options[i]);
    const std::string stem = temporary.File(std::to_string(i));
    std::string errors;
    ASSERT_EQ(0, RunTool(files[i], stem + ".exploded.musicxml", &errors, options[i])) << errors;
    jobs.emplace_back(files[i], stem + ".input.musescore.musicxml");
    jobs.emplace_back(stem + ".exploded.musicxml", stem + ".exploded.musescore.musicxml");
  }
  std::string log;
  ASSERT_TRUE(testsupport::ConvertWithMuseScore(jobs, 240, temporary.Path(), &log)) << log;
  std::vector<std::string> unread;
  std::size_t compared = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i] + " " + options[i]);
    // A file MuseScore cannot read (or that crashes it) has nothing to compare.
    if (!std::ifstream(jobs[2 * i].second)) {
      unread.push_back(testsupport::BaseName(files[i]));
      continue;
    }
    const MuseScoreQuirk* quirk = QuirkOf(files[i]);
    const std::vector<std::string> input = testsupport::NotesOf(jobs[2 * i].second);
    const std::vector<std::string> exploded = testsupport::NotesOf(jobs[2 * i + 1].second);
    EXPECT_EQ("", MxEventList::Compare(WithoutQuirk(input, quirk), WithoutQuirk(exploded, quirk)))
        << (quirk != nullptr ? quirk->why : "");
    compared += input.size();
  }
  EXPECT_GE(compared, 15000u) << "MuseScore's exports hold few notes: are they read?";
  EXPECT_LE(unread.size(), 2u) << "MuseScore read few inputs; first unread: " << unread.front() << "\n" << log;
}

}  // namespace
