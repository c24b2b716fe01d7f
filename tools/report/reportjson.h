// The report of a run as JSON, for pipelines (--report FILE.json); the
// fields are listed in the README.
#pragma once

#include <string>
#include <vector>

#include "tools/report/explodereport.h"

namespace tools {

// Answers the JSON document of the files' reports and their summary;
// `dryRun` tells that nothing was written.
std::string ReportJson(const std::vector<FileReport>& files, bool dryRun);

// Answers the text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace tools
