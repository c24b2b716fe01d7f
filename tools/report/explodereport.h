// What one run of the command did to each staff of the selection, and to each
// file of a batch, as data: the tool prints it as lines, writes it as JSON,
// and other front ends can lay it out their own way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// What became of one staff of the selection.
enum class StaffOutcome {
  kExploded,              // its chords were spread over new layers
  kOtherLayerHoldsMusic,  // left alone: a layer other than layer 1 holds entries
  kChordTooLarge,         // left alone: a chord of more than four notes
  kNoChords,              // left alone: single notes (or rests) only
  kNothingSelected,       // left alone: nothing of the staff lies in the selection
  kLayerHidden,           // left alone: the host does not show layer 1
  kTooFewLayers,          // left alone: the host offers fewer layers than the largest chord has notes
  kHostRefused,           // left alone (or changed only in part): the host refused a call the command made
  // The implode's outcomes (implodereport.h words them).
  kImploded,              // layers 2 to 4 went into layer 1 in some measures
  kNothingToImplode,      // left alone: layers 2 to 4 hold nothing in the selection
  kNoMeasureImploded,     // left alone: no measure could implode (see leftAlone)
  kHiddenLayerHolds,      // left alone: a layer that holds music is hidden (`layer`)
};


// A run of measures, from 1, both ends included.
struct MeasureSpan {
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool operator==(const MeasureSpan& other) const { return first == other.first && last == other.last; }
};

// A passage of a staff the where-possible option split: a run of measures
// judged and exploded on its own, as if it alone were selected.
struct PassageReport {
  MeasureSpan measures;
  StaffOutcome outcome = StaffOutcome::kExploded;  // exploded, no chords, too few layers, host refused...
  std::int32_t layers = 0;                         // exploded: the layers holding music in it now
  std::int32_t notes = 0;                          // no chords, too few layers: notes of the largest chord
};

// Measures of a staff outside its passages, with the reason they belong to none.
struct LeftAloneSpan {
  MeasureSpan measures;
  StaffOutcome reason = StaffOutcome::kOtherLayerHoldsMusic;  // other layer holds music, chord too large, or
                                                              // nothing selected (layer 1 empty there)
  std::int32_t layer = 0;                                     // another layer holds music: which, from 1
};

// Measures the implode left as they were, for one reason.
struct LeftAloneMeasures {
  std::string reason;                 // its code ("rhythms-differ", ...; implodereport.h)
  std::vector<MeasureSpan> measures;
};

// One staff of the selection and what became of it. Which of the detail
// fields mean something depends on the outcome; the others stay 0 or empty.
struct StaffReport {
  std::int32_t slot = 0;         // position in score order, from 1, as --staves counts
  std::int32_t staff = 0;        // the host's staff number
  std::string part;              // the MusicXML part id
  std::string partName;          // the part's name as the score shows it (empty when none)
  std::int32_t staffInPart = 1;  // the staff within its part, from 1
  std::int32_t partStaves = 1;   // the number of staves of the part
  StaffOutcome outcome = StaffOutcome::kNothingSelected;
  std::int32_t layers = 0;            // exploded: layers holding music now; too few layers: layers the host offers
  std::vector<MeasureSpan> measures;  // exploded: the measures where the new layers hold notes
  std::int32_t layer = 0;             // another layer holds music: which one, from 1
  std::int32_t measure = 0;           // another layer holds music, chord too large: first measure where
  std::int32_t notes = 0;             // chord too large, no chords, too few layers: notes of the largest chord
  bool changed = false;               // the staff's music differs from before the run
  // Where the staff does not qualify as a whole because another layer holds
  // music or a chord is too large: its passages and the measures outside
  // them. `split` tells whether the command processed the passages (the
  // where-possible option was on) or they only tell what it would explode.
  bool split = false;
  std::vector<PassageReport> passages;
  std::vector<LeftAloneSpan> leftAlone;
  std::vector<std::int32_t> imploded;        // imploded: the layers (from 1) gathered into layer 1
  std::vector<LeftAloneMeasures> implodeLeftAlone;  // implode: the measures left as they were, by reason
};

// One input file and what the run made of it.
struct FileReport {
  std::string input;                // the input path as given ("" for the built-in demo score)
  std::string output;               // where the result went: a path, "-" for standard output, "" for nowhere
  bool done = false;                // read, exploded and (unless a dry run) written
  bool usageError = false;          // failed on the options rather than the file (--measures beyond the score...)
  std::string error;                // why it failed, with file and line where known
  std::vector<StaffReport> staves;  // per staff of the selection, in slot order (empty when it failed)
};

// The totals of a batch.
struct BatchSummary {
  std::int32_t files = 0;
  std::int32_t done = 0;
  std::int32_t failed = 0;
  std::int32_t stavesExploded = 0;
  std::int32_t stavesImploded = 0;
};

// Answers the measures that passages with the outcome "exploded" cover.
std::vector<MeasureSpan> ExplodedPassageSpans(const std::vector<PassageReport>& passages);

// Answers the outcome's code in the JSON report ("exploded", "other-layer-holds-music", ...).
const char* OutcomeCode(StaffOutcome outcome);

// Answers how the staff is named to the user: "staff 3 (Piano, staff 2 of 2)".
std::string StaffLabel(const StaffReport& staff);

// Answers what became of the staff in words: "exploded into 3 layers over
// measures 1-4, 7" or "left alone: layer 2 holds music (from measure 3)".
std::string DescribeOutcome(const StaffReport& staff);

// Answers the report line of one staff: its label, a colon and its outcome.
std::string StaffLine(const StaffReport& staff);

// Answers the lines printed for a file that was done: a heading naming the
// input and where the result went, then one indented line per staff. A file
// that failed has no report lines (its error is printed instead).
std::vector<std::string> FileReportLines(const FileReport& file);

// Answers the totals of the files' reports.
BatchSummary Summarise(const std::vector<FileReport>& files);

// Answers the last line of a batch: "12 files: 11 done, 1 failed; 30 staves exploded".
std::string SummaryLine(const BatchSummary& summary);

// Answers "1-4, 7, 9" for measure spans.
std::string SpansText(const std::vector<MeasureSpan>& spans);

}  // namespace tools
