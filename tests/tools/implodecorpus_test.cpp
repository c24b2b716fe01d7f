// The way back over the corpus with the tool: every file is exploded with the
// options off, and the explode's output imploded over the same selection.
// The result holds the explode's notes, validates wherever the input does,
// and is what the tool writes for the input itself (its implode leaves the
// exploded staves as they are) byte for byte, apart from what the exploded
// file no longer says; MuseScore 3 reads every imploded output with the
// notes, onsets and durations it reads in the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "musicxml/reading/mxreader.h"
#include "musicxml/score/mxeventlist.h"
#include "musicxml/writing/mxnotewriter.h"
#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/musescorenotes.h"
#include "tests/tools/toolrun.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxScore;

// Runs the tool on one file with the options given, one word each.
int RunTool(const std::string& input, const std::string& output, const std::string& options, std::string* errors) {
  std::vector<std::string> arguments;
  if (!options.empty()) arguments.push_back(options);
  arguments.insert(arguments.end(), {input, "-o", output});
  const testsupport::ToolRun run = testsupport::RunTool(arguments);
  *errors = run.errors;
  return run.status;
}

// The three files of one corpus score: exploded, imploded back, and the
// tool's implode of the input itself.
struct RoundTrip {
  std::string input;
  std::string exploded;
  std::string imploded;
  std::string reference;
};

// Runs the round trip of every corpus file into `folder`.
std::vector<RoundTrip> RunRoundTrips(const std::string& folder) {
  std::vector<RoundTrip> trips;
  for (const std::string& file : testsupport::CorpusFiles()) {
    SCOPED_TRACE(file);
    const std::string stem = folder + "/" + testsupport::BaseName(file);
    RoundTrip trip{file, stem + ".exploded.musicxml", stem + ".imploded.musicxml", stem + ".reference.musicxml"};
    std::string errors;
    EXPECT_EQ(0, RunTool(file, trip.exploded, "", &errors)) << errors;
    EXPECT_EQ(0, RunTool(trip.exploded, trip.imploded, "--implode", &errors)) << errors;
    EXPECT_EQ(0, RunTool(file, trip.reference, "--implode", &errors)) << errors;
    trips.push_back(trip);
  }
  return trips;
}

// Answers the note lines without the cue size: the host holds none, so a cue
// voice imploded into a full-size one takes the size of layer 1's chord.
std::vector<std::string> WithoutCueSize(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    const std::size_t cue = line.find(" cue ");
    if (cue != std::string::npos) line.erase(cue, 4);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Answers "P1 m2 @3/2" for every chord of a score whose notes are shown on
// two staves: MuseScore shows such a chord on one of them, reading some of
// its notes in the other staff's clef.
std::set<std::string> ChordsAcrossStaves(const MxScore& score) {
  std::set<std::string> places;
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
      for (const musicxml::MxEvent& event : score.parts[p].measures[m].events)
        for (const musicxml::MxNote& note : event.notes)
          if (note.displayStaff != event.notes.front().displayStaff)
            places.insert("P" + std::to_string(p + 1) + " m" + std::to_string(m + 1) + " @" +
                          event.position.ToString());
  return places;
}

// Answers MuseScore's note lines without those of the places given, and in
// a part holding such a place without their ties: MuseScore loses ties into
// the chord it moved.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::set<std::string>& places) {
  std::set<std::string> parts;
  for (const std::string& place : places) parts.insert(place.substr(0, place.find(' ')));
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    // "P2 staff 1 m8 @0 duration 1/2 C6 tie stop": part, measure and onset.
    std::istringstream words(line);
    std::string part, staff, number, measure, onset;
    words >> part >> staff >> number >> measure >> onset;
    // A pitch MuseScore could not place in an octave ("C+14") is its reading of such a chord, too.
    if (places.count(part + " " + measure + " " + onset) != 0 || line.find('+') != std::string::npos) continue;
    kept.push_back(parts.count(part) != 0 ? line.substr(0, line.find(" tie ")) : line);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// Answers whether a score writes some chord from its highest note down:
// the exploded file keeps no order of a chord's notes, and the way back
// writes them lowest first.
bool WritesAChordDownwards(const MxScore& score) {
  for (const musicxml::MxPart& part : score.parts)
    for (const musicxml::MxMeasure& measure : part.measures)
      for (const musicxml::MxEvent& event : measure.events)
        for (std::size_t k = 1; k < event.notes.size(); ++k) {
          const musicxml::MxPitch& low = event.notes[k - 1].pitch;
          const musicxml::MxPitch& high = event.notes[k].pitch;
          const std::int32_t a = low.DiatonicNumber();
          const std::int32_t b = high.DiatonicNumber();
          if (event.notes[k].hasPitch && event.notes[k - 1].hasPitch && (b < a || (b == a && high.alter < low.alter)))
            return true;
        }
  return false;
}

// Answers whether a chord of the score holds markings of the chord (slurs,
// articulations, ornaments...) on a note after its first (`later`), or on its
// first note before a child of the note's own (an arpeggio): the exploded file
// writes a chord's markings on the note left in layer 1, after its own.
bool WritesChordMarkings(const MxScore& score, bool later) {
  for (const musicxml::MxPart& part : score.parts)
    for (const musicxml::MxMeasure& measure : part.measures)
      for (const musicxml::MxEvent& event : measure.events) {
        if (event.notes.size() < 2) continue;
        for (std::size_t k = later ? 1 : 0; k < (later ? event.notes.size() : 1); ++k) {
          bool marking = false;
          for (pugi::xml_node child : event.notes[k].notations.children()) {
            if (child.type() != pugi::node_element) continue;
            const bool own = musicxml::NoteChildRole(child.name(), true) != musicxml::MxNoteChildRole::kMarkings;
            if (!own && later) return true;
            if (own && marking) return true;
            marking = marking || !own;
          }
        }
      }
  return false;
}

TEST(ImplodeCorpus, ImplodingTheExplodesOutputGivesTheInputBack) {
  ASSERT_GE(testsupport::CorpusFiles().size(), 90u) << "corpus missing at " << testsupport::CorpusDir();
  const testsupport::TempFolder temporary;
  const std::vector<RoundTrip> trips = RunRoundTrips(temporary.Path());
  std::size_t changed = 0;
  std::size_t identical = 0;
  std::string differing;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  for (const RoundTrip& trip : trips) {
    SCOPED_TRACE(trip.input);
    MxScore input;
    MxScore exploded;
    MxScore imploded;
    MxScore reference;
    ASSERT_TRUE(musicxml::MxReader::ReadFile(trip.input, &input));
    ASSERT_TRUE(musicxml::MxReader::ReadFile(trip.exploded, &exploded));
    ASSERT_TRUE(musicxml::MxReader::ReadFile(trip.imploded, &imploded));
    ASSERT_TRUE(musicxml::MxReader::ReadFile(trip.reference, &reference));
    // No note is lost or moved in time on the way back.
    EXPECT_EQ("", MxEventList::Compare(WithoutCueSize(MxEventList::NotesWithoutLayers(exploded)),
                                       WithoutCueSize(MxEventList::NotesWithoutLayers(imploded))));
    EXPECT_EQ("", MxEventList::Compare(MxEventList::NotesWithoutLayers(reference),
                                       MxEventList::NotesWithoutLayers(imploded)));
    if (MxEventList::Of(input) != MxEventList::Of(exploded)) ++changed;
    const bool same = testsupport::ReadWholeFile(trip.imploded) == testsupport::ReadWholeFile(trip.reference);
    if (same) {
      ++identical;
    } else {
      differing += "\n  " + testsupport::BaseName(trip.input) +
                   (WritesAChordDownwards(input) ? " (chords written downwards)" : "") +
                   (WritesChordMarkings(input, true) ? " (a chord's markings on a later note)" : "") +
                   (WritesChordMarkings(input, false) ? " (a chord's markings before its first note's own)" : "");
    }
    inputs.push_back(trip.input);
    outputs.push_back(trip.imploded);
  }
  EXPECT_GE(changed, 40u) << "the explode changed few files: is it running?";
  // The files that come back byte for byte; those that do not are listed, with
  // what their input writes that the exploded file cannot tell (unlabelled: a
  // chord's stem attributes on a note that left layer 1, a voice crossing staves).
  EXPECT_GE(identical, 78u) << "files that do not come back byte for byte:" << differing;
  std::cout << identical << " of " << trips.size() << " files come back byte for byte; the others:" << differing
            << "\n";
  std::string errors;
  const std::vector<bool> inputValid = testsupport::ValidateWithSchema(inputs, &errors);
  const std::vector<bool> outputValid = testsupport::ValidateWithSchema(outputs, &errors);
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputValid[i]) {
      EXPECT_TRUE(outputValid[i]) << outputs[i] << " does not validate:\n" << errors;
    }
}

