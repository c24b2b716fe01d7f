// One file through the tool: read the MusicXML score into the substitute
// host, run the plug-in on the selection the options give, tell what it did
// to each staff, and write the result atomically.
#pragma once

#include <string>

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxscore.h"
#include "tools/preview/explodepreview.h"
#include "tools/report/explodereport.h"
#include "tools/commandline/tooloptions.h"

namespace tools {

// The exit statuses of the tool.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Explodes `input` ("" for the built-in demo score, "-" for standard input)
// and writes the result to `output` ("-": standard output; "": nowhere, as
// with --dry-run); answers kSuccess or kFailure (the input cannot be read or
// processed, the options do not fit the score, the output cannot be
// written). The caller has checked the output against the inputs and the
// other files of the run. `report` receives the file's report; on failure its
// error names the file (and the line where there is one) and nothing has been written.
// When `scores` is given it receives the score before and after, for a preview.
int ExplodeFile(const ToolOptions& options, const std::string& input, const std::string& output, FileReport* report,
                PreviewScores* scores = nullptr);

// Lets the runs that follow leave their host document in memory when they end,
// for the system to take back at the process's exit: a process that ends after
// its one run skips freeing the document record by record. The last run's
// document stays reachable from this file, so leak checks report nothing.
void KeepRunDocumentUntilExit();

// Fills in, from the score and the import's binding, the part and staff
// names of staff reports the observer made.
void NameStaves(const musicxml::MxScore& score, const musicxml::MxHostBinding& binding,
                std::vector<StaffReport>* staves);

}  // namespace tools
