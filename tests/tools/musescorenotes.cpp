/*
 * Converts scores with MuseScore in batch mode and turns MusicXML into note lines that can be
 * compared. ConvertWithMuseScore has RunFrom write the pending jobs to a JSON file and run the
 * program headless under timeout, with its messages captured in a log. After a failed run it
 * starts again past the job the run stopped on. NotesOf parses a file with pugixml and follows a
 * time cursor through the backup, forward and note elements of each measure. It writes one sorted
 * line per sounding note, so the result does not depend on element or voice order.
 */
#include "tests/tools/musescorenotes.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

#include <pugixml.hpp>

#include "musicxml/score/mxfraction.h"
#include "tests/musicxml/corpus.h"

namespace testsupport {
namespace {

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  // Only quote and backslash are escaped; every other character is copied as it is.
  for (char c : text) json += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  return json + "\"";
}

std::int64_t NumberIn(pugi::xml_node node, const char* child, std::int64_t otherwise) {
  pugi::xml_node element = node.child(child);
  // A missing child, or text that does not read as a number, answers `otherwise`.
  return element ? element.text().as_llong(otherwise) : otherwise;
}

std::string PitchOf(pugi::xml_node note) {
  if (pugi::xml_node pitch = note.child("pitch")) {
    std::string text = pitch.child_value("step");
    const std::int64_t alter = NumberIn(pitch, "alter", 0);
    // The alter goes between step and octave, with its sign: step B, alter -1, octave 3 gives
    // B-13, and alter 1 shows as +1.
    if (alter != 0) text += (alter > 0 ? "+" : "") + std::to_string(alter);
    return text + pitch.child_value("octave");
  }
  pugi::xml_node unpitched = note.child("unpitched");
  // Without a pitch child, the display step and octave of unpitched are used.
  return std::string("unpitched ") + unpitched.child_value("display-step") + unpitched.child_value("display-octave");
}

std::string TiesOf(pugi::xml_node note) {
  std::vector<std::string> types;
  for (pugi::xml_node tie : note.children("tie")) types.push_back(tie.attribute("type").value());
  // Sorting makes the order of tie elements irrelevant: stop then start gives start,stop, and a
  // note with no ties gives -.
  std::sort(types.begin(), types.end());
  std::string text;
  for (const std::string& type : types) text += "," + type;
  return text.empty() ? "-" : text.substr(1);
}

// Runs MuseScore once over the jobs from `first` on; answers its exit status (-1: no normal exit).
int RunFrom(const std::vector<std::pair<std::string, std::string>>& jobs, std::size_t first, int seconds,
            const std::string& folder, std::string* log) {
  const std::string jobFile = folder + "/musescore-jobs.json";
  // Only the jobs from `first` on are written, so a restarted run does not redo earlier files.
  std::string json = "[";
  for (std::size_t i = first; i < jobs.size(); ++i)
    json += std::string(i > first ? ",\n" : "\n") + "{\"in\": " + JsonString(jobs[i].first) +
            ", \"out\": " + JsonString(jobs[i].second) + "}";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(jobFile) << json << "\n]\n";
  const std::string logFile = folder + "/musescore.log";
  // The offscreen platform lets MuseScore run without a display; timeout stops it after `seconds`,
  // and both of its output streams go to the log.
  const std::string command = "QT_QPA_PLATFORM=offscreen timeout " + std::to_string(seconds) + " " +
                              ShellQuoted(MuseScoreProgram()) + " -j " + ShellQuoted(jobFile) + " > " +
                              ShellQuoted(logFile) + " 2>&1";
  const int status = std::system(command.c_str());
  *log += ReadWholeFile(logFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string MuseScoreProgram() { return ZK_MSCORE; }

bool ConvertWithMuseScore(const std::vector<std::pair<std::string, std::string>>& jobs, int seconds,
                          const std::string& folder, std::string* log) {
  constexpr int kTimedOut = 124;  // the exit status of timeout(1) when it stopped the program
  // Cleared once here, so the log holds the messages of this call's runs and every restart appends
  // to it.
  log->clear();
  std::size_t next = 0;
  // MuseScore stops at a file that crashes it: the run goes on from the file after it.
  for (int run = 0; run < 8 && next < jobs.size(); ++run) {
    const int status = RunFrom(jobs, next, seconds, folder, log);
    if (status == 0) return true;
    if (status == kTimedOut) return false;
    // Scans back from the end for the last job whose output exists and resumes after the job that
    // follows it, which is the one the run stopped on: with six jobs and outputs up to job 2,
    // written is 3 and the next run starts at job 4.
    std::size_t written = jobs.size();
    while (written > next && !std::ifstream(jobs[written - 1].second)) --written;
    next = written + 1;
  }
  // Reached after eight runs or once skipping passes the last job; answers whether the list was
  // got through.
  return next >= jobs.size();
}

std::vector<std::string> NotesOf(const std::string& path) {
  std::vector<std::string> lines;
  // MuseScore 3 writes some marks (chord lines) as elements without a name: they go before parsing.
  const std::string text = std::regex_replace(ReadWholeFile(path), std::regex("<\\s[^>]*/>"), "");
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) return lines;
  std::int32_t partNumber = 0;
  for (pugi::xml_node part : document.child("score-partwise").children("part")) {
    ++partNumber;
    // Divisions carry over from measure to measure within a part until an attributes element
    // changes them.
    std::int64_t divisions = 1;
    std::int32_t measureNumber = 0;
    for (pugi::xml_node measure : part.children("measure")) {
      ++measureNumber;
      musicxml::MxFraction cursor;
      musicxml::MxFraction chordOnset;
      for (pugi::xml_node child : measure.children()) {
        const char* name = child.name();
        if (std::strcmp(name, "attributes") == 0) {
          divisions = NumberIn(child, "divisions", divisions);
        } else if (std::strcmp(name, "backup") == 0) {
          // Durations become quarters by dividing by divisions: a backup of 16 at 4 divisions
          // moves the cursor back 4.
          cursor -= musicxml::MxFraction(NumberIn(child, "duration", 0), divisions);
        } else if (std::strcmp(name, "forward") == 0) {
          cursor += musicxml::MxFraction(NumberIn(child, "duration", 0), divisions);
        } else if (std::strcmp(name, "note") == 0) {
          const musicxml::MxFraction duration(child.child("grace") ? 0 : NumberIn(child, "duration", 0), divisions);
          // A chord note keeps the onset of the note before it and does not move the cursor; grace
          // notes count as zero length.
          if (!child.child("chord")) {
            chordOnset = cursor;
            cursor += duration;
          }
          // Rests move the cursor but get no line.
          if (child.child("rest")) continue;
          lines.push_back("P" + std::to_string(partNumber) + " staff " + std::to_string(NumberIn(child, "staff", 1)) +
                          " m" + std::to_string(measureNumber) + " @" + chordOnset.ToString() + " duration " +
                          duration.ToString() + " " + PitchOf(child) + " tie " + TiesOf(child));
        }
      }
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace testsupport
