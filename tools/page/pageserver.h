// explode-layers --serve: a local web server with a page where a musician
// drops scores, chooses the options, explodes, reads the report, looks at
// each changed staff before and after and downloads the result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/commandline/tooloptions.h"

namespace tools {

// The largest upload one request may carry; a larger one is answered 413.
constexpr std::size_t kPageUploadLimit = std::size_t(32) << 20;
// The most files one request may carry.
constexpr std::size_t kPageFileLimit = 64;

// Serves the page on options.address and options.port (0: a free port),
// prints its address on one line of standard output and answers requests
// until SIGINT or SIGTERM; answers the tool's exit status. At most
// options.jobs requests (default: one per core) explode at once, each in
// worker processes; the others wait.
int RunPageServer(const ToolOptions& options);

}  // namespace tools
