/*
 * Runs the layer-exploding tool over many inputs at once. RunBatch derives each output path with
 * BatchOutputPath and, before any work, rejects outputs that are inputs, outputs shared by two
 * inputs, and preview pages or destinations that clash or cannot be written. It then makes the
 * output folder and the preview, runs ExplodeFile for each input on a WorkerPool, and hands each
 * FileReport to OrderedPrinter, which prints reports in input order whatever order the jobs finish
 * in. Last it prints a summary, writes the preview index and the JSON report, and turns a failure
 * at any of these steps into the exit status.
 */
#include "tools/commandline/batchexplode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <utility>

#include "musicxml/writing/mxwriter.h"
#include "tools/commandline/destinations.h"
#include "tools/commandline/fileexplode.h"
#include "tools/preview/previewrun.h"
#include "tools/report/reportjson.h"
#include "tools/commandline/workerpool.h"

namespace tools {
namespace {

const char* const kTool = "explode-layers: ";

// Prints each file's report in the order of the inputs as soon as the files
// before it are done, and on a terminal keeps a progress line under them.
class OrderedPrinter {
 public:
  // The progress line is drawn only when not quiet and stderr is a terminal, so redirected output
  // never gets carriage returns.
  OrderedPrinter(std::size_t total, bool quiet)
      : _reports(total), _ready(total, false), _quiet(quiet), _terminal(!quiet && isatty(STDERR_FILENO) == 1) {}

  // With three inputs finishing in the order 2, 0, 1, report 2 is held, report 0 prints at once,
  // and report 1 prints followed by the held report 2.
  void Add(std::size_t index, FileReport report) {
    _reports[index] = std::move(report);
    _ready[index] = true;
    ++_finished;
    // Clearing the progress line first keeps report lines from being written over its text; it is
    // drawn again after printing.
    ClearProgress();
    while (_printed < _reports.size() && _ready[_printed]) Print(_reports[_printed++]);
    ShowProgress();
  }
  void Close() { ClearProgress(); }
  const std::vector<FileReport>& Reports() const { return _reports; }

 private:
  void Print(const FileReport& report) {
    // A failed file is reported even in quiet mode; quiet hides only the reports of files that
    // were done.
    if (!report.done) {
      std::cerr << kTool << report.error << "\n";
      return;
    }
    if (_quiet) return;
    for (const std::string& line : FileReportLines(report)) std::cerr << line << "\n";
  }
  void ShowProgress() {
    // Once every file has finished, no line is drawn, so nothing is left on screen after the last
    // report.
    if (!_terminal || _finished == _reports.size()) return;
    std::cerr << "\r" << kTool << _finished << " of " << _reports.size() << " files done" << std::flush;
    _progressShown = true;
  }
  void ClearProgress() {
    if (!_progressShown) return;
    // A carriage return and the ANSI erase-to-end-of-line sequence wipe the progress text in
    // place.
    std::cerr << "\r\033[K" << std::flush;
    _progressShown = false;
  }

  std::vector<FileReport> _reports;
  std::vector<bool> _ready;
  // Index of the next report to print; every report before it has been printed.
  std::size_t _printed = 0;
  std::size_t _finished = 0;
  bool _quiet;
  bool _terminal;
  bool _progressShown = false;
};

// Makes the output folder when it is missing (its parent must exist); "" or what is wrong.
std::string PrepareFolder(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode) ? std::string() : "the output folder " + folder + " is a file";
  // mkdir makes one level only, so a missing parent fails here with errno set; the 0777 mode is
  // further narrowed by the process umask.
  if (mkdir(folder.c_str(), 0777) == 0) return std::string();
  return "cannot make the output folder " + folder + " (" + std::strerror(errno) + ")";
}

using FileIdentity = std::pair<dev_t, ino_t>;

// Answers the identity of an existing file, or false.
bool IdentityOf(const std::string& path, FileIdentity* identity) {
  struct stat info;
  // Device and inode together name a file however its path is spelled, so a relative and an
  // absolute path to one file, or a hard link to it, compare equal.
  if (stat(path.c_str(), &info) != 0) return false;
  *identity = FileIdentity(info.st_dev, info.st_ino);
  return true;
}

// Checks that no output is an input and no two inputs share an output; "" or what is wrong.
std::string CheckOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  // Only inputs that exist get an identity, and an output that does not exist yet cannot match
  // one.
  std::map<FileIdentity, std::string> existing;
  FileIdentity identity;
  for (const std::string& input : inputs)
    if (IdentityOf(input, &identity)) existing.emplace(identity, input);
  // Keyed by the output path string, so two inputs with one file name in different folders, such
  // as a/x.xml and b/x.xml, land on the same output and are refused.
  std::map<std::string, std::string> inputOf;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (IdentityOf(outputs[i], &identity) && existing.count(identity) != 0)
      return "the output " + outputs[i] + " is the input " + existing[identity] +
             "; the input is never overwritten (use --suffix or another folder)";
    const auto placed = inputOf.emplace(outputs[i], inputs[i]);
    if (!placed.second)
      return "the inputs " + placed.first->second + " and " + inputs[i] + " would both be written to " + outputs[i];
  }
  return std::string();
}

int UsageError(const std::string& problem) {
  std::cerr << kTool << problem << " (see --help)\n";
  return kUsage;
}

}  // namespace

