// --preview in a run of the tool: a page for one file, or a folder with a
// page per input and an index page that links them.
#pragma once

#include <string>
#include <vector>

#include "tools/commandline/destinations.h"
#include "tools/preview/explodepreview.h"
#include "tools/report/explodereport.h"

namespace tools {

// Answers whether --preview names a folder (it ends with / or is an existing folder).
bool PreviewIsFolder(const std::string& preview);

// Answers the page of an input for --preview: the file itself, or the input's page in the folder.
std::string PreviewPageFor(const std::string& preview, const std::string& input);

// Checks before a run that several inputs have a folder and no two of them
// share a page; answers "" or what is wrong (a usage error: nothing is written).
std::string CheckPreviewPages(const std::string& preview, const std::vector<std::string>& inputs);

// Answers the files the preview of the inputs writes: each input's page and,
// into a folder, the index.
std::vector<Destination> PreviewDestinations(const std::string& preview, const std::vector<std::string>& inputs);

// Checks before a run that the previews can be made: the renderer is there,
// the folder exists or can be made; answers "" or why not.
std::string PreparePreview(const std::string& preview, const std::vector<std::string>& inputs);

// Writes the index page of a preview folder over the files' reports, linking
// the pages that exist; answers "" or why it could not.
std::string WritePreviewIndex(const std::string& folder, const std::vector<FileReport>& reports);

}  // namespace tools
