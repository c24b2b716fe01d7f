// The files one run of the tool writes (scores, the JSON report, preview
// pages and their index), checked together before any is written: no two
// are the same file, none is an input, and each can be written.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct Destination {
  std::string what;  // "the output", "the report", "the preview page", "the preview index"
  std::string path;
  bool inNewFolder = false;  // its folder is made by the run when missing
};

// Answers "" or why the destinations cannot all be written: two of them are
// the same file, or one of them is an input (a usage error). Special files
// such as /dev/null may receive several outputs; "-" and "" are not files.
std::string CheckSameFiles(const std::vector<std::string>& inputs, const std::vector<Destination>& destinations);

// Answers "" or why one of the destinations cannot be written (its folder is
// missing or read-only, or it is a folder), as "PATH: cannot write WHAT: WHY".
std::string CheckDestinations(const std::vector<Destination>& destinations);

// Answers "" when a file can be written at `path`, or why not.
std::string CheckWritable(const std::string& path);

// Answers whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tools
