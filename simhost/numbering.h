// Staff groups and measure number regions in the substitute host's document,
// as the host keeps them: a group is a detail record (0, group number) naming
// its first and last staff and the text blocks of its names; a measure number
// region is a record per region (the host's long layout, 196 bytes) giving
// its measures, first number, digits, prefix and suffix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simhost/document.h"

namespace simhost {

namespace tags {
constexpr EXTAG kMeasureNumberRegion = MakeTag('S', 'O', 'M', 'N');  // 196 bytes, key (region, 0)
}  // namespace tags

struct StaffGroup {
  std::uint16_t number = 0;  // the group's number (the key's second number)
  std::int16_t startStaff = 0;
  std::int16_t endStaff = 0;
  std::string fullName;
  std::string abbreviatedName;
};

// A region numbering measures startMeasure..endMeasure from startNumber in
// decimal digits.
struct MeasureNumbering {
  std::int16_t startMeasure = 1;
  std::int16_t endMeasure = 1;
  std::int16_t startNumber = 1;
  std::string prefix;  // at most 23 bytes are kept
  std::string suffix;
};

// Stores a group under the next free group number (names in new text blocks
// when given); answers the number, 0 when a staff is unknown.
std::uint16_t AddStaffGroup(Document &document, const StaffGroup &group);
// Answers the document's groups in key order.
std::vector<StaffGroup> StaffGroups(const Document &document);

// Stores a region under the next free region number; answers it, 0 for an empty
// range.
std::uint16_t AddMeasureNumbering(Document &document, const MeasureNumbering &region);
// Answers the document's regions in key order; regions that do not count in
// decimal digits from '0' are skipped.
std::vector<MeasureNumbering> MeasureNumberings(const Document &document);
// Answers the number text a measure shows by the first region covering it
// (prefix, number, suffix); false when no decimal region covers it.
bool DisplayedMeasureNumber(const Document &document, std::int16_t measure, std::string *text);

}  // namespace simhost
