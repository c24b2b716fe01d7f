// The preview page of a run: the report lines, then every staff the command
// changed engraved before and after, a few measures at a time with before
// and after side by side (or one over the other in a narrow window), each
// layer in its colour with a legend, and the staves it left alone with the
// reason. One self-contained HTML file: the engravings are inline SVG. The
// page server shows the same sections for each uploaded file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/report/explodereport.h"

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

// The measures engraved together as one system of the preview.
constexpr std::int32_t kMeasuresPerSystem = 4;

// One system of a changed staff, before and after: an SVG each, or the reason there is none.
struct SystemEngraving {
  MeasureSpan measures;
  bool changed = false;  // the staff's new layers hold notes in one of these measures
  std::string before;
  std::string after;
  std::string beforeProblem;
  std::string afterProblem;
};

// The engravings of one changed staff, system by system.
struct StaffEngraving {
  std::vector<SystemEngraving> systems;
};

// Answers the runs of measures the selection is engraved in, kMeasuresPerSystem at a time.
std::vector<MeasureSpan> SystemSpans(const MeasureSpan& measures);

// Engraves the changed staves of the file's run, in order; answers "" or why
// nothing could be engraved (renderer missing, scores unreadable). A system
// the renderer cannot engrave gets its reason instead.
std::string EngraveChangedStaves(const FileReport& report, const PreviewScores& scores,
                                 std::vector<StaffEngraving>* engravings);

// Answers the page's HTML from the report and the engravings of its changed staves, in order.
std::string PreviewHtml(const FileReport& report, const MeasureSpan& measures,
                        const std::vector<StaffEngraving>& engravings);

// Answers the part of the page under the report lines: the legend, the
// changed staves with their systems and the staves left alone.
std::string StavesHtml(const FileReport& report, const MeasureSpan& measures,
                       const std::vector<StaffEngraving>& engravings);

// Answers the style sheet of the preview, which the page server uses too.
const char* PreviewStyle();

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
