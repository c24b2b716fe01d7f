// Page texts: texts placed on pages (titles, credits), each showing one text
// block named by the first word of its record.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKString;

class PKPageText : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F5054;  // 'SOPT'
  static constexpr std::int32_t kRecordSize = 24;

  const char* ClassName() override { return "PKPageText"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  __PKBaseData* CreateObject() override { return new PKPageText(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Creates a page raw text holding `text` and a new text block showing it,
  // which the page text then names; false when either creation fails.
  bool SaveNewTextBlock(PKString* text);
  std::int16_t GetTextBlockNumber() const;
  void SetTextBlockNumber(std::int16_t number);

 private:
  std::uint8_t _record[kRecordSize] = {};
};
