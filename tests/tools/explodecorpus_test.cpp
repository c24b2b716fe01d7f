// Exploding every staff of every corpus file with the tool keeps every note
// (pitch, values, tie, grace, tuplet, at its place) and every direction at its
// time position, leaves the markings the command does not carry on layer 1,
// and writes output that validates wherever the input does; MuseScore 3 reads
// every output as it reads its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "musicxml/score/mxeventlist.h"
#include "musicxml/score/mxmarking.h"
#include "musicxml/reading/mxreader.h"
#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/musescorenotes.h"
#include "tests/tools/toolrun.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxScore;

// Files the host cannot hold, with the reason the tool gives.
const std::map<std::string, std::string> kRefused = {};

// Runs the tool on one file; answers its exit status, with what it printed on standard error in `errors`.
int RunTool(const std::string& input, const std::string& output, std::string* errors,
            const std::vector<std::string>& options = {}) {
  std::vector<std::string> arguments = {input, "-o", output};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const testsupport::ToolRun run = testsupport::RunTool(arguments);
  *errors = run.errors;
  return run.status;
}

// Answers the options as written on a command line, each after a space.
std::string Joined(const std::vector<std::string>& options) {
  std::string line;
  for (const std::string& option : options) line += " " + option;
  return line;
}

// Answers the score's directions, each at its time position, and its header (credits, part names).
std::vector<std::string> DirectionsAndHeader(const MxScore& score) {
  std::vector<std::string> lines;
  for (const std::string& line : MxEventList::Of(score))
    if (line.compare(0, 7, "header ") == 0 || line.find(" <direction") != std::string::npos) lines.push_back(line);
  return lines;
}

// The articulations (with fermatas) and slurs of a chord, as its notes' elements hold them.
struct ChordMarkings {
  std::set<std::string> held;  // kinds the host holds as articulation records
  std::set<std::string> all;   // every articulation and fermata
  int slurStarts = 0;
  int slurStops = 0;
};

ChordMarkings MarkingsOf(const musicxml::MxEvent& event) {
  ChordMarkings markings;
  auto add = [&markings](pugi::xml_node element) {
    simhost::ArticulationKind kind;
    if (musicxml::ArticulationKindOfElement(element, &kind)) markings.held.insert(element.name());
    markings.all.insert(element.name());
  };
  for (const auto& note : event.notes)
    for (pugi::xml_node notations : note.source.children("notations"))
      for (pugi::xml_node child : notations.children()) {
        if (std::strcmp(child.name(), "fermata") == 0) add(child);
        if (std::strcmp(child.name(), "articulations") == 0)
          for (pugi::xml_node articulation : child.children()) add(articulation);
        if (std::strcmp(child.name(), "slur") != 0) continue;
        if (std::strcmp(child.attribute("type").value(), "start") == 0) ++markings.slurStarts;
        if (std::strcmp(child.attribute("type").value(), "stop") == 0) ++markings.slurStops;
      }
  return markings;
}

// A note by its place and pitch, whatever its layer.
std::string NoteKey(std::size_t part, std::size_t measure, const musicxml::MxEvent& event, const musicxml::MxNote& note) {
  return std::to_string(part) + " " + std::to_string(measure) + " @" + event.position.ToString() +
         (event.grace ? " grace " : " ") + note.pitch.step + std::to_string(note.pitch.alter) +
         std::to_string(note.pitch.octave) + " s" + std::to_string(note.displayStaff);
}

// Per note, the markings of its chord; null where two chords share the note's key with other markings.
using NoteMarkings = std::map<std::string, std::unique_ptr<ChordMarkings>>;

// Answers the pitch of a note as a number that grows with the pitch.
std::int32_t Height(const musicxml::MxNote& note) { return note.pitch.DiatonicNumber() * 8 + note.pitch.alter; }

NoteMarkings MarkingsByNote(const MxScore& score, std::size_t* heldOnRests, std::set<std::string>* highest) {
  NoteMarkings notes;
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
      for (const auto& event : score.parts[p].measures[m].events) {
        const ChordMarkings markings = MarkingsOf(event);
        if (event.rest) {
          *heldOnRests += markings.held.size();
          continue;
        }
        const musicxml::MxNote* top = &event.notes.front();
        for (const auto& note : event.notes)
          if (Height(note) > Height(*top)) top = &note;
        highest->insert(NoteKey(p, m, event, *top));
        for (const auto& note : event.notes) {
          auto found = notes.find(NoteKey(p, m, event, note));
          if (found == notes.end()) {
            notes.emplace(NoteKey(p, m, event, note), std::make_unique<ChordMarkings>(markings));
          } else if (found->second && found->second->all != markings.all) {
            found->second.reset();
          }
        }
      }
  return notes;
}

