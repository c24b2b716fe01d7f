#include "tonaroframework/further/pktextblock.h"

#include <cstring>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkrawtext.h"
#include "tonaroframework/records/pkrecordfield.h"

namespace {

// What the host puts in a block it creates: flag bits 0x1A08 and the value 100
// at offset 8.
constexpr std::uint16_t kNewBlockFlags = 0x1A08;
constexpr std::uint16_t kNewBlockValue = 100;

}  // namespace

PKTextBlock::PKTextBlock() {
  _WriteRecordField<std::uint16_t>(_record, kFlagsOffset, kNewBlockFlags);
  _WriteRecordField<std::uint16_t>(_record, kNewValueOffset, kNewBlockValue);
  _SetDataBlock(_record);
  _SetLoadedSize(kRecordSize);
}

std::int16_t PKTextBlock::GetRawTextNumber() const {
  return std::int16_t(_ReadRecordField<std::uint16_t>(_record, kRawTextOffset));
}

void PKTextBlock::SetRawTextNumber(std::int16_t number) {
  _WriteRecordField<std::uint16_t>(_record, kRawTextOffset, std::uint16_t(number));
}

std::uint16_t PKTextBlock::GetTextKind() const { return _ReadRecordField<std::uint16_t>(_record, kKindOffset); }

void PKTextBlock::SetTextKind(std::uint16_t kind) { _WriteRecordField<std::uint16_t>(_record, kKindOffset, kind); }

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
  if (!block.SaveNew()) return false;
  if (number != nullptr) *number = std::int16_t(block.GetItemNo());
  return true;
}
