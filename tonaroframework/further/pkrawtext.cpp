/*
 * Loads and saves raw texts through the host by key, whose first 16-bit word is the raw text
 * number. The data block's size varies: the size the host reports when loading, or the text plus a
 * terminating 0 when set.
 */
#include "tonaroframework/further/pkrawtext.h"

#include <cstring>
#include <string>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaropdk/hkservices.h"

namespace {
constexpr int kNumberOffset = 0;
constexpr std::int16_t kAssignNumber = -1;
}  // namespace

std::int32_t PKRawText::DataSizeLoad() {
  std::int32_t size = 0;
  // The host is called with no buffer, and a zero return gives size 0.
  if (HK_LoadEData(Tag(), GetKey(), nullptr, &size, ZorvanVersion()) == 0) return 0;
  return size;
}

bool PKRawText::LoadFirst() {
  SetRawTextNumber(0);
  return LoadNext();
}

void PKRawText::SetRawTextNumber(std::int16_t number) {
  // Clearing first leaves the rest of the key zero.
  _ClearKey();
  _SetKeySigned16(kNumberOffset, number);
}

std::int16_t PKRawText::GetItemNo() { return _KeySigned16(kNumberOffset); }

bool PKRawText::Load(std::int16_t number) {
  SetRawTextNumber(number);
  return LoadDataBlock();
}

void PKRawText::SetText(PKString* text) {
  const char* bytes = text != nullptr ? text->GetCString() : "";
  const std::int32_t length = text != nullptr ? text->GetLength() : 0;
  void* block = _AllocateOwnedBlock(length + 1);
  std::memcpy(block, bytes, std::size_t(length));
  _SetLoadedSize(length + 1);
}

bool PKRawText::SaveAs(std::int16_t number) {
  SetRawTextNumber(number);
  return Save();
}

bool PKRawText::SaveNew() {
  if (GetLoadedSize() <= 0) return false;
  // -1 in the key marks the record as new for _CreateRecord.
  SetRawTextNumber(kAssignNumber);
  return _CreateRecord();
}

PKString* PKRawText::CreateString() {
  auto* text = new PKString();
  const auto* block = static_cast<const char*>(GetDataBlock());
  const std::int32_t size = block != nullptr ? DataSizeSave() : 0;
  if (size <= 0) return text;
  // A stored record need not end in 0: the text stops at the block's end.
  const void* end = std::memchr(block, 0, std::size_t(size));
  // A 5-byte block with its first 0 at index 2 gives length 2; a block with no 0 gives all 5
  // bytes.
  const std::size_t length = end != nullptr ? std::size_t(static_cast<const char*>(end) - block) : std::size_t(size);
  // The std::string copy supplies the terminating 0 that SetCString needs when the block has none.
  std::string bytes(block, length);
  text->SetCString(bytes.c_str());
  return text;
}
