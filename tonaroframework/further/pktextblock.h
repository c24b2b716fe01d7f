// Text blocks: the record that shows one text, naming its raw text by number
// and telling the raw text's kind (the low half of the raw text's tag).
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKString;

class PKTextBlock : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F5458;  // 'SOTX'
  static constexpr std::int32_t kRecordSize = 26;
  // Text kinds: the low half of the raw text tag 0x7478xxxx.
  static constexpr std::uint16_t kPageTextKind = 0x626C;        // 'bl': raw text 'txbl'
  static constexpr std::uint16_t kExpressionTextKind = 0x7870;  // 'xp': raw text 'txxp'

  // A new block: the host's new-block contents, counting as loaded.
  PKTextBlock();
  const char* ClassName() override { return "PKTextBlock"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new block with the new-block contents.
  __PKBaseData* CreateObject() override { return new PKTextBlock(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Answers the block's raw text, loaded under the block's raw text number, as
  // a new string the caller owns; empty when it does not load.
  PKString* CreateRawTextString();
  // Saves the text as the block's raw text, under the block's raw text number.
  bool SaveRawTextString(PKString* text);
  // Deletes the block's raw text, then the block; answers the block's deletion.
  bool DeepDeleteData() override;

  // Creates a raw text of tag 0x74780000 | kind holding `text`, then a new
  // block of that kind naming it; on success `number` receives the block's
  // number. False (nothing of the block created) when the raw text is refused.
  static bool SaveNewWithText(PKString* text, std::uint16_t kind, std::int16_t* number);

  std::int16_t GetRawTextNumber() const;
  void SetRawTextNumber(std::int16_t number);
  std::uint16_t GetTextKind() const;
  void SetTextKind(std::uint16_t kind);
  // Answers the tag of the block's raw text.
  EXTAG RawTextTag() const { return 0x74780000u | GetTextKind(); }

 private:
  static constexpr int kRawTextOffset = 0;
  static constexpr int kNewValueOffset = 8;
  static constexpr int kFlagsOffset = 14;
  static constexpr int kKindOffset = 24;

  std::uint8_t _record[kRecordSize] = {};
};
