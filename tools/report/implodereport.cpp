/*
 * Turns a staff's implode result into the words of the report. DescribeImplodeOutcome picks a
 * sentence by the staff's outcome and builds it from the helpers in the unnamed namespace:
 * LayersText for the list of layers, MeasuresOf for measure spans, and LeftAloneText for the
 * measures left alone, each reason looked up in kReasons by ImplodeReasonText. ImplodeOutcomeCode
 * also serves as the test of which outcomes belong to the implode.
 */
#include "tools/report/implodereport.h"

namespace tools {
namespace {

struct Reason {
  const char* code;
  const char* text;
};
const Reason kReasons[] = {
    {kLayer1Empty, "layer 1 is empty"},
    {kRhythmsDiffer, "the layers' rhythms or tuplets differ"},
    {kChordTooLargeToImplode, "a chord would have more than 12 notes"},
    {kNotesOutsideSelection, "another layer holds notes outside the selection"},
    {kShapeLeavesSelection, "a slur of another layer leaves the selected measures"},
    {kRefusedCall, "the host refused a call"},
};

// "layer 2", "layers 2-3", "layers 2 and 4", "layers 2-4".
std::string LayersText(const std::vector<std::int32_t>& layers) {
  // A single layer gives "layer 2". Otherwise consecutive numbers merge into runs, with
  // MeasureSpan holding layer numbers. Runs only grow upward, so the list is read in ascending
  // order: {2, 3, 4} gives the single run 2-4.
  if (layers.size() == 1) return "layer " + std::to_string(layers[0]);
  std::vector<MeasureSpan> runs;
  for (std::int32_t layer : layers) {
    if (!runs.empty() && runs.back().last + 1 == layer)
      runs.back().last = layer;
    else
      runs.push_back(MeasureSpan{layer, layer});
  }
  // Two lone layers are joined with "and" rather than written as a list: {2, 4} gives "layers 2
  // and 4".
  if (runs.size() == 2 && runs[0].first == runs[0].last && runs[1].first == runs[1].last)
    return "layers " + std::to_string(runs[0].first) + " and " + std::to_string(runs[1].first);
  return "layers " + SpansText(runs);
}

std::string MeasuresOf(const std::vector<MeasureSpan>& spans) {
  // Only one span covering one measure, such as {5, 5}, takes the singular "measure".
  const bool one = spans.size() == 1 && spans[0].first == spans[0].last;
  return (one ? "measure " : "measures ") + SpansText(spans);
}

std::string LeftAloneText(const std::vector<LeftAloneMeasures>& groups) {
  std::string text;
  for (const LeftAloneMeasures& group : groups)
    text += (text.empty() ? "" : ", ") + MeasuresOf(group.measures) + " (" + ImplodeReasonText(group.reason) + ")";
  return text;
}

}  // namespace

// Every outcome that is not the implode's gets the empty code, whose first character is the
// terminating zero.
bool IsImplodeOutcome(StaffOutcome outcome) { return ImplodeOutcomeCode(outcome)[0] != 0; }

const char* ImplodeOutcomeCode(StaffOutcome outcome) {
  switch (outcome) {
    case StaffOutcome::kImploded:
      return "imploded";
    case StaffOutcome::kNothingToImplode:
      return "nothing-to-implode";
    case StaffOutcome::kNoMeasureImploded:
      return "no-measure-imploded";
    case StaffOutcome::kHiddenLayerHolds:
      return "hidden-layer-holds-music";
    default:
      return "";
  }
}

std::string ImplodeReasonText(const std::string& reason) {
  for (const Reason& known : kReasons)
    if (reason == known.code) return known.text;
  // A code not found in kReasons is shown as the code itself.
  return reason;
}

std::string DescribeImplodeOutcome(const StaffReport& staff) {
  switch (staff.outcome) {
    case StaffOutcome::kImploded: {
      std::string text = "imploded " + LayersText(staff.imploded) + " into layer 1 over " + MeasuresOf(staff.measures);
      if (!staff.implodeLeftAlone.empty()) text += "; left alone: " + LeftAloneText(staff.implodeLeftAlone);
      return text;
    }
    case StaffOutcome::kNothingToImplode:
      return "left alone: layers 2 to 4 hold nothing in the selection";
    case StaffOutcome::kNoMeasureImploded:
      // A staff the command changed without imploding any measure is told apart from one it left
      // untouched.
      return std::string(staff.changed ? "changed but not imploded: " : "left alone: ") +
             LeftAloneText(staff.implodeLeftAlone);
    case StaffOutcome::kHiddenLayerHolds:
      return "left alone: layer " + std::to_string(staff.layer) + " holds music and is hidden";
    default:
      // Outcomes that are not the implode's have no sentence here.
      return std::string();
  }
}

}  // namespace tools
