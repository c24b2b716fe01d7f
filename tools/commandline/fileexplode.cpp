/*
 * Runs the plug-in on one score from start to finish. It reads the input, imports it into a fresh
 * simulated host with a settings folder for the run, and builds the selection from the options. An
 * observer records the layers before and after the plug-in runs. The changed document is then
 * exported into the same score and written. Every failure goes through Failed, which marks the
 * report undone with its message, so a report is either done with staves or failed with none. On
 * request, the run's host is kept alive until exit instead of freed.
 */
#include "tools/commandline/fileexplode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/host.h"
#include "tools/commandline/demoscore.h"
#include "tools/commandline/layerprint.h"
#include "tools/commandline/pluginrunner.h"
#include "tools/report/explodeobserver.h"
#include "tools/report/implodeobserver.h"

namespace tools {
namespace {

// The options file's key of the where-possible option.
constexpr const char* kWherePossibleKey = "ZKEXPLODELAYERS_WHERE_POSSIBLE";

// Set by KeepRunDocumentUntilExit and read by every RunHost destructor after that.
bool keepRunDocument = false;
// The document of the last run, kept for the process's exit when asked for.
simhost::Host* keptHost = nullptr;

// Owns the host of a run: frees it when the run ends, or keeps it until exit.
class RunHost {
 public:
  RunHost() : _host(new simhost::Host) {}
  // When keeping, the host just finished replaces the one kept before, which is freed, so at most
  // one host outlives its run.
  ~RunHost() {
    if (!keepRunDocument) {
      delete _host;
      return;
    }
    delete keptHost;
    keptHost = _host;
  }
  RunHost(const RunHost&) = delete;
  RunHost& operator=(const RunHost&) = delete;
  simhost::Host& Get() { return *_host; }

 private:
  simhost::Host* _host;
};

// A private settings folder that exists for the run, with the options the command line turned on.
class SettingsFolder {
 public:
  ~SettingsFolder() {
    if (_path.empty()) return;
    std::remove((_path + "/zkpluginoptions.txt").c_str());
    rmdir(_path.c_str());
  }
  // Returns "" when the folder or its options file cannot be made. _path is set as soon as the
  // folder exists, so the destructor removes it even when writing the file fails.
  std::string Make(const ToolOptions& options) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X's in place, which is
    // why the pattern is passed as a writable buffer.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/explode-layers-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return std::string();
    _path = pattern;
    std::ofstream file(_path + "/zkpluginoptions.txt");
    // Each option is written as 1 or 0, one key per line, which is the form WherePossibleInFolder
    // reads back.
    file << "ZKEXPLODLAYERS_DUPLICATE_UNISONS=" << (options.duplicateUnisons ? 1 : 0) << "\n"
         << "ZKEXPLODELAYERS_CENTER_RESTS=" << (options.centerRests ? 1 : 0) << "\n"
         << kWherePossibleKey << "=" << (options.wherePossible ? 1 : 0) << "\n";
    return file ? _path : std::string();
  }

 private:
  std::string _path;
};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  // A text of only blanks answers "". Otherwise both ends lose spaces, tabs and line ends.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Answers whether the options file of a settings folder turns the where-possible
// option on, as the command reads it: the first line with the key decides.
bool WherePossibleInFolder(const std::string& folder) {
  std::ifstream file(folder + "/zkpluginoptions.txt");
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t equals = line.find('=');
    // The key is matched ignoring case and surrounding blanks, but the value must be exactly "1".
    // A line " zkexplodelayers_where_possible = 1 " turns the option on, while "= yes" does not. A
    // missing file reads as off.
    if (equals == std::string::npos || !SameIgnoringCase(Trimmed(line.substr(0, equals)), kWherePossibleKey))
      continue;
    return Trimmed(line.substr(equals + 1)) == "1";
  }
  return false;
}

