// The page server as a library of its own, which the tool loads for --serve
// only: a run on files then starts without the web server's libraries.
#include "tools/commandline/fileexplode.h"
#include "tools/commandline/tooloptions.h"
#include "tools/page/pageserver.h"

// Serves the page with the options of the tool's command line (which the tool
// has already checked); answers the tool's exit status.
extern "C" __attribute__((visibility("default"))) int ExplodeLayersServe(int argc, char** argv) {
  tools::ToolOptions options;
  if (!tools::ParseToolOptions(argc, argv, &options).empty()) return tools::kUsage;
  return tools::RunPageServer(options);
}