std::string BatchOutputPath(const std::string& folder, const std::string& input, const std::string& suffix) {
  // With no '/', find_last_of answers npos and npos + 1 wraps to 0, so the whole input is the
  // name.
  const std::string name = input.substr(input.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // dot > 0 keeps a leading dot from counting as an extension: ".hidden" has the stem ".hidden"
  // and no extension.
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  // Folder "out", input "scores/song.xml" and suffix "-x" give "out/song-x.xml"; a folder of "/"
  // gives "/song-x.xml" rather than a doubled slash.
  return (folder == "/" ? std::string() : folder) + "/" + stem + suffix + extension;
}

std::string WriteJsonReport(const std::string& path, const std::vector<FileReport>& files, bool dryRun) {
  const musicxml::MxResult written = musicxml::MxWriter::WriteBytes(ReportJson(files, dryRun), path);
  return written ? std::string() : written.Message();
}

int RunBatch(const ToolOptions& options) {
  const std::vector<std::string>& inputs = options.inputs;
  // Outputs stay empty when no output folder is given; a dry run computes and checks them but adds
  // none to the destinations.
  std::vector<std::string> outputs(inputs.size());
  std::vector<Destination> destinations;
  if (!options.outputDir.empty()) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      outputs[i] = BatchOutputPath(options.outputDir, inputs[i], options.suffix);
      if (!options.dryRun) destinations.push_back({"the output", outputs[i], true});
    }
    const std::string problem = CheckOutputs(inputs, outputs);
    // Problems found before any work are usage errors, while problems met when making places to
    // write are failures.
    if (!problem.empty()) return UsageError(problem);
  }
  if (!options.preview.empty()) {
    const std::string shared = CheckPreviewPages(options.preview, inputs);
    if (!shared.empty()) return UsageError(shared);
  }
  for (const Destination& page : PreviewDestinations(options.preview, inputs)) destinations.push_back(page);
  destinations.push_back({"the report", options.reportFile});
  const std::string clash = CheckSameFiles(inputs, destinations);
  if (!clash.empty()) return UsageError(clash);
  std::string unwritable = CheckDestinations(destinations);
  if (unwritable.empty() && !options.dryRun) unwritable = PrepareFolder(options.outputDir);
  if (unwritable.empty() && !options.preview.empty()) unwritable = PreparePreview(options.preview, inputs);
  if (!unwritable.empty()) {
    std::cerr << kTool << unwritable << "\n";
    return kFailure;
  }
  // Blanked only after every check, so a dry run still reports the clashes a real run would meet.
  if (options.dryRun) {
    // A dry run writes nothing, not even the folder.
    std::fill(outputs.begin(), outputs.end(), std::string());
  }
  const bool preview = !options.preview.empty();

  OrderedPrinter printer(inputs.size(), options.quiet);
  // A jobs count of 0 or less means one worker per core.
  const std::int32_t workers = options.jobs > 0 ? options.jobs : WorkerPool::CoreCount();
  WorkerPool::Run(
      inputs.size(), workers,
      [&](std::size_t job) {
        FileReport report;
        PreviewScores scores;
        // Scores are collected only when a preview is asked for. A failure to write the preview
        // page is printed here, and it reaches the status later through whether the page exists.
        ExplodeFile(options, inputs[job], outputs[job], &report, preview ? &scores : nullptr);
        if (preview && report.done) {
          const std::string problem = WritePreviewPage(report, scores, PreviewPageFor(options.preview, inputs[job]));
          if (!problem.empty()) std::cerr << kTool << inputs[job] << ": cannot write the preview: " << problem << "\n";
        }
        return report;
      },
      [&](std::size_t job, FileReport report) {
        report.input = inputs[job];
        // A failed file has no output in its report, even when a path was computed for it.
        report.output = report.done ? outputs[job] : std::string();
        // Every message of a batch names its file.
        if (!report.done && report.error.find(inputs[job]) == std::string::npos)
          report.error = inputs[job] + ": " + report.error;
        printer.Add(job, std::move(report));
      });
  printer.Close();

  const std::vector<FileReport>& reports = printer.Reports();
  const BatchSummary summary = Summarise(reports);
  if (!options.quiet) std::cerr << kTool << SummaryLine(summary) << "\n";
  // Any failed file makes the run fail; the steps below can only turn success into failure.
  int status = summary.failed > 0 ? kFailure : kSuccess;
  if (preview) {
    FileIdentity identity;
    const std::string problem = WritePreviewIndex(options.preview, reports);
    if (!problem.empty()) std::cerr << kTool << "cannot write the preview index: " << problem << "\n";
    // When the index could not be written, any report at all makes the run fail; otherwise a done
    // file whose preview page does not exist does, with IdentityOf serving only as an existence
    // check.
    for (const FileReport& report : reports)
      if (!problem.empty() || (report.done && !IdentityOf(PreviewPageFor(options.preview, report.input), &identity)))
        status = kFailure;
  }
  if (!options.reportFile.empty()) {
    const std::string problem = WriteJsonReport(options.reportFile, reports, options.dryRun);
    if (!problem.empty()) {
      std::cerr << kTool << "cannot write the report: " << problem << "\n";
      status = kFailure;
    }
  }
  return status;
}

}  // namespace tools
