// The preview page of a run: the report lines, then every staff the command
// changed engraved before and after over the selected measures, each layer
// in its colour with a legend, and the staves it left alone with the reason.
// One self-contained HTML file: the engravings are inline SVG.
#pragma once

#include <string>
#include <vector>

#include "tools/explodereport.h"

namespace tools {

// The score of one file before and after the command, as MusicXML text, and
// the measures of the selection.
struct PreviewScores {
  std::string before;
  std::string after;
  MeasureSpan measures;
};

// Engraves the changed staves of the file's run and writes the page to
// `pagePath` atomically; answers "" or why no page was written (renderer
// missing, path not writable, scores unreadable). A staff whose excerpt the
// renderer cannot engrave is shown with the reason on the page.
std::string WritePreviewPage(const FileReport& report, const PreviewScores& scores, const std::string& pagePath);

// The engravings of one changed staff: an SVG each, or the reason there is none.
struct StaffEngraving {
  std::string before;
  std::string after;
  std::string beforeProblem;
  std::string afterProblem;
};

// Answers the page's HTML from the report and the engravings of its changed staves, in order.
std::string PreviewHtml(const FileReport& report, const MeasureSpan& measures,
                        const std::vector<StaffEngraving>& engravings);

// One entry of a batch's index page.
struct PreviewIndexEntry {
  std::string input;  // the input as given
  std::string page;   // the page's file name in the preview folder, "" when there is none
  std::string note;   // why there is no page, or the file's outcome in short
};

// Answers the index page of a batch's previews.
std::string PreviewIndexHtml(const std::vector<PreviewIndexEntry>& entries);

// Answers where the page of an input goes in a preview folder: its file name with .html added.
std::string PreviewPagePath(const std::string& folder, const std::string& input);

// Answers the text with the characters HTML gives a meaning escaped.
std::string HtmlEscape(const std::string& text);

}  // namespace tools
