/*
 * Wraps a measure number region whose record has two layouts, chosen by the running host version.
 * The long layout has a score display block at the start and a parts display block kBlockSize
 * bytes in. The short layout has a single set of display settings and fewer fields. Every accessor
 * picks the layout and its offset anew on each call, so only one of the two embedded buffers is in
 * use. The four enclosure objects read and write bytes inside the active record, not copies.
 * Displayed numbers are built from the base, start character and counting flags, then framed by
 * prefix and suffix.
 */
#include "tonaroframework/further/pkmeasurenumberregion.h"

#include <cstring>
#include <string>
#include <vector>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkfontinfo.h"
#include "tonaropdk/hkbinding.h"

namespace {

// Offsets of the common fields, long layout then short layout.
struct Field {
  // Each common field is read at one of these two offsets, chosen by the layout of the running
  // host.
  int longOffset;
  int shortOffset;
};
constexpr Field kStartMeasure = {132, 6};
constexpr Field kEndMeasure = {134, 8};
constexpr Field kStartChar = {136, 12};
constexpr Field kBase = {138, 14};
constexpr Field kStartNumber = {140, 16};
constexpr Field kPrefix = {142, 22};
constexpr Field kSuffix = {166, 46};
constexpr Field kCountingFlags = {190, 82};
constexpr Field kID = {192, 86};

// Offsets within a long layout's display block.
constexpr int kStartFont = 0;
// Each font entry takes 6 bytes, font number, size and effects, as _GetFont reads them.
constexpr int kMultipleFont = 6;
constexpr int kMultiMeasureFont = 12;
// Each enclosure spans 12 bytes, the enclosure record size, so bytes 18 to 29 and 30 to 41.
constexpr int kFirstEnclosure = 18;
constexpr int kSecondEnclosure = 30;
constexpr int kStartPosition = 44;
constexpr int kMultiplePosition = 48;
constexpr int kDisplayFlags = 62;
// The short layout's own offsets.
constexpr int kShortPosition = 20;
// The short layout has a single enclosure here, which all four enclosure objects share.
constexpr int kShortEnclosure = 70;

// Counting flags (the same bits in both layouts).
constexpr std::uint16_t kUseScoreForParts = 0x0002;
// The short layout also keeps its display bits in this word, and none of them overlap these four.
constexpr std::uint16_t kDoubleUp = 0x0020;
constexpr std::uint16_t kNoZero = 0x0040;
constexpr std::uint16_t kCountFromOne = 0x0080;

// Display flag bits by DisplayFlag: long layout block, short layout.
constexpr std::uint16_t kLongDisplayBits[] = {0x0040, 0x0080, 0x0100, 0x0200, 0x2000, 0x4000};
// Indexed by DisplayFlag. The 0 entry gives that flag no short-layout bit, so it reads false there
// and its setter changes nothing.
constexpr std::uint16_t kShortDisplayBits[] = {0x8000, 0x4000, 0x1000, 0x0000, 0x0008, 0x0004};

// Numbering styles: base, start character, count from one, no zero, double up.
struct Style {
  std::int16_t base;
  std::int16_t startChar;
  bool countFromOne;
  bool noZero;
  bool doubleUp;
};
// Indexed by NUMBERINGSTYLE value. With base 26 and 'a', double up writes 26 as aa and 27 as bb.
constexpr Style kStyles[] = {
    {10, '0', true, false, false}, {26, 'a', false, false, true}, {26, 'A', false, false, true},
    {26, 'a', false, true, false}, {26, 'A', false, true, false},
};

// Copies bytes, so any offset works without alignment; values keep the machine's byte order.
std::int16_t Read16(const std::uint8_t *record, int offset) {
  std::int16_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

void Write16(std::uint8_t *record, int offset, std::int16_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

PKMeasureNumberRegion::PKMeasureNumberRegion() {
  // Called in the constructor, Allocate and DataSizeLoad resolve to this class's own versions, so
  // the data block is the active layout's buffer.
  _SetDataBlock(Allocate());
  _SetLoadedSize(DataSizeLoad());
  // Connecting here gives each enclosure a data block inside this record from the start.
  _ConnectEnclosures();
}

// Read on every call, so all layout choices follow the running host version.
bool PKMeasureNumberRegion::IsLongLayout() { return RunningTonaroVersion >= kFirstLongLayoutVersion; }

std::uint32_t PKMeasureNumberRegion::ZorvanVersion() { return IsLongLayout() ? 0x0F000200 : 0x0A000000; }

std::int32_t PKMeasureNumberRegion::DataSizeLoad() { return IsLongLayout() ? kLongSize : kShortSize; }

void *PKMeasureNumberRegion::Allocate() { return IsLongLayout() ? _long : _short; }

const std::uint8_t *PKMeasureNumberRegion::_Record() const { return IsLongLayout() ? _long : _short; }

std::uint8_t *PKMeasureNumberRegion::_Record() { return IsLongLayout() ? _long : _short; }

bool PKMeasureNumberRegion::CloneMemoryFrom(__PKBaseData *other) {
  // Only the active layout's bytes are copied; the enclosures see the new bytes because they share
  // them.
  return _CloneEmbeddedFrom(other, Allocate(), DataSizeLoad());
}

void PKMeasureNumberRegion::_ConnectEnclosures() {
  if (IsLongLayout()) {
    // Elements 0 and 1 are the first enclosure of the score and parts blocks; elements 2 and 3 are
    // the second.
    _enclosures[0]._ShareRecord(_long + kFirstEnclosure);
    _enclosures[1]._ShareRecord(_long + kBlockSize + kFirstEnclosure);
    _enclosures[2]._ShareRecord(_long + kSecondEnclosure);
    _enclosures[3]._ShareRecord(_long + kBlockSize + kSecondEnclosure);
  } else {
    // All four alias the same 12 bytes, so a change through one shows in all of them.
    for (PKEnclosure &enclosure : _enclosures) enclosure._ShareRecord(_short + kShortEnclosure);
  }
}

PKEnclosure *PKMeasureNumberRegion::GetEnclosure(int index) {
  return index >= 0 && index < 4 ? &_enclosures[index] : nullptr;
}

std::int16_t PKMeasureNumberRegion::_Get(int longOffset, int shortOffset) const {
  return Read16(_Record(), IsLongLayout() ? longOffset : shortOffset);
}

void PKMeasureNumberRegion::_Set(int longOffset, int shortOffset, std::int16_t value) {
  Write16(_Record(), IsLongLayout() ? longOffset : shortOffset, value);
}

std::int16_t PKMeasureNumberRegion::GetStartMeasure() const {
  return _Get(kStartMeasure.longOffset, kStartMeasure.shortOffset);
}
void PKMeasureNumberRegion::SetStartMeasure(short measure) {
  _Set(kStartMeasure.longOffset, kStartMeasure.shortOffset, measure);
}
std::int16_t PKMeasureNumberRegion::GetEndMeasure() const {
  // The end is stored one past the last measure: stored 9 answers 8.
  return std::int16_t(_Get(kEndMeasure.longOffset, kEndMeasure.shortOffset) - 1);
}
void PKMeasureNumberRegion::SetEndMeasure(short measure) {
  _Set(kEndMeasure.longOffset, kEndMeasure.shortOffset, std::int16_t(measure + 1));
}
std::int16_t PKMeasureNumberRegion::GetStartNumber() const {
  // The start number is stored less one: stored 0 answers 1.
  return std::int16_t(_Get(kStartNumber.longOffset, kStartNumber.shortOffset) + 1);
}
void PKMeasureNumberRegion::SetStartNumber(short number) {
  _Set(kStartNumber.longOffset, kStartNumber.shortOffset, std::int16_t(number - 1));
}
std::int16_t PKMeasureNumberRegion::GetStartChar() const { return _Get(kStartChar.longOffset, kStartChar.shortOffset); }
void PKMeasureNumberRegion::SetStartChar(short character) {
  _Set(kStartChar.longOffset, kStartChar.shortOffset, character);
}
std::int16_t PKMeasureNumberRegion::GetBase() const { return _Get(kBase.longOffset, kBase.shortOffset); }
void PKMeasureNumberRegion::SetBase(short base) { _Set(kBase.longOffset, kBase.shortOffset, base); }
std::int16_t PKMeasureNumberRegion::GetID() const { return _Get(kID.longOffset, kID.shortOffset); }
void PKMeasureNumberRegion::SetID(short id) { _Set(kID.longOffset, kID.shortOffset, id); }

bool PKMeasureNumberRegion::_CountingFlag(std::uint16_t bit) const {
  return (std::uint16_t(_Get(kCountingFlags.longOffset, kCountingFlags.shortOffset)) & bit) != 0;
}

void PKMeasureNumberRegion::_SetCountingFlag(std::uint16_t bit, bool on) {
  const std::uint16_t flags = std::uint16_t(_Get(kCountingFlags.longOffset, kCountingFlags.shortOffset));
  _Set(kCountingFlags.longOffset, kCountingFlags.shortOffset, std::int16_t(on ? flags | bit : flags & ~bit));
}

bool PKMeasureNumberRegion::GetCountFromOne() const { return _CountingFlag(kCountFromOne); }
void PKMeasureNumberRegion::SetCountFromOne(bool on) { _SetCountingFlag(kCountFromOne, on); }
void PKMeasureNumberRegion::SetNoZero(bool on) { _SetCountingFlag(kNoZero, on); }
bool PKMeasureNumberRegion::GetDoubleUp() const { return _CountingFlag(kDoubleUp); }
void PKMeasureNumberRegion::SetDoubleUp(bool on) { _SetCountingFlag(kDoubleUp, on); }

bool PKMeasureNumberRegion::GetUseScoreInfoForParts() const {
  // The short layout has no such bit, so it always answers true and the setter below does nothing
  // there.
  return !IsLongLayout() || _CountingFlag(kUseScoreForParts);
}

void PKMeasureNumberRegion::SetUseScoreInfoForParts(bool on) {
  if (IsLongLayout()) _SetCountingFlag(kUseScoreForParts, on);
}

void PKMeasureNumberRegion::_GetAffix(int longOffset, int shortOffset, PKString *text) const {
  if (text == nullptr) return;
  const char *field = reinterpret_cast<const char *>(_Record() + (IsLongLayout() ? longOffset : shortOffset));
  // The field need not hold a terminator, so strnlen caps the read at kAffixSize bytes.
  text->SetCString(std::string(field, strnlen(field, kAffixSize)).c_str());
}

void PKMeasureNumberRegion::_SetAffix(int longOffset, int shortOffset, PKString *text) {
  char *field = reinterpret_cast<char *>(_Record() + (IsLongLayout() ? longOffset : shortOffset));
  // Clearing first leaves no old tail, and a null text leaves the affix empty. At most kAffixSize
  // - 1 bytes are copied, which keeps a terminator.
  std::memset(field, 0, kAffixSize);
  if (text == nullptr) return;
  const char *source = text->GetCString();
  std::memcpy(field, source, strnlen(source, kAffixSize - 1));
}

void PKMeasureNumberRegion::GetPrefix(PKString *text) const {
  _GetAffix(kPrefix.longOffset, kPrefix.shortOffset, text);
}
void PKMeasureNumberRegion::SetPrefix(PKString *text) { _SetAffix(kPrefix.longOffset, kPrefix.shortOffset, text); }
void PKMeasureNumberRegion::GetSuffix(PKString *text) const {
  _GetAffix(kSuffix.longOffset, kSuffix.shortOffset, text);
}
void PKMeasureNumberRegion::SetSuffix(PKString *text) { _SetAffix(kSuffix.longOffset, kSuffix.shortOffset, text); }

void PKMeasureNumberRegion::_GetFont(int offset, PKFontInfo *info) const {
  if (info == nullptr) return;
  // The name comes back from the stored font number; when the host finds no name, it becomes Times
  // New Roman.
  info->SetNameByID(Read16(_Record(), offset));
  info->SetSize(Read16(_Record(), offset + 2));
  info->SetEffects(std::uint16_t(Read16(_Record(), offset + 4)));
}

void PKMeasureNumberRegion::_SetFont(int offset, PKFontInfo *info) {
  if (info == nullptr) return;
  // The host's number for the name is stored as is, whatever the host answers for an unknown name.
  Write16(_Record(), offset, info->GetNameByID());
  Write16(_Record(), offset + 2, info->GetSize());
  Write16(_Record(), offset + 4, std::int16_t(info->GetEffects()));
}

void PKMeasureNumberRegion::GetStartFontInfo(PKFontInfo *info, bool parts) const {
  // The short layout has one font, at offset 0, used for score and parts alike.
  _GetFont(IsLongLayout() ? _BlockOffset(parts) + kStartFont : 0, info);
}

void PKMeasureNumberRegion::SetStartFontInfo(PKFontInfo *info, bool parts) {
  _SetFont(IsLongLayout() ? _BlockOffset(parts) + kStartFont : 0, info);
}

void PKMeasureNumberRegion::GetMultipleFontInfo(PKFontInfo *info, bool parts) const {
  // The short layout has no multiple or multimeasure fonts, so info is left untouched and nothing
  // is written.
  if (IsLongLayout()) _GetFont(_BlockOffset(parts) + kMultipleFont, info);
}

void PKMeasureNumberRegion::SetMultipleFontInfo(PKFontInfo *info, bool parts) {
  if (IsLongLayout()) _SetFont(_BlockOffset(parts) + kMultipleFont, info);
}

void PKMeasureNumberRegion::GetMultiMeasureFontInfo(PKFontInfo *info, bool parts) const {
  if (IsLongLayout()) _GetFont(_BlockOffset(parts) + kMultiMeasureFont, info);
}

void PKMeasureNumberRegion::SetMultiMeasureFontInfo(PKFontInfo *info, bool parts) {
  if (IsLongLayout()) _SetFont(_BlockOffset(parts) + kMultiMeasureFont, info);
}

void PKMeasureNumberRegion::SetStartVerticalPosition(short position, bool parts) {
  // In the short layout this and SetMultipleVerticalPosition write the same word, so the last call
  // wins.
  Write16(_Record(), IsLongLayout() ? _BlockOffset(parts) + kStartPosition : kShortPosition, position);
}

void PKMeasureNumberRegion::SetMultipleVerticalPosition(short position, bool parts) {
  Write16(_Record(), IsLongLayout() ? _BlockOffset(parts) + kMultiplePosition : kShortPosition, position);
}

int PKMeasureNumberRegion::_DisplayFlagsOffset(bool parts) const {
  // The short layout keeps its display bits in the counting-flags word, shared by score and parts.
  return IsLongLayout() ? _BlockOffset(parts) + kDisplayFlags : kCountingFlags.shortOffset;
}

bool PKMeasureNumberRegion::_DisplayFlag(DisplayFlag flag, bool parts) const {
  const std::uint16_t bit = IsLongLayout() ? kLongDisplayBits[flag] : kShortDisplayBits[flag];
  return (std::uint16_t(Read16(_Record(), _DisplayFlagsOffset(parts))) & bit) != 0;
}

void PKMeasureNumberRegion::_SetDisplayFlag(DisplayFlag flag, bool on, bool parts) {
  const std::uint16_t bit = IsLongLayout() ? kLongDisplayBits[flag] : kShortDisplayBits[flag];
  const std::uint16_t flags = std::uint16_t(Read16(_Record(), _DisplayFlagsOffset(parts)));
  Write16(_Record(), _DisplayFlagsOffset(parts), std::int16_t(on ? flags | bit : flags & ~bit));
}

bool PKMeasureNumberRegion::GetShowOnTopStaff(bool parts) const { return _DisplayFlag(kTopStaff, parts); }
void PKMeasureNumberRegion::SetShowOnTopStaff(bool on, bool parts) { _SetDisplayFlag(kTopStaff, on, parts); }
bool PKMeasureNumberRegion::GetShowOnBottomStaff(bool parts) const { return _DisplayFlag(kBottomStaff, parts); }
void PKMeasureNumberRegion::SetShowOnSystemStart(bool on, bool parts) { _SetDisplayFlag(kSystemStart, on, parts); }
void PKMeasureNumberRegion::SetHideFirstNumber(bool on, bool parts) { _SetDisplayFlag(kHideFirst, on, parts); }
bool PKMeasureNumberRegion::GetShowMultiples(bool parts) const { return _DisplayFlag(kMultiples, parts); }
bool PKMeasureNumberRegion::GetShowMultiMeasureRange(bool parts) const {
  // The short layout always answers false here, whatever its bit table holds.
  return IsLongLayout() && _DisplayFlag(kMultiRange, parts);
}

void PKMeasureNumberRegion::SetNumberingStyle(NUMBERINGSTYLE style) {
  const int index = int(style);
  // Values outside the table leave the region unchanged.
  if (index < 0 || index >= int(sizeof kStyles / sizeof kStyles[0])) return;
  const Style &chosen = kStyles[index];
  // All five settings are written, so a style fully replaces the previous one: style 0 gives base
  // 10 from '0', counting from one.
  SetBase(chosen.base);
  SetStartChar(chosen.startChar);
  SetCountFromOne(chosen.countFromOne);
  SetNoZero(chosen.noZero);
  SetDoubleUp(chosen.doubleUp);
}

bool PKMeasureNumberRegion::GetDisplayedNumber(short measure, PKString *text) const {
  // Both ends are inclusive; GetEndMeasure has already taken off the stored extra one.
  if (measure < GetStartMeasure() || measure > GetEndMeasure()) return false;
  const int base = GetBase();
  // A zeroed region has no base: there is nothing to count in.
  if (base < 1 || text == nullptr) return false;
  // With start measure 1 and start number 1, measure 5 gives 5 when counting from one and 4
  // otherwise.
  int value = measure - GetStartMeasure() + GetStartNumber() - (GetCountFromOne() ? 0 : 1);
  // Numbers before the first (a pickup counted back from 1) keep their sign.
  const bool negative = value < 0;
  if (negative) value = -value;
  // Each digit is a 16-bit unit counted from the start character, which may
  // lie anywhere in the character set (Greek letters, Roman numerals).
  const std::uint16_t first = std::uint16_t(GetStartChar());
  // Each digit is the start character plus the remainder, so base 10 from '0' turns 123 into '1',
  // '2', '3'.
  auto digit = [first, base](int v) { return std::int16_t(std::uint16_t(first + std::uint16_t(v % base))); };
  std::vector<std::int16_t> units;
  if (GetDoubleUp()) {
    const int copies = value / base + 1;
    // Double up repeats one digit, adding a copy per full base: value 55 in base 26 gives 55 / 26
    // + 1 = 3 copies of 'a' + 3, that is 'd'.
    units.assign(std::size_t(copies), digit(value));
  } else {
    // The loop runs at least once, so value 0 gives the start character alone.
    do {
      units.insert(units.begin(), digit(value));
      value /= base;
    } while (value > 0);
  }
  if (negative) units.insert(units.begin(), std::int16_t('-'));
  // The text is cleared first, so anything it held is replaced.
  text->SetCString("");
  text->AppendUnits(units.data(), int(units.size()));
  return true;
}

PKString *PKMeasureNumberRegion::CreateDisplayedString(short measure) const {
  PKString number;
  // Answers null when the measure lies outside the region or the region has no base; otherwise the
  // caller owns the string.
  if (!GetDisplayedNumber(measure, &number)) return nullptr;
  auto *text = new PKString();
  // GetPrefix sets the text, and the number and suffix are then appended after it.
  GetPrefix(text);
  text->Append(&number);
  PKString suffix;
  GetSuffix(&suffix);
  text->Append(&suffix);
  return text;
}

void PKMeasureNumberRegion::CloneFormattingFrom(PKMeasureNumberRegion *other, bool score, bool parts) {
  // The short layout has no display blocks, so nothing is copied there.
  if (other == nullptr || !IsLongLayout()) return;
  if (score) std::memmove(_long, other->_long, kBlockSize);
  if (parts) {
    // When the other's parts follow the score, its score block fills this region's parts block.
    // memmove allows other to be this region.
    const int source = other->GetUseScoreInfoForParts() ? 0 : kBlockSize;
    std::memmove(_long + kBlockSize, other->_long + source, kBlockSize);
  }
}

int PKMeasureNumberRegions::CalcMeasureNumber(int measure, PKString *text) const {
  // The first region holding the measure wins, and its index is answered.
  for (int i = 0; i < GetCount(); ++i) {
    const PKMeasureNumberRegion *region = GetItemAt(i);
    if (region == nullptr || measure < region->GetStartMeasure() || measure > region->GetEndMeasure()) continue;
    // A region with no base leaves the text unchanged yet still answers its index.
    region->GetDisplayedNumber(short(measure), text);
    return i;
  }
  // When no region holds the measure, the plain measure number is written and -1 is answered.
  if (text != nullptr) text->SetInteger(measure);
  return -1;
}
