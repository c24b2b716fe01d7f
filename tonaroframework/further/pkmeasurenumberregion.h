// Measure number regions: a range of measures and how their numbers are
// counted (first number, digits or letters), with a prefix and a suffix, and
// how they look in the score and in the parts. Hosts before 0x0F000000 keep
// a short record with one set of display settings; later hosts a long one
// with a block for the score and a block for the parts. Every operation uses
// the layout of the running host.
#pragma once

#include <cstdint>

#include "tonaroframework/further/pkenclosure.h"
#include "tonaroframework/records/pkcollectiondata.h"
#include "tonaroframework/records/pkother.h"

class PKFontInfo;
class PKString;

class PKMeasureNumberRegion : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F4D4E;  // 'SOMN'
  static constexpr std::uint32_t kFirstLongLayoutVersion = 0x0F000000;
  static constexpr std::int32_t kLongSize = 196;
  static constexpr std::int32_t kShortSize = 88;
  static constexpr int kBlockSize = 66;  // the long layout's display settings block
  static constexpr int kAffixSize = 24;  // prefix and suffix fields, with their terminating 0

  // Numbering styles: digits, doubled letters a/A, positional letters a/A.
  enum NUMBERINGSTYLE {
    NUMBERING_DIGITS = 0,
    NUMBERING_LOWERCASE_DOUBLED,
    NUMBERING_UPPERCASE_DOUBLED,
    NUMBERING_LOWERCASE_POSITIONAL,
    NUMBERING_UPPERCASE_POSITIONAL,
  };

  // A new region: the running layout's record zeroed and counting as loaded.
  PKMeasureNumberRegion();
  const char *ClassName() override { return "PKMeasureNumberRegion"; }
  // Answers 0x0A000000 for the short layout, 0x0F000200 for the long one.
  std::uint32_t ZorvanVersion() override;
  // Answers 88 (short layout) or 196 (long layout).
  std::int32_t DataSizeLoad() override;
  // Answers the running layout's record.
  void *Allocate() override;
  __PKBaseData *CreateObject() override { return new PKMeasureNumberRegion(); }
  EXTAG Tag() override { return kTag; }
  // Copies DataSizeLoad() bytes of the other's record; false when it holds
  // none.
  bool CloneMemoryFrom(__PKBaseData *other) override;
  ~PKMeasureNumberRegion() override = default;

  std::int16_t GetStartMeasure() const;
  void SetStartMeasure(short measure);
  // The last measure of the region (the record holds it plus 1).
  std::int16_t GetEndMeasure() const;
  void SetEndMeasure(short measure);
  // The number of the first measure (the record holds it minus 1).
  std::int16_t GetStartNumber() const;
  void SetStartNumber(short number);
  // The character of digit 0.
  std::int16_t GetStartChar() const;
  void SetStartChar(short character);
  std::int16_t GetBase() const;
  void SetBase(short base);
  std::int16_t GetID() const;
  void SetID(short id);
  bool GetCountFromOne() const;
  void SetCountFromOne(bool on);
  void SetNoZero(bool on);
  bool GetDoubleUp() const;
  void SetDoubleUp(bool on);
  // Whether the parts show the score's settings; always true in the short
  // layout.
  bool GetUseScoreInfoForParts() const;
  void SetUseScoreInfoForParts(bool on);
  // The text before the number; the setter keeps at most 23 characters.
  void GetPrefix(PKString *text) const;
  void SetPrefix(PKString *text);
  // The text after the number; the setter keeps at most 23 characters.
  void GetSuffix(PKString *text) const;
  void SetSuffix(PKString *text);

  // Fonts of the score's or the parts' block (the short layout has only the
  // start font).
  void GetStartFontInfo(PKFontInfo *info, bool parts) const;
  void SetStartFontInfo(PKFontInfo *info, bool parts);
  void GetMultipleFontInfo(PKFontInfo *info, bool parts) const;
  void SetMultipleFontInfo(PKFontInfo *info, bool parts);
  void GetMultiMeasureFontInfo(PKFontInfo *info, bool parts) const;
  void SetMultiMeasureFontInfo(PKFontInfo *info, bool parts);
  void SetStartVerticalPosition(short position, bool parts);
  void SetMultipleVerticalPosition(short position, bool parts);

  // Where the numbers show, per block (the short layout has one set).
  bool GetShowOnTopStaff(bool parts) const;
  void SetShowOnTopStaff(bool on, bool parts);
  bool GetShowOnBottomStaff(bool parts) const;
  void SetShowOnSystemStart(bool on, bool parts);
  void SetHideFirstNumber(bool on, bool parts);
  bool GetShowMultiples(bool parts) const;
  // False in the short layout, which has no such setting.
  bool GetShowMultiMeasureRange(bool parts) const;

  // Sets base, start character and counting flags of a style; other values
  // change nothing.
  void SetNumberingStyle(NUMBERINGSTYLE style);
  // Sets `text` to the number measure shows (without prefix and suffix);
  // false (text untouched) outside the region or with a base below 1.
  bool GetDisplayedNumber(short measure, PKString *text) const;
  // Answers prefix, number and suffix as a new string the caller owns; null
  // outside the region.
  PKString *CreateDisplayedString(short measure) const;
  // Copies the score block, the parts block, or both, of another region (long
  // layout only).
  void CloneFormattingFrom(PKMeasureNumberRegion *other, bool score, bool parts);

  // Enclosures inside the record: 0 score first, 1 parts first, 2 score second,
  // 3 parts second.
  PKEnclosure *GetEnclosure(int index);
  // Answers the running layout's record bytes.
  std::uint8_t *GetRecord() { return static_cast<std::uint8_t *>(Allocate()); }

  // Whether the running host uses the long layout.
  static bool IsLongLayout();

 private:
  enum DisplayFlag { kSystemStart, kMultiples, kHideFirst, kMultiRange, kTopStaff, kBottomStaff };
  const std::uint8_t *_Record() const;
  std::uint8_t *_Record();
  std::int16_t _Get(int longOffset, int shortOffset) const;
  void _Set(int longOffset, int shortOffset, std::int16_t value);
  bool _CountingFlag(std::uint16_t bit) const;
  void _SetCountingFlag(std::uint16_t bit, bool on);
  int _DisplayFlagsOffset(bool parts) const;
  bool _DisplayFlag(DisplayFlag flag, bool parts) const;
  void _SetDisplayFlag(DisplayFlag flag, bool on, bool parts);
  void _GetAffix(int longOffset, int shortOffset, PKString *text) const;
  void _SetAffix(int longOffset, int shortOffset, PKString *text);
  void _GetFont(int offset, PKFontInfo *info) const;
  void _SetFont(int offset, PKFontInfo *info);
  int _BlockOffset(bool parts) const { return parts ? kBlockSize : 0; }
  void _ConnectEnclosures();

  std::uint8_t _long[kLongSize] = {};
  std::uint8_t _short[kShortSize] = {};
  PKEnclosure _enclosures[4];
};

// The regions of a document, in the order the host lists them.
class PKMeasureNumberRegions : public __PKCollectionNoInciOther {
 public:
  const char *ClassName() override { return "PKMeasureNumberRegions"; }
  __PKNoInciOther *CreateElement() override { return new PKMeasureNumberRegion(); }
  // Answers the region at `index`, or null.
  PKMeasureNumberRegion *GetItemAt(int index) const {
    return static_cast<PKMeasureNumberRegion *>(__PKCollection::GetItemAt(index));
  }
  // Sets `text` to the displayed number of the measure by the first region
  // that covers it and answers that region's index; without one, the measure
  // number in decimal and -1.
  int CalcMeasureNumber(int measure, PKString *text) const;
};
