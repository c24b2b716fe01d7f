/*
 * Lays out the 26-byte text block record and ties each block to its raw text. Every raw text
 * operation builds a temporary PKRawText, with tag 0x7478 in the high half and the block's kind in
 * the low half, under the block's raw text number. SaveNewWithText saves the raw text first, so
 * that its host-chosen number can go into the new block.
 */
#include "tonaroframework/further/pktextblock.h"

#include <cstring>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkrawtext.h"

namespace {

// What the host puts in a block it creates: flag bits 0x1A08 and the value 100
// at offset 8.
constexpr std::uint16_t kNewBlockFlags = 0x1A08;
constexpr std::uint16_t kNewBlockValue = 100;

std::uint16_t WordAt(const std::uint8_t* record, int offset) {
  std::uint16_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

void SetWordAt(std::uint8_t* record, int offset, std::uint16_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

PKTextBlock::PKTextBlock() {
  SetWordAt(_record, kFlagsOffset, kNewBlockFlags);
  SetWordAt(_record, kNewValueOffset, kNewBlockValue);
  // The data points at the block's own record with the full size, so a new block can be saved
  // without being loaded.
  _SetDataBlock(_record);
  _SetLoadedSize(kRecordSize);
}

std::int16_t PKTextBlock::GetRawTextNumber() const { return std::int16_t(WordAt(_record, kRawTextOffset)); }

void PKTextBlock::SetRawTextNumber(std::int16_t number) { SetWordAt(_record, kRawTextOffset, std::uint16_t(number)); }

std::uint16_t PKTextBlock::GetTextKind() const { return WordAt(_record, kKindOffset); }

void PKTextBlock::SetTextKind(std::uint16_t kind) { SetWordAt(_record, kKindOffset, kind); }

PKString* PKTextBlock::CreateRawTextString() {
  PKRawText raw;
  raw.SetTagOverride(RawTextTag());
  raw.Load(GetRawTextNumber());
  return raw.CreateString();
}

bool PKTextBlock::SaveRawTextString(PKString* text) {
  PKRawText raw;
  raw.SetTagOverride(RawTextTag());
  raw.SetText(text);
  return raw.SaveAs(GetRawTextNumber());
}

bool PKTextBlock::DeepDeleteData() {
  PKRawText raw;
  raw.SetTagOverride(RawTextTag());
  // A raw text that does not load is not deleted, but the block is deleted in either case.
  if (raw.Load(GetRawTextNumber())) raw.DeleteData();
  return DeleteData();
}

bool PKTextBlock::SaveNewWithText(PKString* text, std::uint16_t kind, std::int16_t* number) {
  PKRawText raw;
  raw.SetTagOverride(0x74780000u | kind);
  raw.SetText(text);
  if (!raw.SaveNew()) return false;
  PKTextBlock block;
  block.SetTextKind(kind);
  block.SetRawTextNumber(raw.GetItemNo());
  // If the block is refused, the raw text saved above remains stored.
  if (!block.SaveNew()) return false;
  if (number != nullptr) *number = std::int16_t(block.GetItemNo());
  return true;
}
