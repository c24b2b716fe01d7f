/*
 * Turns the report data into the words the tool prints: a line per staff, built from a label and
 * an outcome description; a block per file under a heading; and a closing totals line for a batch.
 * DescribeOutcome picks the wording. Implode outcomes go to implodereport's functions. A split
 * staff lists its exploded passages grouped by layer count, then its left-alone measures grouped
 * by reason. Any other staff gets a single exploded phrase or a single reason. Measure runs are
 * printed by SpansText, and MeasuresText puts "measure" or "measures" before them.
 */
#include "tools/report/explodereport.h"

#include <algorithm>
#include <utility>

#include "tools/report/implodereport.h"

namespace tools {
namespace {

// Chooses the word by the count alone: Plural(1, "file", "files") gives "1 file", and a count of 0
// gives "0 files".
std::string Plural(std::int32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string MeasuresText(const std::vector<MeasureSpan>& spans) {
  // Singular only for one span covering one measure: {5,5} gives "measure 5", while {5,6} gives
  // "measures 5-6" and {5,5},{7,7} gives "measures 5, 7".
  const bool one = spans.size() == 1 && spans[0].first == spans[0].last;
  return (one ? "measure " : "measures ") + SpansText(spans);
}

// Reads only the detail fields that the staff's outcome uses. It answers an empty string for the
// exploded outcome and every implode outcome.
std::string ReasonLeftAlone(const StaffReport& staff) {
  switch (staff.outcome) {
    case StaffOutcome::kOtherLayerHoldsMusic:
      return "layer " + std::to_string(staff.layer) + " holds music (from measure " + std::to_string(staff.measure) +
             ")";
    case StaffOutcome::kChordTooLarge:
      return "a chord of more than four notes (first in measure " + std::to_string(staff.measure) +
             ", the largest has " + std::to_string(staff.notes) + ")";
    case StaffOutcome::kNoChords:
      // A largest chord of zero notes means the staff held rests only.
      return staff.notes == 0 ? "no chords (rests only)" : "no chords (single notes only)";
    case StaffOutcome::kNothingSelected:
      return "nothing of the staff in the selection";
    case StaffOutcome::kLayerHidden:
      return "layer 1 is hidden";
    case StaffOutcome::kTooFewLayers:
      return "the host offers " + Plural(staff.layers, "layer", "layers") +
             ", fewer than the largest chord has notes (" + std::to_string(staff.notes) + ")";
    case StaffOutcome::kHostRefused:
      return "the host refused a call";
    case StaffOutcome::kExploded:
    case StaffOutcome::kImploded:
    case StaffOutcome::kNothingToImplode:
    case StaffOutcome::kNoMeasureImploded:
    case StaffOutcome::kHiddenLayerHolds:
      break;
  }
  // Reached only for a value outside the listed enumerators.
  return std::string();
}

// Answers why measures outside any passage were left alone.
std::string SpanReason(const LeftAloneSpan& span) {
  // Anything other than the two named reasons is worded as an empty layer 1, matching the
  // nothing-selected reason of a left-alone span.
  switch (span.reason) {
    case StaffOutcome::kOtherLayerHoldsMusic:
      return "layer " + std::to_string(span.layer) + " holds music";
    case StaffOutcome::kChordTooLarge:
      return "a chord of more than four notes";
    default:
      return "layer 1 is empty";
  }
}

// Answers "measure 8 left alone: layer 2 holds music", one part per reason,
// each naming all the measures left alone for it.
std::vector<std::string> LeftAloneParts(const StaffReport& staff) {
  // Reasons keep the order first met, passages before spans. Example: passages 1-2 and 5 with no
  // chords plus a span at 8 where layer 2 holds music give "measures 1-2, 5 left alone: no chords
  // (single notes only)" and "measure 8 left alone: layer 2 holds music".
  std::vector<std::pair<std::string, std::vector<MeasureSpan>>> reasons;
  auto add = [&reasons](const std::string& reason, const MeasureSpan& span) {
    for (auto& entry : reasons)
      if (entry.first == reason) {
        entry.second.push_back(span);
        return;
      }
    reasons.emplace_back(reason, std::vector<MeasureSpan>{span});
  };
  for (const PassageReport& passage : staff.passages) {
    if (passage.outcome == StaffOutcome::kExploded) continue;
    // Only outcome, layers and notes are copied into a scratch report, so that ReasonLeftAlone can
    // word the passage like a whole staff.
    StaffReport alone;
    alone.outcome = passage.outcome;
    alone.layers = passage.layers;
    alone.notes = passage.notes;
    add(ReasonLeftAlone(alone), passage.measures);
  }
  for (const LeftAloneSpan& span : staff.leftAlone) add(SpanReason(span), span.measures);
  std::vector<std::string> parts;
  for (const auto& entry : reasons) parts.push_back(MeasuresText(entry.second) + " left alone: " + entry.first);
  return parts;
}

// Answers what the command did to a staff it split into passages.
std::string DescribePassages(const StaffReport& staff) {
  // Exploded passages grouped by their number of layers, in the order met.
  std::vector<std::pair<std::int32_t, std::vector<MeasureSpan>>> groups;
  for (const PassageReport& passage : staff.passages) {
    if (passage.outcome != StaffOutcome::kExploded) continue;
    // Groups passages by layer count in the order first met: 1-4 with 3 layers, 6 with 2 and 9
    // with 3 give "exploded into 3 layers over measures 1-4, 9 and into 2 layers over measure 6".
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&passage](const auto& group) { return group.first == passage.layers; });
    if (found == groups.end())
      groups.emplace_back(passage.layers, std::vector<MeasureSpan>{passage.measures});
    else
      found->second.push_back(passage.measures);
  }
  std::string text;
  for (const auto& group : groups)
    text += (text.empty() ? "exploded into " : " and into ") + std::to_string(group.first) + " layers over " +
            MeasuresText(group.second);
  // The left-alone parts are still appended after this text, so a split staff always tells why its
  // other measures stayed.
  if (text.empty()) text = "nothing exploded";
  for (const std::string& part : LeftAloneParts(staff)) text += "; " + part;
  return text;
}

}  // namespace