// Builds the selection of the options over the document; "" or what is wrong.
std::string Selection(const ToolOptions& options, const simhost::Document& document, EREGION* region) {
  const std::int32_t staves = document.StaffCount();
  const std::int32_t measures = document.MeasureCount();
  // An "all" range becomes 1 up to the score's count. Only the upper end is checked against the
  // score here.
  Range staffRange = options.staves.IsAll() ? Range{1, staves} : options.staves;
  Range measureRange = options.measures.IsAll() ? Range{1, measures} : options.measures;
  if (staffRange.last > staves)
    return "--staves " + std::to_string(staffRange.first) + "-" + std::to_string(staffRange.last) + ": the score has " +
           std::to_string(staves) + " staves";
  if (measureRange.last > measures)
    return "--measures " + std::to_string(measureRange.first) + "-" + std::to_string(measureRange.last) +
           ": the score has " + std::to_string(measures) + " measures";
  std::int32_t start = 0;
  std::int32_t end = kEndOfMeasure;
  // Offsets arrive in quarter notes and are scaled to the host's units by kQuarterNote, rounded to
  // the nearest unit. Without an end offset, the selection runs to kEndOfMeasure.
  if (options.hasStartOffset) start = std::int32_t(std::lround(options.startOffset * simhost::kQuarterNote));
  if (options.hasEndOffset) end = std::int32_t(std::lround(options.endOffset * simhost::kQuarterNote));
  // Both measure lengths are taken from the staff in slot 1, so the offsets are checked against
  // that staff's measures.
  const std::int32_t firstLength = document.MeasureDuration(document.SlotToStaff(1), std::int16_t(measureRange.first));
  const std::int32_t lastLength = document.MeasureDuration(document.SlotToStaff(1), std::int16_t(measureRange.last));
  if (start >= firstLength)
    return "--start-offset lies beyond the end of measure " + std::to_string(measureRange.first);
  // The end offset may equal the last measure's length, reaching its end, but may not pass it.
  if (options.hasEndOffset && end > lastLength)
    return "--end-offset lies beyond the end of measure " + std::to_string(measureRange.last);
  // An end before the start is an error only inside one measure; across measures, the end lies in
  // a later measure.
  if (measureRange.first == measureRange.last && end < start) return "--end-offset lies before --start-offset";
  *region =
      simhost::Document::MakeRegion(std::int16_t(staffRange.first), std::int16_t(staffRange.last),
                                    std::int16_t(measureRange.first), std::int16_t(measureRange.last), start, end);
  return std::string();
}

// Clears the staves so a failed report lists none. optionsDoNotFit marks the failure as the
// options not fitting this score, rather than a bad file.
int Failed(FileReport* report, int status, const std::string& message, bool optionsDoNotFit = false) {
  report->done = false;
  report->usageError = optionsDoNotFit;
  report->error = message;
  report->staves.clear();
  return status;
}

