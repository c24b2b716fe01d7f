/*
 * Builds HTML previews of an exploded score, showing each changed staff before and after.
 * EngraveChangedStaves reads both versions of the score from memory and cuts each changed staff
 * into systems of kMeasuresPerSystem measures. It writes a MusicXML excerpt per staff, system and
 * state into a temporary folder, runs the renderer once over that folder, then collects the SVG or
 * error file left beside each excerpt. StavesHtml and PreviewHtml lay the engravings out as paired
 * figures under the report lines, styled by kStyle, which the page server also serves through
 * PreviewStyle. WritePreviewPage runs these steps for one page file, and PreviewIndexHtml links
 * several pages.
 */
#include "tools/preview/explodepreview.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "tools/commandline/destinations.h"
#include "tools/preview/previewexcerpt.h"
#include "tools/preview/previewrenderer.h"
#include "tools/commandline/toolfiles.h"

namespace tools {
namespace {

// The last rule hides system pairs marked data-changed="no" while the only-changed checkbox inside
// .changes is ticked, using :has with no script; below 1800px the media query stacks before and
// after in one column.
const char kStyle[] =
    "body{font-family:sans-serif;margin:1.5em 2em;color:#222;background:#fff}"
    "h1,h2,h3{overflow-wrap:anywhere}"
    "pre.report{background:#f4f4f4;padding:1em;white-space:pre-wrap;overflow-wrap:anywhere}"
    "ul.legend{list-style:none;padding:.4em 0;margin:0;display:flex;flex-wrap:wrap;gap:1.5em;position:sticky;"
    "top:0;background:#fff;z-index:1;border-bottom:1px solid #ddd}"
    ".swatch{display:inline-block;width:1em;height:1em;margin-right:.4em;vertical-align:middle}"
    "section.staff{border-top:1px solid #ccc;margin-top:1.5em}"
    ".system-pair{display:grid;grid-template-columns:1fr 1fr;gap:0 2em;border-bottom:1px solid #eee;padding:.3em 0}"
    ".system-label{grid-column:1/-1;font-size:.9em;color:#555}"
    ".key{margin-left:.8em;font-weight:bold}"
    "@media (max-width:1799px){.system-pair{grid-template-columns:1fr}}"
    "figure{margin:.3em 0}figcaption{font-weight:bold;margin-bottom:.2em}"
    ".engraving>svg{max-width:100%;height:auto}"
    "p.render-error{color:#a00;border:1px solid #a00;padding:.5em}"
    ".changes:has(input.only-changed:checked) .system-pair[data-changed=\"no\"]{display:none}";

// Drops what precedes the <svg> element (an XML declaration) so that the SVG can stand inline.
std::string InlineSvg(const std::string& svg) {
  const std::size_t start = svg.find("<svg");
  // Text without "<svg" is returned unchanged.
  return start == std::string::npos ? svg : svg.substr(start);
}

std::string ExcerptName(std::size_t staff, std::size_t system, const char* state) {
  char name[80];
  // Names are 1-based and zero-padded: staff 0, system 2, "after" gives
  // "staff001-system003-after", and the renderer's output is looked for at that stem plus ".svg"
  // or ".error".
  std::snprintf(name, sizeof name, "staff%03zu-system%03zu-%s", staff + 1, system + 1, state);
  return name;
}

// Answers the engraving the renderer left for an excerpt: its SVG, or the reason it gave.
void TakeEngraving(const std::string& stem, std::string* svg, std::string* problem) {
  // An excerpt that already failed to be written keeps that reason, since the renderer had nothing
  // to engrave for it.
  if (!problem->empty()) return;
  if (ReadWholeFile(stem + ".svg", svg)) {
    *svg = InlineSvg(*svg);
    return;
  }
  std::string reason;
  // If the error file cannot be read, reason stays empty and the generic message is used; trailing
  // line breaks are stripped first.
  ReadWholeFile(stem + ".error", &reason);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  *problem = reason.empty() ? "the renderer left no engraving" : reason;
}

std::string MeasuresText(const MeasureSpan& measures) {
  // {5,5} gives "measure 5", and {1,4} gives "measures 1-4".
  if (measures.first == measures.last) return "measure " + std::to_string(measures.first);
  return "measures " + std::to_string(measures.first) + "-" + std::to_string(measures.last);
}

std::string Figure(const char* state, const char* caption, const std::string& svg, const std::string& problem) {
  std::string html = std::string("<figure class=\"") + state + "\"><figcaption>" + caption + "</figcaption>";
  // The SVG is inserted as it is, while a problem text is escaped, since it may quote the excerpt
  // or the renderer.
  if (problem.empty())
    html += "<div class=\"engraving\">" + svg + "</div>";
  else
    html += "<p class=\"render-error\">This excerpt could not be engraved: " + HtmlEscape(problem) + "</p>";
  return html + "</figure>\n";
}

// Answers the layers' numbers in their colours, for the label of each system.
std::string LayerKeys() {
  std::string html;
  // Layers run from 1 to kPreviewLayers, each in the colour LayerColour gives it.
  for (std::int32_t layer = 1; layer <= kPreviewLayers; ++layer)
    html += std::string("<span class=\"key\" style=\"color:") + LayerColour(layer) + "\">&#9632; " +
            std::to_string(layer) + "</span>";
  return html;
}

std::string SystemHtml(const SystemEngraving& system) {
  // data-changed is what the only-changed rule in kStyle matches.
  std::string html = "<div class=\"system-pair\" data-first=\"" + std::to_string(system.measures.first) +
                     "\" data-last=\"" + std::to_string(system.measures.last) + "\" data-changed=\"" +
                     (system.changed ? "yes" : "no") + "\">\n<div class=\"system-label\">" +
                     MeasuresText(system.measures) + (system.changed ? "" : " (unchanged)") + " &middot; layers" +
                     LayerKeys() + "</div>\n";
  html += Figure("before", "Before", system.before, system.beforeProblem);
  html += Figure("after", "After", system.after, system.afterProblem);
  return html + "</div>\n";
}

// Answers whether the staff's new layers hold notes in one of the measures; a
// changed staff that names no such measures counts as changed everywhere.
bool ChangedIn(const StaffReport& staff, const MeasureSpan& measures) {
  // A changed staff that lists no measures counts as changed in every system.
  if (staff.measures.empty()) return true;
  for (const MeasureSpan& span : staff.measures)
    if (span.first <= measures.last && span.last >= measures.first) return true;
  return false;
}

std::string Legend() {
  std::string html = "<ul class=\"legend\">";
  for (std::int32_t layer = 1; layer <= kPreviewLayers; ++layer)
    html += std::string("<li data-layer=\"") + std::to_string(layer) + "\" data-colour=\"" + LayerColour(layer) +
            "\"><span class=\"swatch\" style=\"background:" + LayerColour(layer) + "\"></span>layer " +
            std::to_string(layer) + "</li>";
  return html + "</ul>\n";
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    // Only &, <, > and " are replaced, which suits the text and double-quoted attributes this file
    // writes.
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string PreviewPagePath(const std::string& folder, const std::string& input) {
  // find_last_of answers npos when there is no '/', and npos + 1 wraps to 0, giving the whole
  // input; folder "out" with input "a/b.xml" gives "out/b.xml.html".
  const std::string name = input.empty() ? std::string("demo") : input.substr(input.find_last_of('/') + 1);
  // A folder of "/" is dropped so the path does not begin with "//".
  return (folder == "/" ? std::string() : folder) + "/" + name + ".html";
}

const char* PreviewStyle() { return kStyle; }

std::vector<MeasureSpan> SystemSpans(const MeasureSpan& measures) {
  std::vector<MeasureSpan> spans;
  // The range is cut into systems of kMeasuresPerSystem measures, with a shorter last one: with 4,
  // measures 1-10 give 1-4, 5-8 and 9-10, and a range with first > last gives none.
  for (std::int32_t first = measures.first; first <= measures.last; first += kMeasuresPerSystem)
    spans.push_back(MeasureSpan{first, std::min(measures.last, first + kMeasuresPerSystem - 1)});
  return spans;
}

std::string StavesHtml(const FileReport& report, const MeasureSpan& measures,
                       const std::vector<StaffEngraving>& engravings) {
  std::string html;
  std::size_t changed = 0;
  std::string alone;
  for (const StaffReport& staff : report.staves) {
    // Unchanged staves are only listed by their report line and get no engraving.
    if (!staff.changed) {
      alone += "<li>" + HtmlEscape(StaffLine(staff)) + "</li>\n";
      continue;
    }
    // The heading, legend and checkbox appear once, ahead of the first changed staff.
    if (changed == 0)
      html += "<h2>Changed staves, " + MeasuresText(measures) + "</h2>\n" + Legend() +
              "<p class=\"narrow\"><label><input type=\"checkbox\" class=\"only-changed\"> Show only the measures "
              "that changed</label></p>\n";
    // Engravings are matched by their position among the changed staves, the order
    // EngraveChangedStaves used; a missing entry yields a section with no systems.
    const StaffEngraving engraving = changed < engravings.size() ? engravings[changed] : StaffEngraving();
    html += "<section class=\"staff\" data-slot=\"" + std::to_string(staff.slot) + "\">\n<h3>" +
            HtmlEscape(StaffLine(staff)) + "</h3>\n";
    for (const SystemEngraving& system : engraving.systems) html += SystemHtml(system);
    html += "</section>\n";
    ++changed;
  }
  // The message appears only when no staff of the report changed.
  if (changed == 0)
    html += "<p class=\"nothing-changed\">Nothing changed: the command left every staff of the selection alone.</p>\n";
  if (!alone.empty()) html += "<h2>Staves left alone</h2>\n<ul class=\"unchanged\">\n" + alone + "</ul>\n";
  return "<div class=\"changes\">\n" + html + "</div>\n";
}

std::string PreviewHtml(const FileReport& report, const MeasureSpan& measures,
                        const std::vector<StaffEngraving>& engravings) {
  // An empty input stands for the demo score, as in PreviewPagePath.
  const std::string name = report.input.empty() ? std::string("the demo score") : report.input;
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Explode Layers: " +
                     HtmlEscape(name) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  html += "<h1>Explode Layers: " + HtmlEscape(name) + "</h1>\n<pre class=\"report\">";
  for (const std::string& line : FileReportLines(report)) html += HtmlEscape(line) + "\n";
  html += "</pre>\n" + StavesHtml(report, measures, engravings);
  return html + "</body>\n</html>\n";
}

std::string PreviewIndexHtml(const std::vector<PreviewIndexEntry>& entries) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Explode Layers: previews</title>\n"
      "<style>" +
      std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Explode Layers: previews</h1>\n<ul class=\"index\">\n";
  for (const PreviewIndexEntry& entry : entries) {
    html += "<li>";
    // An entry without a page is shown as plain text with no link.
    if (entry.page.empty())
      html += HtmlEscape(entry.input);
    else
      html += "<a href=\"" + HtmlEscape(entry.page) + "\">" + HtmlEscape(entry.input) + "</a>";
    if (!entry.note.empty()) html += ": " + HtmlEscape(entry.note);
    html += "</li>\n";
  }
  return html + "</ul>\n</body>\n</html>\n";
}

std::string EngraveChangedStaves(const FileReport& report, const PreviewScores& scores,
                                 std::vector<StaffEngraving>* engravings) {
  std::vector<const StaffReport*> changed;
  for (const StaffReport& staff : report.staves)
    if (staff.changed) changed.push_back(&staff);
  // The list is sized to the changed staves before any early return, so StavesHtml's indexes line
  // up even when engraving stops.
  engravings->assign(changed.size(), StaffEngraving());
  // With nothing changed, no renderer is needed, and the empty problem means success.
  if (changed.empty()) return std::string();
  PreviewRenderer renderer;
  // A renderer that cannot be found stops the preview before any score is read.
  std::string problem = renderer.Find();
  if (!problem.empty()) return problem;
  musicxml::MxScore before;
  musicxml::MxScore after;
  musicxml::MxResult read = musicxml::MxReader::ReadMemory(scores.before, "before.musicxml", &before);
  // The after score is read only if the before score was read, so the message names whichever read
  // failed.
  if (read) read = musicxml::MxReader::ReadMemory(scores.after, "after.musicxml", &after);
  if (!read) return "cannot read the score back for the preview: " + read.Message();
  TemporaryFolder work;
  if (!work.Make("explode-preview")) return std::string("cannot make a folder for the preview (") + std::strerror(errno) + ")";
  const std::vector<MeasureSpan> spans = SystemSpans(scores.measures);
  // The lambda answers StaffExcerpt's reason or the write failure, or "" once the excerpt file is
  // on disk.
  auto excerpt = [&work](const musicxml::MxScore& score, const StaffReport& staff, const MeasureSpan& span,
                         const std::string& name) {
    std::string text;
    const std::string why = StaffExcerpt(score, staff.part, staff.staffInPart, span, &text);
    if (!why.empty()) return why;
    return WriteWholeFile(work.Path() + "/" + name + ".musicxml", text) ? std::string() : "cannot write the excerpt";
  };
  // Every changed staff gets every system span, so all staves share the same rows of before and
  // after.
  for (std::size_t i = 0; i < changed.size(); ++i) {
    for (std::size_t s = 0; s < spans.size(); ++s) {
      SystemEngraving system;
      system.measures = spans[s];
      system.changed = ChangedIn(*changed[i], spans[s]);
      system.beforeProblem = excerpt(before, *changed[i], spans[s], ExcerptName(i, s, "before"));
      system.afterProblem = excerpt(after, *changed[i], spans[s], ExcerptName(i, s, "after"));
      (*engravings)[i].systems.push_back(system);
    }
  }
  // One render covers every excerpt in the folder, and its failure fails the whole preview.
  problem = renderer.Render(work.Path());
  if (!problem.empty()) return problem;
  // The results are read here, while work still holds the folder, using the same names the
  // excerpts were written under.
  for (std::size_t i = 0; i < changed.size(); ++i) {
    for (std::size_t s = 0; s < spans.size(); ++s) {
      SystemEngraving& system = (*engravings)[i].systems[s];
      TakeEngraving(work.Path() + "/" + ExcerptName(i, s, "before"), &system.before, &system.beforeProblem);
      TakeEngraving(work.Path() + "/" + ExcerptName(i, s, "after"), &system.after, &system.afterProblem);
    }
  }
  return std::string();
}

std::string WritePreviewPage(const FileReport& report, const PreviewScores& scores, const std::string& pagePath) {
  // Writability is checked first, so an unwritable page fails before any rendering.
  std::string problem = CheckWritable(pagePath);
  if (!problem.empty()) return pagePath + ": " + problem;
  std::vector<StaffEngraving> engravings;
  problem = EngraveChangedStaves(report, scores, &engravings);
  if (!problem.empty()) return problem;
  // The HTML is written as bytes through MxWriter, and its result decides the answer.
  const musicxml::MxResult written =
      musicxml::MxWriter::WriteBytes(PreviewHtml(report, scores.measures, engravings), pagePath);
  return written ? std::string() : written.Message();
}

}  // namespace tools
