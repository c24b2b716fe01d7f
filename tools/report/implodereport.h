// The implode's report in words: its outcomes, the reasons it leaves
// measures alone, and the line of a staff.
#pragma once

#include <string>

#include "tools/report/explodereport.h"

namespace tools {

// The reasons the implode leaves a measure alone, as the JSON report codes them.
constexpr const char* kLayer1Empty = "layer-1-empty";
constexpr const char* kRhythmsDiffer = "rhythms-differ";
constexpr const char* kChordTooLargeToImplode = "chord-too-large";
constexpr const char* kNotesOutsideSelection = "notes-outside-selection";
constexpr const char* kShapeLeavesSelection = "slur-leaves-selection";
constexpr const char* kRefusedCall = "host-refused";

// Answers whether the outcome is one of the implode's.
bool IsImplodeOutcome(StaffOutcome outcome);

// Answers the code of one of the implode's outcomes ("imploded", ...).
const char* ImplodeOutcomeCode(StaffOutcome outcome);

// Answers a reason code in words: "the layers' rhythms or tuplets differ".
std::string ImplodeReasonText(const std::string& reason);

// Answers what the implode did to the staff: "imploded layers 2-3 into layer
// 1 over measures 1-4; left alone: measure 5 (the layers' rhythms or tuplets differ)".
std::string DescribeImplodeOutcome(const StaffReport& staff);

}  // namespace tools
