// The tool on many files: every input written into one output folder under
// its own name, in worker processes, with each file's report printed in the
// order of the inputs, a progress line on a terminal and a summary line.
#pragma once

#include <string>
#include <vector>

#include "tools/report/explodereport.h"
#include "tools/commandline/tooloptions.h"

namespace tools {

// Runs the batch the options describe; answers the exit status: 0 when
// every file was done, 1 when any failed (the others are still written), 2
// for a usage error found before any file is read (nothing is written then).
int RunBatch(const ToolOptions& options);

// Answers where an input goes in the output folder: its own name with the
// suffix put before its extension ("a/b.xml", "out", "-x" -> "out/b-x.xml").
std::string BatchOutputPath(const std::string& folder, const std::string& input, const std::string& suffix);

// Writes the JSON report of the files atomically; answers "" or why it could not.
std::string WriteJsonReport(const std::string& path, const std::vector<FileReport>& files, bool dryRun);

}  // namespace tools
