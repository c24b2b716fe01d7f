/*
 * Writes and reads staff group records and measure number region records in the document's record
 * store, placing each field at a fixed byte offset through WriteAt and ReadAt. Group names go into
 * text blocks, and the record keeps the block numbers. A region is written as decimal digits from
 * '0' that count from one and show on the top staff. Its ID field is filled in only after Create
 * has given the region its number. MeasureNumberings decodes the regions again, and
 * DisplayedMeasureNumber formats a measure by the first region that covers it.
 */
#include "simhost/numbering.h"

#include <cstring>

#include "simhost/hostmeaning.h"
#include "simhost/recordbytes.h"
#include "simhost/texts.h"

namespace simhost {
namespace {

// Group record layout: the first and last staff, then the text block numbers of the two names.
constexpr std::size_t kGroupSize = 32;
constexpr int kGroupStart = 0;
constexpr int kGroupEnd = 2;
constexpr int kGroupFullName = 4;
constexpr int kGroupAbbreviatedName = 22;
// Text kind of the blocks holding group names.
constexpr std::uint16_t kNameTextKind = 0x626C;

// The long region layout: the fields after the score's and the parts' display
// blocks.
constexpr std::size_t kRegionSize = 196;
// Byte offsets inside the region record; the end measure and the start number are stored shifted
// by one.
constexpr int kStartMeasure = 132;
constexpr int kEndMeasurePlusOne = 134;
constexpr int kStartChar = 136;
constexpr int kBase = 138;
constexpr int kStartNumberMinusOne = 140;
constexpr int kPrefix = 142;
constexpr int kSuffix = 166;
constexpr std::size_t kAffixSize = 24;
constexpr int kCountingFlags = 190;
constexpr int kRegionID = 192;
// Reading adds one back to the stored start number only when this flag is set.
constexpr std::uint16_t kCountFromOne = 0x0080;
constexpr std::uint16_t kDisplayFlagsScore = 62;
// The parts' display flags lie 66 bytes past the score's.
constexpr std::uint16_t kDisplayFlagsParts = 66 + 62;
constexpr std::uint16_t kShowOnTopStaff = 0x2000;

// Copies at most 23 bytes; the record is created zero-filled, so a zero byte always ends the
// field. A 30-character prefix keeps its first 23.
void PutText(RecordBytes &bytes, int offset, const std::string &text) {
  std::memcpy(bytes.data() + offset, text.data(), text.size() < kAffixSize - 1 ? text.size() : kAffixSize - 1);
}

std::string GetText(const RecordBytes &bytes, int offset) {
  const char *field = reinterpret_cast<const char *>(bytes.data() + offset);
  // strnlen stops at 23 bytes, so an unterminated field cannot run into the next one.
  return std::string(field, strnlen(field, kAffixSize - 1));
}

}  // namespace

std::uint16_t AddStaffGroup(Document &document, const StaffGroup &group) {
  // Both staves must exist; 0 signals failure because assigned group numbers start at 1.
  if (!document.HasStaff(group.startStaff) || !document.HasStaff(group.endStaff)) return 0;
  RecordBytes bytes(kGroupSize, 0);
  WriteAt(bytes, kGroupStart, group.startStaff);
  WriteAt(bytes, kGroupEnd, group.endStaff);
  Texts texts(document.Records());
  // An empty name leaves its block number 0, which StaffGroups reads as no name.
  if (!group.fullName.empty()) WriteAt(bytes, kGroupFullName, texts.AddTextBlock(kNameTextKind, group.fullName));
  if (!group.abbreviatedName.empty())
    WriteAt(bytes, kGroupAbbreviatedName, texts.AddTextBlock(kNameTextKind, group.abbreviatedName));
  // The -1 asks the store for one above the largest group number under first number 0, at least 1;
  // the inci stays 0.
  RecordKey key = TripleKey(0, -1, 0);
  if (!document.Records().Create(tags::kGroup, &key, std::move(bytes))) return 0;
  // Create wrote the assigned key back, so its second number is the new group number.
  return std::uint16_t(KeyNumbers(tags::kGroup, key)[1]);
}

std::vector<StaffGroup> StaffGroups(const Document &document) {
  std::vector<StaffGroup> groups;
  const Texts texts(document.Records());
  for (const auto &record : document.Records().All(tags::kGroup)) {
    StaffGroup group;
    group.number = std::uint16_t(KeyNumbers(tags::kGroup, record.first)[1]);
    group.startStaff = ReadAt<std::int16_t>(*record.second, kGroupStart);
    group.endStaff = ReadAt<std::int16_t>(*record.second, kGroupEnd);
    const auto fullName = ReadAt<std::int16_t>(*record.second, kGroupFullName);
    const auto abbreviatedName = ReadAt<std::int16_t>(*record.second, kGroupAbbreviatedName);
    // Block number 0 means no name was given.
    if (fullName != 0) group.fullName = texts.TextOfBlock(fullName);
    if (abbreviatedName != 0) group.abbreviatedName = texts.TextOfBlock(abbreviatedName);
    groups.push_back(group);
  }
  return groups;
}

std::uint16_t AddMeasureNumbering(Document &document, const MeasureNumbering &region) {
  // Equal start and end measures give a one-measure region.
  if (region.endMeasure < region.startMeasure) return 0;
  RecordBytes bytes(kRegionSize, 0);
  WriteAt(bytes, kStartMeasure, region.startMeasure);
  // Measures 5..8 store 9 here.
  WriteAt(bytes, kEndMeasurePlusOne, std::int16_t(region.endMeasure + 1));
  // Digits from '0' in base 10 are the only kind MeasureNumberings reads back.
  WriteAt(bytes, kStartChar, std::int16_t('0'));
  WriteAt(bytes, kBase, std::int16_t(10));
  // A start number of 1 is stored as 0; the count-from-one flag written below adds it back when
  // read.
  WriteAt(bytes, kStartNumberMinusOne, std::int16_t(region.startNumber - 1));
  PutText(bytes, kPrefix, region.prefix);
  PutText(bytes, kSuffix, region.suffix);
  WriteAt(bytes, kCountingFlags, kCountFromOne);
  WriteAt(bytes, kDisplayFlagsScore, kShowOnTopStaff);
  WriteAt(bytes, kDisplayFlagsParts, kShowOnTopStaff);
  // Item 0xFFFF is the asked-for form, so the store assigns one above the largest region number,
  // at least 1.
  RecordKey key = ItemKey(0xFFFF, 0);
  if (!document.Records().Create(tags::kMeasureNumberRegion, &key, std::move(bytes))) return 0;
  const auto number = std::uint16_t(KeyNumbers(tags::kMeasureNumberRegion, key)[0]);
  // The region number is known only after Create, so the ID goes into the stored copy; the record
  // was just saved, so the lookup finds it.
  RecordBytes *stored = document.Records().FindMutable(tags::kMeasureNumberRegion, key);
  WriteAt(*stored, kRegionID, std::int16_t(number));
  return number;
}

std::vector<MeasureNumbering> MeasureNumberings(const Document &document) {
  std::vector<MeasureNumbering> regions;
  for (const auto &record : document.Records().All(tags::kMeasureNumberRegion)) {
    const RecordBytes &bytes = *record.second;
    // Records too short for the layout, or not decimal from '0', are skipped.
    if (bytes.size() < kRegionSize || ReadAt<std::int16_t>(bytes, kBase) != 10 ||
        ReadAt<std::int16_t>(bytes, kStartChar) != '0')
      continue;
    MeasureNumbering region;
    region.startMeasure = ReadAt<std::int16_t>(bytes, kStartMeasure);
    region.endMeasure = std::int16_t(ReadAt<std::int16_t>(bytes, kEndMeasurePlusOne) - 1);
    // Without count-from-one the first measure shows one less.
    const bool fromOne = (ReadAt<std::uint16_t>(bytes, kCountingFlags) & kCountFromOne) != 0;
    // A stored 4 gives start number 5 with the flag and 4 without it.
    region.startNumber = std::int16_t(ReadAt<std::int16_t>(bytes, kStartNumberMinusOne) + (fromOne ? 1 : 0));
    region.prefix = GetText(bytes, kPrefix);
    region.suffix = GetText(bytes, kSuffix);
    regions.push_back(region);
  }
  return regions;
}

bool DisplayedMeasureNumber(const Document &document, std::int16_t measure, std::string *text) {
  for (const MeasureNumbering &region : MeasureNumberings(document)) {
    // Ranges include both ends; regions come in key order and the first match wins.
    if (measure < region.startMeasure || measure > region.endMeasure) continue;
    *text = region.prefix + std::to_string(region.startNumber + measure - region.startMeasure) + region.suffix;
    return true;
  }
  return false;
}

}  // namespace simhost
