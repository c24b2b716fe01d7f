// explode-layers: reads a MusicXML score into the substitute host, runs the
// Explode Layers plug-in on a selection exactly as the host does, writes the
// result back as MusicXML and tells what it did to each staff; or does the
// same for many files into one folder.
#include <dlfcn.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "musicxml/writing/mxoutputfile.h"
#include "tools/commandline/batchexplode.h"
#include "tools/commandline/destinations.h"
#include "tools/report/explodereport.h"
#include "tools/commandline/fileexplode.h"
#include "tools/commandline/pluginrunner.h"
#include "tools/preview/previewrun.h"
#include "tools/commandline/tooloptions.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "explode-layers: " << problem << " (see --help)\n";
  return tools::kUsage;
}

int Failure(const std::string& problem) {
  std::cerr << "explode-layers: " << problem << "\n";
  return tools::kFailure;
}

// Loads the page server and hands it the command line. The server's libraries
// (the web server's, and the TLS ones it brings) load only here, not at the
// start of every run on files.
int Serve(int argc, char** argv) {
  const std::string path = tools::PluginRunner::LibraryBesideTool(ZK_PAGE_MODULE_NAME, ZK_BUILT_PAGE_MODULE);
  void* page = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (page == nullptr) {
    const char* reason = dlerror();
    return Failure("cannot load the page server " + path + ": " + (reason ? reason : "unknown reason"));
  }
  using ServeEntry = int (*)(int, char**);
  auto serve = reinterpret_cast<ServeEntry>(dlsym(page, "ExplodeLayersServe"));
  if (serve == nullptr) return Failure("the page server " + path + " lacks ExplodeLayersServe");
  return serve(argc, argv);
}

// A run stopped by a signal leaves no temporary file beside its output.
void StopWriting(int signal) {
  musicxml::MxOutputFile::RemoveUnfinished();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void RemoveUnfinishedOnSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGALRM})
    std::signal(signal, StopWriting);
}

// The score is written first, then the preview page (and index), then the
// report; every one of them has been checked before the first is written.
int RunOne(const tools::ToolOptions& options) {
  const std::string input = options.demo ? std::string() : options.inputs.front();
  const std::string output = options.dryRun ? std::string() : options.output;
  std::vector<tools::Destination> destinations = {{"the output", output}, {"the report", options.reportFile}};
  for (const tools::Destination& page : tools::PreviewDestinations(options.preview, {input}))
    destinations.push_back(page);
  std::string problem = tools::CheckSameFiles({input}, destinations);
  if (problem.empty() && !options.preview.empty()) problem = tools::CheckPreviewPages(options.preview, {input});
  if (!problem.empty()) return Usage(problem);
  problem = tools::CheckDestinations(destinations);
  if (!problem.empty()) return Failure(problem);
  if (!options.preview.empty()) {
    problem = tools::PreparePreview(options.preview, {input});
    if (!problem.empty()) return Failure(problem);
  }

  tools::FileReport report;
  tools::PreviewScores scores;
  // The process ends after this one run: the system takes the document back faster than freeing it would.
  tools::KeepRunDocumentUntilExit();
  const bool preview = !options.preview.empty();
  int status = tools::ExplodeFile(options, input, output, &report, preview ? &scores : nullptr);
  if (!report.done) {
    std::cerr << "explode-layers: " << report.error << "\n";
  } else if (!options.quiet) {
    for (const std::string& line : tools::FileReportLines(report)) std::cerr << line << "\n";
  }
  std::string previewProblem;
  if (preview && report.done) {
    previewProblem = tools::WritePreviewPage(report, scores, tools::PreviewPageFor(options.preview, input));
    if (previewProblem.empty() && tools::PreviewIsFolder(options.preview))
      previewProblem = tools::WritePreviewIndex(options.preview, {report});
    if (!previewProblem.empty()) status = Failure("cannot write the preview: " + previewProblem);
  }
  if (!options.reportFile.empty()) {
    const std::string reportProblem = tools::WriteJsonReport(options.reportFile, {report}, options.dryRun);
    if (!reportProblem.empty()) status = Failure("cannot write the report: " + reportProblem);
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
  if (options.version) {
    std::cout << "explode-layers " << tools::ToolVersion() << "\n";
    return tools::kSuccess;
  }
  if (options.serve) return Serve(argc, argv);
  RemoveUnfinishedOnSignals();
  return options.IsBatch() ? tools::RunBatch(options) : RunOne(options);
}
