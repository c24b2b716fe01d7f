/*
 * Turns argv into ToolOptions in two stages. First, a pass over the arguments fills the fields,
 * and each option that takes a value reads it either after "=" or from the next argument. Then
 * checks across the fields reject combinations that cannot run and answer the first problem found
 * as text. An output that names a folder is moved into outputDir at that point, which makes the
 * run a batch; CheckBatch and CheckServe hold the rules for those two modes. The small parsers
 * accept only digits, or a strtod number, within fixed bounds.
 */
#include "tools/commandline/tooloptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "musicxml/writing/mxoutputfile.h"

namespace tools {
namespace {

// Accepts "A-B" or a single "A", which means A-A: "3-5" gives 3 and 5 and "7" gives 7 and 7, while
// "5-3", "-5", "3-" and "0-2" are refused.
bool ParseRange(const std::string& text, Range* range) {
  const std::size_t dash = text.find('-');
  const std::string first = text.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
  auto number = [](const std::string& part, std::int32_t* value) {
    // Six digits at most keep atol's result well inside int32; allowing digits only means no sign,
    // space or decimal point gets through.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 6) return false;
    *value = std::int32_t(std::atol(part.c_str()));
    return *value >= 1;
  };
  return number(first, &range->first) && number(last, &range->last) && range->first <= range->last;
}

bool ParseJobs(const std::string& text, std::int32_t* jobs) {
  // At most four digits, then a value from 1 to 1024: "0" and "2000" both fail.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *jobs = std::int32_t(std::atol(text.c_str()));
  return *jobs >= 1 && *jobs <= 1024;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Answers the folder without the separators at its end ("/" stays).
std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Checks the combinations of a batch; "" or what is wrong.
std::string CheckBatch(const ToolOptions& options) {
  // The checks run in this order, and the first that fails is the one reported.
  if (options.demo) return "--demo cannot be combined with an output folder";
  if (options.output == "-") return "several inputs cannot all go to standard output";
  if (options.outputDir.empty() && !options.dryRun)
    return "several inputs need an output folder: -o DIR/ or --output-dir DIR";
  if (options.print) return "--print works on one input";
  if (options.suffix.find('/') != std::string::npos) return "--suffix cannot hold a /";
  return std::string();
}

bool ParsePort(const std::string& text, std::int32_t* port) {
  // At most five digits, then a value from 1 to 65535: "99999" passes the length check but fails
  // the range.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *port = std::int32_t(std::atol(text.c_str()));
  return *port >= 1 && *port <= 65535;
}

// Checks the combinations of --serve: the files come from the page.
std::string CheckServe(const ToolOptions& options) {
  if (options.demo || !options.inputs.empty() || !options.output.empty() || !options.outputDir.empty())
    return "--serve takes no input or output: the page uploads the scores";
  if (!options.preview.empty() || !options.reportFile.empty() || options.print)
    return "--serve cannot be combined with --preview, --report or --print";
  return std::string();
}

// Answers whether an output may be written as MusicXML: "-", a special
// file (a device, a pipe) or a name with a MusicXML extension.
bool IsScoreOutput(const std::string& output) {
  // An empty output is accepted here; whether one is needed has already been checked by
  // ParseToolOptions.
  if (output.empty() || output == "-" || musicxml::MxOutputFile::IsSpecial(output)) return true;
  const std::size_t dot = output.find_last_of('.');
  const std::size_t slash = output.find_last_of('/');
  // A dot before the last slash belongs to a folder name: "v1.2/score" has no extension and is
  // refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  // The writer compresses .mxl and .MXL; mixed case would be written plain.
  const std::string extension = output.substr(dot + 1);
  // The comparison is exact, so "Score.Mxl" is refused.
  for (const char* known : {"musicxml", "xml", "mxl", "MUSICXML", "XML", "MXL"})
    if (extension == known) return true;
  return false;
}

bool ParseQuarters(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  // Every character must be consumed and errno must stay clear. "1.5" passes, while "1.5q" and the
  // overflowing "1e400" fail; "nan" fails the >= 0 test and "inf" fails the < 1e6 test.
  return errno == 0 && end != nullptr && *end == 0 && *value >= 0 && *value < 1e6;
}

}  // namespace

const char* ToolVersion() { return ZK_VERSION; }

const char* ToolUsage() {
  // The text is a single literal built by joining adjacent strings, so it lives for the whole
  // program and needs no freeing.
  return "usage: explode-layers [options] INPUT -o OUTPUT\n"
         "       explode-layers [options] INPUT... -o DIR/      (or --output-dir DIR)\n"
         "       explode-layers --demo [-o OUTPUT]\n"
         "Spreads the chords of layer 1 over layers 1 to 4 on every staff of the selection\n"
         "whose other layers are empty, running the Explode Layers plug-in as the host does,\n"
         "and tells on standard error, per file and per staff, what it did or why it left a\n"
         "staff alone.\n"
         "  INPUT                    a MusicXML score (.musicxml, .xml, .mxl); - reads standard input\n"
         "  -o, --output FILE        result (.musicxml, .xml or .mxl); - for standard output;\n"
         "                           a folder (DIR/ or an existing folder) makes a batch\n"
         "  --output-dir DIR         batch: write each input into DIR under its own name\n"
         "  --suffix TEXT            batch: add TEXT to each name before its extension\n"
         "  -j, --jobs N             batch: files processed at once (default: one per core)\n"
         "  --dry-run                read, explode and report, but write no score\n"
         "  --quiet                  print errors only\n"
         "  --report FILE.json       also write the report as JSON\n"
         "  --measures A-B           measures of the selection, from 1 (default: all)\n"
         "  --staves A-B             staves by position in score order, from 1 (default: all)\n"
         "  --start-offset Q         offset into the first selected measure, in quarter notes\n"
         "  --end-offset Q           offset into the last selected measure, in quarter notes\n"
         "  --duplicate-unisons      copy single notes into every new layer\n"
         "  --center-rests           centre the rests of the exploded layers on the middle line of\n"
         "                           the staff; rests that fill new layers outside the selection go\n"
         "                           four steps above the top line\n"
         "  --where-possible         on a staff that cannot be exploded over the whole selection,\n"
         "                           explode each passage that can (measures with music in layer 1\n"
         "                           only and no chord of more than four notes)\n"
         "  --implode                run Implode Layers instead: gather layers 2 to 4 into the\n"
         "                           chords of layer 1 where they share its rhythm\n"
         "  --settings-dir DIR       use DIR as the host's settings folder (its options file as it is)\n"
         "  --print                  print the layers of the selection before and after (one input)\n"
         "  --plugin PATH            the plug-in library to load (default: the one built with the tool)\n"
         "  --demo                   use the built-in chorale instead of INPUT\n"
         "  -V, --version            print the version\n"
         "  -h, --help               print this help\n"
         "An option's value may also follow an equals sign: --measures=3-5.\n"
         "  --preview FILE.html      also write a page showing each changed staff before and after,\n"
         "                           engraved, each layer in its colour; a folder (DIR/) gets a\n"
         "                           page per input and an index.html\n"
         "  --serve                  serve a page for exploding scores in a browser, on 127.0.0.1\n"
         "                           and a free port (its address is printed); Ctrl-C stops it;\n"
         "                           uploads of more than 32 MiB are refused; -j bounds the\n"
         "                           explodes at once\n"
         "  --port N                 --serve: listen on port N\n"
         "  --address ADDR           --serve: listen on ADDR instead of 127.0.0.1\n"
         "Exit status: 0 success, 1 an input that cannot be read or processed, or that the\n"
         "options do not fit (in a batch: any), 2 usage error.\n";
}

std::string ParseToolOptions(int argc, char** argv, ToolOptions* options) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // --name=value gives an option its value in the same argument.
    std::string attached;
    bool hasAttached = false;
    const std::size_t equals = argument.find('=');
    // Only arguments that start with "--" are split, at their first "=": "--measures=3-5" gives
    // "--measures" and "3-5", and "--suffix=a=b" gives "a=b". "-o=x" stays whole and is reported
    // as an unknown option.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      attached = argument.substr(equals + 1);
      argument.resize(equals);
      hasAttached = true;
    }
    bool takesValue = false;
    // value reads the option's value from the attached text or by consuming the next argument, and
    // it marks that the option took one. It fails only when no argument is left. An attached empty
    // value is passed on, so "--suffix=" sets an empty suffix.
    auto value = [&](std::string* out) {
      takesValue = true;
      if (hasAttached) {
        *out = attached;
        return true;
      }
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (argument == "-o" || argument == "--output") {
      if (!value(&options->output) || options->output.empty()) return argument + " needs a file";
    } else if (argument == "--measures" || argument == "--staves") {
      Range* range = argument == "--measures" ? &options->measures : &options->staves;
      // A failed ParseRange may already have set range->first, but the parse then stops with an
      // error, so that partial value is never used.
      if (!value(&text) || !ParseRange(text, range)) return argument + " needs a range A-B of numbers from 1";
    } else if (argument == "--start-offset" || argument == "--end-offset") {
      const bool start = argument == "--start-offset";
      // The flag is set only after a value parses, so an explicit offset of 0 still counts as
      // given.
      if (!value(&text) || !ParseQuarters(text, start ? &options->startOffset : &options->endOffset))
        return argument + " needs a number of quarter notes (0 or more)";
      (start ? options->hasStartOffset : options->hasEndOffset) = true;
    } else if (argument == "--duplicate-unisons") {
      options->duplicateUnisons = true;
    } else if (argument == "--center-rests") {
      options->centerRests = true;
    } else if (argument == "--where-possible") {
      options->wherePossible = true;
    } else if (argument == "--implode") {
      options->implode = true;
    } else if (argument == "--settings-dir") {
      if (!value(&options->settingsDir) || options->settingsDir.empty()) return "--settings-dir needs a folder";
    } else if (argument == "--print") {
      options->print = true;
    } else if (argument == "--plugin") {
      if (!value(&options->plugin) || options->plugin.empty()) return "--plugin needs a library path";
    } else if (argument == "--output-dir") {
      if (!value(&options->outputDir) || options->outputDir.empty()) return "--output-dir needs a folder";
    } else if (argument == "--suffix") {
      if (!value(&options->suffix)) return "--suffix needs a text";
    } else if (argument == "-j" || argument == "--jobs" || argument.rfind("-j", 0) == 0) {
      // "-j4" carries its number in the same argument. "--jobs" does not count as joined, because
      // its second character is '-', so it reads its value like the other options.
      const bool joined = argument.size() > 2 && argument[1] == 'j';
      if (joined) text = argument.substr(2);
      if ((!joined && !value(&text)) || !ParseJobs(text, &options->jobs))
        return "-j needs a number of worker processes from 1";
    } else if (argument == "--dry-run") {
      options->dryRun = true;
    } else if (argument == "--quiet") {
      options->quiet = true;
    } else if (argument == "--report") {
      if (!value(&options->reportFile) || options->reportFile.empty()) return "--report needs a file";
    } else if (argument == "--preview") {
      if (!value(&options->preview) || options->preview.empty()) return "--preview needs a file or a folder";
    } else if (argument == "--serve") {
      options->serve = true;
    } else if (argument == "--port") {
      if (!value(&text) || !ParsePort(text, &options->port)) return "--port needs a port number from 1 to 65535";
    } else if (argument == "--address") {
      if (!value(&options->address) || options->address.empty()) return "--address needs an address";
    } else if (argument == "--demo") {
      options->demo = true;
    } else if (argument == "-h" || argument == "--help") {
      options->help = true;
    } else if (argument == "-V" || argument == "--version") {
      options->version = true;
    } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
      return "unknown option " + argument;
    } else {
      options->inputs.push_back(argument);
    }
    // An option that reads no value rejects an attached one: "--dry-run=yes" fails with "--dry-run
    // takes no value".
    if (hasAttached && !takesValue) return argument + " takes no value";
  }
  // Help and version skip every check below, so they answer even next to options that would
  // otherwise be refused.
  if (options->help || options->version) return std::string();
  // With --serve only CheckServe applies; the batch and output rules below are never reached.
  if (options->serve) return CheckServe(*options);
  // ToolOptions().address is the default address, so any other value set by --address counts as
  // given.
  if (options->port != 0 || options->address != ToolOptions().address) return "--port and --address go with --serve";
  if (options->demo && !options->inputs.empty()) return "--demo takes no input file";
  if (!options->demo && options->inputs.empty()) return "an input file is needed (or --demo)";
  // An output that names a folder makes a batch into that folder.
  const std::string& output = options->output;
  // "out/", or an existing folder "out", makes a batch into out; "-" never does.
  if (!output.empty() && output != "-" && (output.back() == '/' || IsFolder(output))) {
    if (!options->outputDir.empty()) return "-o and --output-dir both name an output folder";
    options->outputDir = output;
    options->output.clear();
  }
  // Trimming after the move means "out/" and "out" give the same outputDir.
  if (!options->outputDir.empty()) options->outputDir = WithoutTrailingSlashes(options->outputDir);
  // IsBatch now sees the outputDir just set, so a single input with -o DIR/ is a batch too.
  if (options->IsBatch()) {
    const std::string problem = CheckBatch(*options);
    if (!problem.empty()) return problem;
  } else if (!options->suffix.empty()) {
    return "--suffix names the outputs in an output folder (-o DIR/)";
  }
  // --demo may run without an output, and --dry-run writes nothing, so neither needs -o.
  if (!options->demo && !options->dryRun && !options->IsBatch() && options->output.empty())
    return "an output file is needed: -o OUTPUT";
  if (options->implode && (options->duplicateUnisons || options->centerRests || options->wherePossible))
    return "--implode cannot be combined with the explode's --duplicate-unisons, --center-rests or --where-possible";
  // A batch writes each input under its own name, so only the single output's extension is checked
  // here.
  if (!options->IsBatch() && !IsScoreOutput(options->output))
    return "the output " + options->output + " is not a MusicXML file: name it .musicxml, .xml or .mxl (compressed)";
  // Standard input can be read only once, so "-" must be the only input.
  if (std::count(options->inputs.begin(), options->inputs.end(), "-") > 0 && options->inputs.size() > 1)
    return "- (standard input) can only be the one input";
  if (!options->settingsDir.empty() && (options->duplicateUnisons || options->centerRests || options->wherePossible))
    return "--settings-dir cannot be combined with --duplicate-unisons, --center-rests or --where-possible";
  return std::string();
}

}  // namespace tools
