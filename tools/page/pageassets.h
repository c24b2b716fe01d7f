// The page's own files, compiled into the tool: a request names one of these
// paths or gets nothing; no path from a request reaches the file system.
#pragma once

#include <vector>

namespace tools {

struct PageAsset {
  const char* path;  // the path the page asks for ("/", "/page.js")
  const char* type;  // its content type
  const char* text;
};

// Answers every file of the page.
const std::vector<PageAsset>& PageAssets();

}  // namespace tools