// Keeps the passage order and skips every passage that was not exploded.
std::vector<MeasureSpan> ExplodedPassageSpans(const std::vector<PassageReport>& passages) {
  std::vector<MeasureSpan> spans;
  for (const PassageReport& passage : passages)
    if (passage.outcome == StaffOutcome::kExploded) spans.push_back(passage.measures);
  return spans;
}

const char* OutcomeCode(StaffOutcome outcome) {
  switch (outcome) {
    case StaffOutcome::kExploded:
      return "exploded";
    case StaffOutcome::kOtherLayerHoldsMusic:
      return "other-layer-holds-music";
    case StaffOutcome::kChordTooLarge:
      return "chord-too-large";
    case StaffOutcome::kNoChords:
      return "no-chords";
    case StaffOutcome::kNothingSelected:
      return "nothing-selected";
    case StaffOutcome::kLayerHidden:
      return "layer-hidden";
    case StaffOutcome::kTooFewLayers:
      return "too-few-layers";
    case StaffOutcome::kHostRefused:
      return "host-refused";
    case StaffOutcome::kImploded:
    case StaffOutcome::kNothingToImplode:
    case StaffOutcome::kNoMeasureImploded:
    case StaffOutcome::kHiddenLayerHolds:
      return ImplodeOutcomeCode(outcome);
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

// Prints the spans in the given order, without sorting or merging: {1,4},{7,7} gives "1-4, 7".
std::string SpansText(const std::vector<MeasureSpan>& spans) {
  std::string text;
  for (const MeasureSpan& span : spans) {
    if (!text.empty()) text += ", ";
    text += std::to_string(span.first);
    if (span.last != span.first) text += "-" + std::to_string(span.last);
  }
  return text;
}

std::string StaffLabel(const StaffReport& staff) {
  std::string label = "staff " + std::to_string(staff.slot);
  // Prefers the shown part name and falls back to the part id. With neither, the label is just
  // "staff 3".
  const std::string& name = staff.partName.empty() ? staff.part : staff.partName;
  if (name.empty()) return label;
  label += " (" + name;
  // The position within the part is given only for parts with more than one staff.
  if (staff.partStaves > 1)
    label += ", staff " + std::to_string(staff.staffInPart) + " of " + std::to_string(staff.partStaves);
  return label + ")";
}

std::string DescribeOutcome(const StaffReport& staff) {
  if (IsImplodeOutcome(staff.outcome)) return DescribeImplodeOutcome(staff);
  // Split staves are described passage by passage. This test comes before the exploded check, so a
  // split staff never gets the whole-staff phrase.
  if (staff.split) return DescribePassages(staff);
  if (staff.outcome == StaffOutcome::kExploded) {
    std::string text = "exploded into " + std::to_string(staff.layers) + " layers";
    // Without recorded measures the phrase ends at the layer count.
    if (!staff.measures.empty()) text += " over " + MeasuresText(staff.measures);
    return text;
  }
  // The command saves nothing of a staff it leaves alone; a staff that changed
  // without being exploded shows a refusal in the middle of the command.
  std::string text =
      std::string(staff.changed ? "changed but not exploded: " : "left alone: ") + ReasonLeftAlone(staff);
  // Tells the user where the where-possible option would help.
  const std::vector<MeasureSpan> possible = ExplodedPassageSpans(staff.passages);
  // Passages of an unsplit staff only show what the option would have exploded; nothing is added
  // when none of them would explode.
  if (!possible.empty()) text += "; --where-possible would explode " + MeasuresText(possible);
  return text;
}

std::string StaffLine(const StaffReport& staff) { return StaffLabel(staff) + ": " + DescribeOutcome(staff); }

std::vector<std::string> FileReportLines(const FileReport& file) {
  std::vector<std::string> lines;
  // A file that failed gives no lines at all, not even a heading.
  if (!file.done) return lines;
  // An empty input names the built-in score. An output of "-" is worded as standard output, and an
  // empty output as nothing written.
  std::string heading = file.input.empty() ? std::string("the built-in score") : file.input;
  if (file.output.empty())
    heading += " (nothing written)";
  else
    heading += " -> " + (file.output == "-" ? std::string("standard output") : file.output);
  lines.push_back(heading + ":");
  if (file.staves.empty()) lines.push_back("  no staff in the selection");
  for (const StaffReport& staff : file.staves) lines.push_back("  " + StaffLine(staff));
  return lines;
}

BatchSummary Summarise(const std::vector<FileReport>& files) {
  BatchSummary summary;
  for (const FileReport& file : files) {
    ++summary.files;
    // Each file counts as exactly one of done or failed, so done plus failed equals files.
    ++(file.done ? summary.done : summary.failed);
    // Only exploded and imploded staves are totalled; every left-alone outcome is ignored here.
    for (const StaffReport& staff : file.staves)
      if (staff.outcome == StaffOutcome::kExploded) ++summary.stavesExploded;
      else if (staff.outcome == StaffOutcome::kImploded) ++summary.stavesImploded;
  }
  return summary;
}

std::string SummaryLine(const BatchSummary& summary) {
  // The imploded clause is left out when the count is zero: "3 files: 3 done, 0 failed; 5 staves
  // exploded".
  const std::string imploded =
      summary.stavesImploded > 0 ? ", " + Plural(summary.stavesImploded, "staff", "staves") + " imploded" : "";
  return Plural(summary.files, "file", "files") + ": " + std::to_string(summary.done) + " done, " +
         std::to_string(summary.failed) + " failed; " + Plural(summary.stavesExploded, "staff", "staves") +
         " exploded" + imploded;
}

}  // namespace tools
