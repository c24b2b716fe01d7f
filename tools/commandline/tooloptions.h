// The command line of explode-layers, as DESIGN.md gives it, with the
// options of the report and of batches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A range of measures or staves, from 1; 0 for "all".
struct Range {
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool IsAll() const { return first == 0; }
};

struct ToolOptions {
  std::vector<std::string> inputs;  // empty with --demo
  std::string output;          // "-" for standard output; empty: none (only with --demo or --dry-run)
  std::string outputDir;       // batch: the folder the results go to (-o DIR/ or --output-dir DIR)
  std::string suffix;          // batch: added to each output's name before its extension
  std::int32_t jobs = 0;       // batch: worker processes at once; 0: one per core
  bool quiet = false;          // print errors only
  bool dryRun = false;         // read, explode and report, but write no score
  std::string reportFile;      // where the JSON report goes; empty: none
  Range measures;
  Range staves;
  bool hasStartOffset = false;
  bool hasEndOffset = false;
  double startOffset = 0;      // quarter notes into the first selected measure
  double endOffset = 0;        // quarter notes into the last selected measure
  bool duplicateUnisons = false;
  bool centerRests = false;
  bool wherePossible = false;  // explode the passages of a staff that does not qualify as a whole
  bool implode = false;        // run the implode plug-in instead of the explode
  std::string settingsDir;
  bool print = false;
  std::string plugin;          // empty: the one built with the tool
  bool demo = false;
  bool help = false;
  bool version = false;
  std::string preview;         // where the preview page goes (a folder: a page per input and an index); empty: none
  bool serve = false;          // serve the page instead of working on files
  std::string address = "127.0.0.1";  // --serve: the address to listen on
  std::int32_t port = 0;       // --serve: the port; 0: a free one

  // Answers whether the run is a batch: results go into a folder, or there are several inputs.
  bool IsBatch() const { return !outputDir.empty() || inputs.size() > 1; }
};

// Parses the arguments; answers "" on success, else what is wrong with them.
std::string ParseToolOptions(int argc, char** argv, ToolOptions* options);

// Answers the usage text.
const char* ToolUsage();

// Answers the tool's version ("1.0.6.0"), the one the build gives the plug-in.
const char* ToolVersion();

}  // namespace tools