// Every note of the output carries the held articulations of the chord it
// came from; the highest note of every chord (layer 1 after an explode) also
// all its other articulations and its slurs. Rests carry what they carried.
void ExpectMarkingsFollowTheNotes(const MxScore& before, const MxScore& after) {
  std::size_t restsBefore = 0;
  std::size_t restsAfter = 0;
  std::set<std::string> highest;
  std::set<std::string> ignored;
  const NoteMarkings input = MarkingsByNote(before, &restsBefore, &highest);
  MarkingsByNote(after, &restsAfter, &ignored);
  EXPECT_EQ(restsBefore, restsAfter) << "articulations on rests";
  for (std::size_t p = 0; p < after.parts.size(); ++p)
    for (std::size_t m = 0; m < after.parts[p].measures.size(); ++m)
      for (const auto& event : after.parts[p].measures[m].events) {
        if (event.rest) continue;
        const ChordMarkings markings = MarkingsOf(event);
        for (const auto& note : event.notes) {
          const std::string key = NoteKey(p, m, event, note);
          const auto found = input.find(key);
          if (found == input.end() || !found->second) continue;
          const ChordMarkings& chord = *found->second;
          EXPECT_EQ(chord.held, markings.held) << key;
          if (highest.count(key) == 0) continue;
          // The highest note keeps the chord: every articulation, every slur start and stop.
          for (const std::string& name : chord.all) EXPECT_EQ(1u, markings.all.count(name)) << key << " " << name;
          EXPECT_LE(chord.slurStarts, markings.slurStarts) << key;
          EXPECT_LE(chord.slurStops, markings.slurStops) << key;
        }
      }
}

// Runs the tool with `options` on every corpus file and checks each output
// against its input; answers how many outputs differ from their inputs.
std::size_t ExpectEveryNoteKept(const std::vector<std::string>& files, const std::vector<std::string>& options) {
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::size_t exploded = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string output = folder + "/" + testsupport::BaseName(file) + ".exploded.musicxml";
    std::string errors;
    const int status = RunTool(file, output, &errors, options);
    const auto refused = kRefused.find(testsupport::BaseName(file));
    if (refused != kRefused.end()) {
      EXPECT_EQ(1, status);
      EXPECT_NE(std::string::npos, errors.find(refused->second)) << errors;
      continue;
    }
    EXPECT_EQ(0, status) << errors;
    MxScore before;
    MxScore after;
    EXPECT_TRUE(musicxml::MxReader::ReadFile(file, &before));
    const musicxml::MxResult read = musicxml::MxReader::ReadFile(output, &after);
    EXPECT_TRUE(read) << read.Message();
    if (status != 0 || !read) continue;
    // The writer streams its text a piece at a time: it must be what printing the whole document gives.
    EXPECT_EQ("", testsupport::DifferenceFromPugixmlPrint(testsupport::ReadWholeFile(output)));
    EXPECT_EQ("", MxEventList::Compare(MxEventList::NotesWithoutLayers(before), MxEventList::NotesWithoutLayers(after)));
    ExpectMarkingsFollowTheNotes(before, after);
    EXPECT_EQ("", MxEventList::Compare(DirectionsAndHeader(before), DirectionsAndHeader(after)));
    if (MxEventList::Of(before) != MxEventList::Of(after)) ++exploded;
    inputs.push_back(file);
    outputs.push_back(output);
  }
  std::string errors;
  const std::vector<bool> inputValid = testsupport::ValidateWithSchema(inputs, &errors);
  const std::vector<bool> outputValid = testsupport::ValidateWithSchema(outputs, &errors);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputValid[i]) {
      EXPECT_TRUE(outputValid[i]) << outputs[i] << " does not validate:\n" << errors;
    }
  }
  return exploded;
}

TEST(ExplodeCorpus, ExplodingEveryStaffKeepsEveryNote) {
  const std::vector<std::string> files = testsupport::CorpusFiles();
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  EXPECT_GE(ExpectEveryNoteKept(files, {}), 40u) << "the command changed few files: is it running?";
}

