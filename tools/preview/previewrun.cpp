/*
 * Decides where --preview writes and checks it before the run. A plain path is itself the page. A
 * folder, meaning a path ending in a slash or an existing directory, gets one page per input plus
 * index.html. CheckPreviewPages and PreparePreview run before any file is processed.
 * WritePreviewIndex runs afterwards, from the reports, and links only pages it finds on disk.
 */
#include "tools/preview/previewrun.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "musicxml/writing/mxwriter.h"
#include "tools/preview/previewrenderer.h"

namespace tools {
namespace {

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

bool PreviewIsFolder(const std::string& preview) {
  struct stat info;
  // A trailing slash counts as a folder even when nothing exists there yet, which lets
  // PreparePreview create it.
  return !preview.empty() && (preview.back() == '/' || (stat(preview.c_str(), &info) == 0 && S_ISDIR(info.st_mode)));
}

std::string PreviewPageFor(const std::string& preview, const std::string& input) {
  if (!PreviewIsFolder(preview)) return preview;
  return PreviewPagePath(WithoutTrailingSlashes(preview), input);
}

std::string CheckPreviewPages(const std::string& preview, const std::vector<std::string>& inputs) {
  // With several inputs and a single file path, every page would be the same file.
  if (inputs.size() > 1 && !PreviewIsFolder(preview)) return "--preview needs a folder (DIR/) for several inputs";
  std::map<std::string, std::string> inputOf;
  for (const std::string& input : inputs) {
    const std::string page = PreviewPageFor(preview, input);
    // Maps each page to the first input that claimed it; a failed emplace means two inputs land on
    // one page, and both are named.
    const auto placed = inputOf.emplace(page, input);
    if (!placed.second)
      return "the inputs " + placed.first->second + " and " + input + " would both have the preview page " + page;
  }
  return std::string();
}

std::vector<Destination> PreviewDestinations(const std::string& preview, const std::vector<std::string>& inputs) {
  std::vector<Destination> pages;
  if (preview.empty()) return pages;
  const bool folder = PreviewIsFolder(preview);
  for (const std::string& input : inputs) pages.push_back({"the preview page", PreviewPageFor(preview, input), folder});
  if (folder) pages.push_back({"the preview index", WithoutTrailingSlashes(preview) + "/index.html", true});
  return pages;
}

std::string PreparePreview(const std::string& preview, const std::vector<std::string>& inputs) {
  // The renderer is checked first, so a missing renderer fails even a single-page run.
  const std::string missing = PreviewRenderer().Find();
  if (!missing.empty()) return "cannot make the preview: " + missing;
  if (!PreviewIsFolder(preview)) return inputs.size() > 1 ? "--preview needs a folder (DIR/)" : std::string();
  const std::string folder = WithoutTrailingSlashes(preview);
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? std::string() : folder + " is a file";
  // Creates only the last folder of the path, with the mode filtered by the umask.
  if (mkdir(folder.c_str(), 0777) == 0) return std::string();
  return "cannot make the preview folder " + folder + " (" + std::strerror(errno) + ")";
}

std::string WritePreviewIndex(const std::string& folder, const std::vector<FileReport>& reports) {
  std::vector<PreviewIndexEntry> entries;
  for (const FileReport& report : reports) {
    PreviewIndexEntry entry;
    // An input with an empty name is listed as demo.
    entry.input = report.input.empty() ? std::string("demo") : report.input;
    const std::string page = PreviewPagePath(WithoutTrailingSlashes(folder), report.input);
    // The link is the bare file name, relative to the index in the same folder, and it is set only
    // when the run finished and the page is on disk.
    if (report.done && Exists(page)) entry.page = page.substr(page.find_last_of('/') + 1);
    std::int32_t exploded = 0;
    std::int32_t imploded = 0;
    for (const StaffReport& staff : report.staves) {
      exploded += staff.outcome == StaffOutcome::kExploded ? 1 : 0;
      imploded += staff.outcome == StaffOutcome::kImploded ? 1 : 0;
    }
    // Notes take this precedence: failure, then missing page, then implosions, then the count of
    // explosions.
    if (!report.done)
      entry.note = "failed: " + report.error;
    else if (entry.page.empty())
      entry.note = "no preview page (see the tool's messages)";
    else if (imploded > 0)
      entry.note = std::to_string(imploded) + (imploded == 1 ? " staff" : " staves") + " imploded";
    else
      entry.note = std::to_string(exploded) + (exploded == 1 ? " staff" : " staves") + " exploded";
    entries.push_back(entry);
  }
  const musicxml::MxResult written =
      musicxml::MxWriter::WriteBytes(PreviewIndexHtml(entries), WithoutTrailingSlashes(folder) + "/index.html");
  return written ? std::string() : written.Message();
}

}  // namespace tools
