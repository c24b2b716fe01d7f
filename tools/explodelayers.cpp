// explode-layers: reads a MusicXML score into the substitute host, runs the
// Explode Layers plug-in on a selection exactly as the host does, writes the
// result back as MusicXML and tells what it did to each staff; or does the
// same for many files into one folder.
#include <iostream>
#include <string>
#include <vector>

#include "tools/batchexplode.h"
#include "tools/explodereport.h"
#include "tools/fileexplode.h"
#include "tools/page/pageserver.h"
#include "tools/previewrun.h"
#include "tools/tooloptions.h"

namespace {

// Prints the problem with the usage text and answers kUsage, so a caller can return it as the exit
// status.
int Usage(const std::string& problem) {
  std::cerr << "explode-layers: " << problem << "\n" << tools::ToolUsage();
  return tools::kUsage;
}

int RunOne(const tools::ToolOptions& options) {
  // In demo mode there is no input, so the same-file check is skipped. A dry run leaves the output
  // empty.
  const std::string input = options.demo ? std::string() : options.inputs.front();
  const std::string output = options.dryRun ? std::string() : options.output;
  if (!input.empty() && !options.reportFile.empty() && tools::SameFile(input, options.reportFile))
    return Usage("the report " + options.reportFile + " is the input; the input is never overwritten");
  if (!options.preview.empty()) {
    // Preview pages that would clash with the input or the output are refused before any work is
    // done.
    const std::string clash = tools::CheckPreviewPages(options.preview, {input}, {output});
    if (!clash.empty()) return Usage(clash);
  }
  tools::FileReport report;
  tools::PreviewScores scores;
  std::string previewProblem;
  if (!options.preview.empty()) previewProblem = tools::PreparePreview(options.preview, {input});
  // A preview that cannot be prepared does not stop the explode; its problem is reported
  // afterwards and fails the run.
  const bool preview = !options.preview.empty() && previewProblem.empty();
  int status = tools::ExplodeFile(options, input, output, &report, preview ? &scores : nullptr);
  // Usage's return value is dropped because the status is already kUsage.
  if (status == tools::kUsage) {
    Usage(report.error);
  } else if (!report.done) {
    std::cerr << "explode-layers: " << report.error << "\n";
  } else if (!options.quiet) {
    for (const std::string& line : tools::FileReportLines(report)) std::cerr << line << "\n";
  }
  // A page is written only for a run that is done.
  if (preview && report.done) {
    previewProblem = tools::WritePreviewPage(report, scores, tools::PreviewPageFor(options.preview, input));
    if (previewProblem.empty() && tools::PreviewIsFolder(options.preview))
      previewProblem = tools::WritePreviewIndex(options.preview, {report});
    if (!previewProblem.empty()) previewProblem = "cannot write the preview: " + previewProblem;
  }
  if (!previewProblem.empty()) {
    std::cerr << "explode-layers: " << previewProblem << "\n";
    // Only success is turned into failure; a usage or failure status is kept.
    if (status == tools::kSuccess) status = tools::kFailure;
  }
  if (!options.reportFile.empty()) {
    // The JSON report is written even for a failed run, so it records the failure.
    const std::string problem = tools::WriteJsonReport(options.reportFile, {report}, options.dryRun);
    if (!problem.empty()) {
      std::cerr << "explode-layers: cannot write the report: " << problem << "\n";
      if (status == tools::kSuccess) status = tools::kFailure;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tools::ToolOptions options;
  const std::string problem = tools::ParseToolOptions(argc, argv, &options);
  if (!problem.empty()) return Usage(problem);
  if (options.help) {
    std::cout << tools::ToolUsage();
    return tools::kSuccess;
  }
  // The server runs instead of any explode; otherwise several inputs go to the batch and one goes
  // to RunOne.
  if (options.serve) return tools::RunPageServer(options);
  return options.IsBatch() ? tools::RunBatch(options) : RunOne(options);
}
