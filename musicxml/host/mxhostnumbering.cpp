/*
 * Carries the score's part groups and measure numbers into the host and writes the host's measure
 * numbers back. Import turns each part group into a staff group from the first staff of its first
 * part to the last staff of its last part. It also splits the first part's measure numbers into
 * regions of consecutive values sharing a prefix and suffix. Export writes each displayed host
 * number into every part's measure that carried the first part's number.
 */
#include "musicxml/host/mxhostnumbering.h"

#include <cctype>
#include <cstring>
#include <map>

#include "simhost/numbering.h"

namespace musicxml {
namespace {

// Limits of what the host holds: values up to 32767, prefix and suffix up to 23 characters.
constexpr std::int32_t kLargestNumber = 32767;
constexpr std::size_t kLongestAffix = 23;

// Answers the index of the part with that id, -1 when there is none.
std::int32_t PartIndex(const MxScore &score, const char *id) {
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    if (score.parts[p].id == id) return std::int32_t(p);
  return -1;
}

}  // namespace

// The first run of digits is the value, what comes before it the prefix and everything after it
// the suffix: 12a gives 12 and a, A3b4 gives A, 3 and b4.
bool MxHostNumbering::ParseMeasureNumber(const std::string &text, MeasureNumber *number) {
  std::size_t first = 0;
  while (first < text.size() && !std::isdigit(static_cast<unsigned char>(text[first]))) ++first;
  std::size_t last = first;
  std::int32_t value = 0;
  while (last < text.size() && std::isdigit(static_cast<unsigned char>(text[last]))) {
    value = value * 10 + (text[last] - '0');
    if (value > kLargestNumber) return false;
    ++last;
  }
  // Text without digits fails; the later failures leave *number already written.
  if (last == first) return false;
  number->prefix = text.substr(0, first);
  number->value = value;
  number->suffix = text.substr(last);
  // Leading zeros ("01") would not come back from the host's digits.
  if (last - first > 1 && text[first] == '0') return false;
  return number->prefix.size() <= kLongestAffix && number->suffix.size() <= kLongestAffix;
}

std::vector<MxHostNumbering::PartGroup> MxHostNumbering::PartGroups(const MxScore &score) {
  std::vector<PartGroup> groups;
  std::map<std::string, std::size_t> open;  // group number -> index into groups
  std::int32_t lastPart = -1;
  for (pugi::xml_node child : score.Root().child("part-list").children()) {
    if (std::strcmp(child.name(), "score-part") == 0) {
      const std::int32_t part = PartIndex(score, child.attribute("id").value());
      if (part >= 0) lastPart = part;
      continue;
    }
    if (std::strcmp(child.name(), "part-group") != 0) continue;
    // A group without a number attribute counts as number 1.
    const std::string number = child.attribute("number") ? child.attribute("number").value() : "1";
    const std::string type = child.attribute("type").value();
    if (type == "start") {
      PartGroup group;
      // A group starts with the part after the last score-part read so far: P1, start, P2, P3,
      // stop gives part indexes 1 to 2.
      group.firstPart = lastPart + 1;
      group.name = child.child("group-name").text().get();
      group.abbreviation = child.child("group-abbreviation").text().get();
      group.symbol = child.child("group-symbol").text().get();
      open[number] = groups.size();
      groups.push_back(group);
    } else if (type == "stop" && open.count(number) != 0) {
      groups[open[number]].lastPart = lastPart;
      open.erase(number);
    }
  }
  // Groups never stopped run to the last part; empty or out-of-range spans are dropped below.
  for (const auto &unmatched : open) groups[unmatched.second].lastPart = std::int32_t(score.parts.size()) - 1;
  std::vector<PartGroup> spanning;
  for (const PartGroup &group : groups)
    if (group.firstPart <= group.lastPart && group.lastPart < std::int32_t(score.parts.size()))
      spanning.push_back(group);
  return spanning;
}

void MxHostNumbering::Import(const MxScore &score, const MxHostBinding &binding, simhost::Document *document) {
  for (const PartGroup &group : PartGroups(score)) {
    simhost::StaffGroup staves;
    staves.startStaff = binding.HostStaff(group.firstPart, 1);
    staves.endStaff = binding.HostStaff(group.lastPart, score.parts[std::size_t(group.lastPart)].staves);
    staves.fullName = group.name;
    staves.abbreviatedName = group.abbreviation;
    simhost::AddStaffGroup(*document, staves);
  }
  // Measure numbers are read from the first part only.
  if (score.parts.empty()) return;
  const std::vector<MxMeasure> &measures = score.parts[0].measures;
  bool open = false;
  simhost::MeasureNumbering region;
  for (std::size_t m = 0; m < measures.size(); ++m) {
    const auto host = std::int16_t(m + 1);
    MeasureNumber number;
    const bool numbered = ParseMeasureNumber(measures[m].source.attribute("number").value(), &number);
    // A measure continues the region when its value is the start number plus the measures already
    // in it: 1, 2, 3, 5 gives regions starting at 1 and 5.
    const bool continues = open && numbered && number.prefix == region.prefix && number.suffix == region.suffix &&
                           number.value == region.startNumber + (region.endMeasure + 1 - region.startMeasure);
    if (continues) {
      region.endMeasure = host;
      continue;
    }
    if (open) simhost::AddMeasureNumbering(*document, region);
    open = numbered;
    // An unparsable number closes the region and starts none, so that measure gets no numbering
    // region.
    if (!numbered) continue;
    region = simhost::MeasureNumbering{host, host, std::int16_t(number.value), number.prefix, number.suffix};
  }
  if (open) simhost::AddMeasureNumbering(*document, region);
}

void MxHostNumbering::Export(const simhost::Document &document, MxScore *score) {
  if (score->parts.empty()) return;
  const std::vector<MxMeasure> &first = score->parts[0].measures;
  for (std::size_t m = 0; m < first.size(); ++m) {
    std::string text;
    if (!simhost::DisplayedMeasureNumber(document, std::int16_t(m + 1), &text)) continue;
    // A copy taken before the loop, so other parts still compare with the first part's old number
    // after its own is rewritten.
    const std::string original = first[m].source.attribute("number").value();
    // Parts numbered apart from the first keep their own numbers.
    for (MxPart &part : score->parts) {
      if (m >= part.measures.size()) continue;
      pugi::xml_node measure = part.measures[m].source;
      if (original != measure.attribute("number").value()) continue;
      if (!measure.attribute("number")) measure.append_attribute("number");
      measure.attribute("number").set_value(text.c_str());
    }
  }
}

}  // namespace musicxml