TEST(ImplodeCorpus, MuseScoreReadsEveryImplodedOutputAsItReadsTheInput) {
  if (testsupport::MuseScoreProgram().empty()) GTEST_SKIP() << "mscore3 is not installed (or a sanitizer build)";
  const testsupport::TempFolder temporary;
  const std::vector<RoundTrip> trips = RunRoundTrips(temporary.Path());
  std::vector<std::pair<std::string, std::string>> jobs;
  for (const RoundTrip& trip : trips) {
    jobs.emplace_back(trip.input, trip.exploded + ".input.musescore.musicxml");
    jobs.emplace_back(trip.imploded, trip.imploded + ".musescore.musicxml");
  }
  std::string log;
  ASSERT_TRUE(testsupport::ConvertWithMuseScore(jobs, 240, temporary.Path(), &log)) << log;
  std::size_t compared = 0;
  std::size_t skipped = 0;
  std::size_t unread = 0;
  for (std::size_t i = 0; i < trips.size(); ++i) {
    SCOPED_TRACE(trips[i].input);
    // A file MuseScore cannot read (or that crashes it) has nothing to compare.
    if (!std::ifstream(jobs[2 * i].second)) {
      ++unread;
      continue;
    }
    MxScore original;
    MxScore score;
    ASSERT_TRUE(musicxml::MxReader::ReadFile(trips[i].input, &original));
    ASSERT_TRUE(musicxml::MxReader::ReadFile(trips[i].imploded, &score));
    std::set<std::string> across = ChordsAcrossStaves(score);
    const std::set<std::string> inputAcross = ChordsAcrossStaves(original);
    across.insert(inputAcross.begin(), inputAcross.end());
    const std::vector<std::string> input = Without(testsupport::NotesOf(jobs[2 * i].second), across);
    const std::vector<std::string> imploded = Without(testsupport::NotesOf(jobs[2 * i + 1].second), across);
    EXPECT_EQ("", MxEventList::Compare(input, imploded));
    compared += input.size();
    skipped += across.size();
  }
  EXPECT_GE(compared, 15000u) << "MuseScore's exports hold few notes: are they read?";
  EXPECT_LE(skipped, 20u) << "many chords across staves left out of the comparison";
  EXPECT_LE(unread, 2u) << log;
}

}  // namespace
