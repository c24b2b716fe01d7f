// MuseScore 3 as a reader of the tool's files: converting files with it in
// one batch, and the notes of the MusicXML it writes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Answers the MuseScore 3 program the tests run, or "" when it is not installed.
std::string MuseScoreProgram();

// Has MuseScore read every `first` file and write it as MusicXML to `second`,
// headless, in one run (each stopped after `seconds`; a file that crashes it
// is left unwritten and a new run starts after it); answers whether the runs
// got through the list, with MuseScore's messages in `log`. A file it cannot read is not written.
bool ConvertWithMuseScore(const std::vector<std::pair<std::string, std::string>>& jobs, int seconds,
                          const std::string& folder, std::string* log);

// Answers one line per pitched or unpitched note of a MusicXML file: part,
// staff, measure (its place in the part, from 1), onset in the measure and
// duration in quarters, pitch and ties; sorted. Empty when the file cannot be read or parsed.
std::vector<std::string> NotesOf(const std::string& path);

}  // namespace testsupport