// Answers the part's name from the score's part list on one line (a name
// may be written over several), or "" when it has none.
std::string PartName(const musicxml::MxScore& score, const std::string& id) {
  for (pugi::xml_node part : score.Root().child("part-list").children("score-part")) {
    if (id != part.attribute("id").value()) continue;
    std::string name;
    // Runs of whitespace, line ends included, become one space, and leading blanks are dropped.
    // "Solo\n   Violin " gives "Solo Violin".
    for (const char* c = part.child_value("part-name"); *c != 0; ++c) {
      const bool space = std::isspace(static_cast<unsigned char>(*c)) != 0;
      if (!space)
        name += *c;
      else if (!name.empty() && name.back() != ' ')
        name += ' ';
    }
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  return std::string();
}

// Reads the input: the demo score for "", standard input for "-", else the
// file, with a plain word for a folder or an empty file; "" or what is wrong.
std::string ReadInput(const std::string& input, musicxml::MxScore* score) {
  musicxml::MxResult read;
  if (input.empty()) {
    read = musicxml::MxReader::ReadMemory(DemoScore(), "demo.musicxml", score);
  } else if (input == "-") {
    std::ostringstream bytes;
    bytes << std::cin.rdbuf();
    if (bytes.str().empty()) return "standard input is empty";
    read = musicxml::MxReader::ReadMemory(bytes.str(), "standard input", score);
  } else {
    struct stat info;
    // A folder or an empty regular file is reported in plain words before the reader sees it. A
    // path that does not exist falls through to the reader, and the reader's message is answered.
    if (stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return input + " is a folder";
    if (stat(input.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) return input + " is empty";
    read = musicxml::MxReader::ReadFile(input, score);
  }
  return read ? std::string() : read.Message();
}

}  // namespace

void NameStaves(const musicxml::MxScore& score, const musicxml::MxHostBinding& binding,
                std::vector<StaffReport>* staves) {
  for (StaffReport& staff : *staves) {
    // Staff numbers are 1-based positions in the binding. A number outside it leaves that staff's
    // part fields empty.
    if (staff.staff <= 0 || std::size_t(staff.staff) > binding.staves.size()) continue;
    const musicxml::MxHostBinding::Staff& place = binding.staves[std::size_t(staff.staff - 1)];
    const musicxml::MxPart& part = score.parts[std::size_t(place.part)];
    staff.part = part.id;
    staff.partName = PartName(score, part.id);
    staff.staffInPart = place.staff;
    staff.partStaves = part.staves;
  }
}

void KeepRunDocumentUntilExit() { keepRunDocument = true; }

int ExplodeFile(const ToolOptions& options, const std::string& input, const std::string& output, FileReport* report,
                PreviewScores* scores) {
  *report = FileReport();
  report->input = input;
  report->output = output;
  musicxml::MxScore score;
  const std::string problem = ReadInput(input, &score);
  if (!problem.empty()) return Failed(report, kFailure, problem);

  // Declared before privateSettings, so the settings folder is removed before the host is freed or
  // kept.
  RunHost runHost;
  simhost::Host& host = runHost.Get();
  host.KeepCallLog(false);
  SettingsFolder privateSettings;
  // A settings folder from the options is used as it is. Only without one is a private folder made
  // and filled from the command-line options.
  host.settings.settingsFolder = options.settingsDir;
  if (options.settingsDir.empty()) {
    host.settings.settingsFolder = privateSettings.Make(options);
    if (host.settings.settingsFolder.empty())
      return Failed(report, kFailure, "cannot make a settings folder for the run");
  }
  musicxml::MxHostBinding binding;
  // The import is limited to the number of layers the host answers as its maximum.
  const std::int16_t layers = std::int16_t(host.settings.maxLayersAnswer);
  const musicxml::MxResult imported = musicxml::MxHostImport::Import(score, layers, &host.document, &binding);
  if (!imported) return Failed(report, kFailure, imported.Message());

  EREGION selection{};
  const std::string unfit = Selection(options, host.document, &selection);
  if (!unfit.empty()) return Failed(report, kFailure, unfit, true);
  host.document.SetSelection(selection);
  if (options.print) std::cout << "Before:\n" << DescribeLayers(host.document, score, binding, selection);

  if (scores != nullptr) {
    // The score text is taken before Export rewrites the score, so scores->before holds the score
    // as read.
    const musicxml::MxResult copied = musicxml::MxWriter::WriteText(score, &scores->before);
    if (!copied) return Failed(report, kFailure, copied.Message());
    scores->measures = MeasureSpan{selection.startMeasure, selection.endMeasure};
  }
  ExplodeObserver observer;
  ImplodeObserver implodeObserver;
  if (options.implode)
    implodeObserver.Before(host, selection);
  else
    observer.Before(host, selection, WherePossibleInFolder(host.settings.settingsFolder));
  PluginRunner plugin;
  const std::string path = options.plugin.empty() ? PluginRunner::DefaultPath(options.implode) : options.plugin;
  std::string failure = plugin.Load(path);
  if (failure.empty()) failure = plugin.Run(&selection, options.implode ? "Implode Layers" : "Explode Layers");
  if (!failure.empty()) return Failed(report, kFailure, failure);
  // A plug-in that returns with entry frames still loaded fails the file, even though it reported
  // no error.
  if (host.OutstandingFrames() != 0)
    return Failed(report, kFailure,
                  "the plug-in left " + std::to_string(host.OutstandingFrames()) + " entry frames loaded");
  std::vector<StaffReport> staves = options.implode ? implodeObserver.After(host) : observer.After(host);
  NameStaves(score, binding, &staves);
  if (options.print) std::cout << "After:\n" << DescribeLayers(host.document, score, binding, selection);

  // Export writes the host's changed document back into the same score, through the binding made
  // at import.
  const musicxml::MxResult exported = musicxml::MxHostExport::Export(host.document, binding, &score);
  if (!exported) return Failed(report, kFailure, exported.Message());
  if (output == "-") {
    std::string text;
    const musicxml::MxResult written = musicxml::MxWriter::WriteText(score, &text);
    if (!written) return Failed(report, kFailure, written.Message());
    std::cout << text;
  } else if (!output.empty()) {
    const musicxml::MxResult written = musicxml::MxWriter::WriteFile(score, output);
    if (!written) return Failed(report, kFailure, written.Message());
  } else {
    // Nothing is written, but a score that could not be written fails as it would in a real run.
    const musicxml::MxResult checked = musicxml::MxWriter::Check(score);
    if (!checked) return Failed(report, kFailure, checked.Message());
  }
  if (scores != nullptr) {
    const musicxml::MxResult copied = musicxml::MxWriter::WriteText(score, &scores->after);
    if (!copied) return Failed(report, kFailure, copied.Message());
  }
  // done is set only after the output was written or checked, so a score that cannot be written
  // leaves the report failed.
  report->done = true;
  report->staves = std::move(staves);
  return kSuccess;
}

}  // namespace tools