TEST(ExplodeCorpus, ExplodingEveryPassageOfTheRealPiecesKeepsEveryNote) {
  std::vector<std::string> pieces;
  for (const std::string& file : testsupport::CorpusFiles())
    if (file.find("/real/") != std::string::npos) pieces.push_back(file);
  ASSERT_GE(pieces.size(), 30u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  EXPECT_EQ(pieces.size(), ExpectEveryNoteKept(pieces, {"--where-possible"}));
}

// Per part, voice and kind, the articulations (with fermatas) and the slurs
// that start on a note ("slur") of a written score.
std::map<std::string, int> MarkingsPerVoice(const std::string& path) {
  std::map<std::string, int> counts;
  pugi::xml_document document;
  if (!document.load_file(path.c_str())) return counts;
  for (pugi::xml_node part : document.child("score-partwise").children("part"))
    for (pugi::xml_node measure : part.children("measure"))
      for (pugi::xml_node note : measure.children("note")) {
        const std::string voice = std::string(part.attribute("id").value()) + " v" + note.child_value("voice") + " ";
        for (pugi::xml_node notations : note.children("notations"))
          for (pugi::xml_node child : notations.children()) {
            if (std::strcmp(child.name(), "articulations") == 0)
              for (pugi::xml_node articulation : child.children()) ++counts[voice + articulation.name()];
            if (std::strcmp(child.name(), "fermata") == 0) ++counts[voice + "fermata"];
            // MuseScore has no slurs of rests: a slur from a rest is not counted.
            if (std::strcmp(child.name(), "slur") == 0 && !note.child("rest") &&
                std::strcmp(child.attribute("type").value(), "start") == 0)
              ++counts[voice + "slur"];
          }
      }
  return counts;
}

TEST(ExplodeCorpus, MuseScoreReadsTheArticulationsAndSlursOfEveryVoice) {
  if (testsupport::MuseScoreProgram().empty()) GTEST_SKIP() << "mscore3 is not installed (or a sanitizer build)";
  // Real pieces rich in articulations and slurs whose inputs MuseScore 3 reads with all of them.
  const char* const pieces[] = {
      "lieder_Cornelius_Op3-2_Angedenken_lc5043586.musicxml",
      "lieder_Davies_Op23-2_Old-Woman_lc6218722.musicxml",
      "lieder_Brahms_Op7-6_Heimkehr_lc5653497.musicxml",
      "lieder_Brahms_Op57-3_Es-traeumte-mir_lc5071686.musicxml",
      "lieder_Schumann_Dichterliebe-07_Ich-grolle-nicht_lc4978382.musicxml",
      "lieder_Schubert_Muellerin-07_Ungeduld_lc4985951.musicxml",
  };
  const testsupport::TempFolder temporary;
  const std::string& folder = temporary.Path();
  std::vector<std::pair<std::string, std::string>> jobs;
  for (const char* piece : pieces) {
    const std::string input = testsupport::CorpusDir() + "/real/" + piece;
    const std::string exploded = folder + "/" + piece + ".exploded.musicxml";
    std::string errors;
    ASSERT_EQ(0, RunTool(input, exploded, &errors)) << errors;
    jobs.emplace_back(input, folder + "/" + piece + ".read.musicxml");
    jobs.emplace_back(exploded, folder + "/" + piece + ".exploded.read.musicxml");
  }
  // One MuseScore run converts every file.
  std::string log;
  ASSERT_TRUE(testsupport::ConvertWithMuseScore(jobs, 240, folder, &log)) << log;
  for (const char* piece : pieces) {
    SCOPED_TRACE(piece);
    const std::string base = folder + "/" + piece;
    const std::map<std::string, int> written = MarkingsPerVoice(base + ".exploded.musicxml");
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(MarkingsPerVoice(testsupport::CorpusDir() + "/real/" + piece), MarkingsPerVoice(base + ".read.musicxml"))
        << "MuseScore does not keep the markings of the input itself";
    EXPECT_EQ(written, MarkingsPerVoice(base + ".exploded.read.musicxml"));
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
  std::vector<std::string> options;
};
const SelectionRun kSelectionRuns[] = {
    // One hand is exploded where the voice crossing from it is in the other hand.
    {"crossstaff-voices.musicxml", {"--measures", "2-4"}},
    {"crossstaff-voices-left.musicxml", {"--measures", "2-4"}},
};

TEST(ExplodeCorpus, MuseScoreReadsEveryOutputAsItReadsItsInput) {
  if (testsupport::MuseScoreProgram().empty()) GTEST_SKIP() << "mscore3 is not installed (or a sanitizer build)";
  std::vector<std::string> files = testsupport::CorpusFiles();
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  const std::vector<std::string> scores = TestScores();
  ASSERT_GE(scores.size(), 4u) << "test scores missing at " << ZK_TEST_SCORES;
  files.insert(files.end(), scores.begin(), scores.end());
  std::vector<std::vector<std::string>> options(files.size());
  for (const SelectionRun& run : kSelectionRuns) {
    files.push_back(std::string(ZK_TEST_SCORES) + "/" + run.score);
    options.push_back(run.options);
  }
  // The real pieces again, every passage that can be exploded exploded.
  for (const std::string& file : testsupport::CorpusFiles())
    if (file.find("/real/") != std::string::npos) {
      files.push_back(file);
      options.push_back({"--where-possible"});
    }
  const testsupport::TempFolder temporary;
  std::vector<std::pair<std::string, std::string>> jobs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i] + Joined(options[i]));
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
    SCOPED_TRACE(files[i] + Joined(options[i]));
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
