/*
 * Keeps a text expression definition as a byte block owned by the object. The block is at least
 * kMinimumSize bytes, and a zero-terminated description can follow the fixed part at
 * kDescriptionOffset, so the block grows with it. Every field read and write goes through _Word
 * and _SetWord, which check offsets against _blockSize, so a missing or short block reads as zeros
 * and ignores writes. The text is reached in two steps: the definition's text block number names a
 * PKTextBlock, and that block's raw text number names a PKRawText loaded under the expression raw
 * text tag. DeepSaveAs copies the text and enclosure before saving the definition itself.
 */
#include "tonaroframework/further/pktextexpressiondef.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkcategorydef.h"
#include "tonaroframework/further/pkenclosure.h"
#include "tonaroframework/further/pkrawtext.h"
#include "tonaroframework/further/pktextblock.h"
#include "tonaroframework/records/pkrecordfield.h"
#include "tonaropdk/hkservices.h"

namespace {

// Raw text tag of expression texts ('txxp').
constexpr EXTAG kExpressionRawText = 0x74787870;
// Room the host is given for a rehearsal mark's text.
constexpr std::int16_t kRehearsalRoom = 255;

// Where AssignToCategory takes each setting from: (definition offset, category
// offset).
struct CategorySetting {
  int definitionOffset;
  int categoryOffset;
};
// Each pair moves one 16-bit word: AssignToCategory reads the category's word at categoryOffset
// and writes it at definitionOffset in this definition, in this order.
constexpr CategorySetting kCategorySettings[] = {{24, 92}, {30, 96}, {32, 94}, {14, 86}, {12, 88}, {16, 90}};

}  // namespace

PKTextExpressionDef::PKTextExpressionDef() { _AllocateMemory(kMinimumSize); }

void* PKTextExpressionDef::_AllocateMemory(std::int32_t size) {
  void* block = _AllocateOwnedBlock(size);
  // _blockSize follows the owned array, 0 when nothing was allocated, so later offset checks never
  // pass the real block; the loaded size starts equal to it.
  _blockSize = block != nullptr ? size : 0;
  _SetLoadedSize(_blockSize);
  return block;
}

void PKTextExpressionDef::Deallocate() {
  __PKNoInciOther::Deallocate();
  _blockSize = 0;
}

bool PKTextExpressionDef::CloneMemoryFrom(__PKBaseData* other) {
  if (other == nullptr || other->GetLoadedSize() <= 0 || other->GetDataBlock() == nullptr) return false;
  // The clone holds a block as large as the one loaded: a record stored
  // shorter than the fixed part is saved as the fixed part, zeros after the
  // loaded bytes, and DataSizeSave answers the same for the clone.
  const std::int32_t loaded = other->GetLoadedSize();
  // The bytes are copied out first because _AllocateMemory releases this object's current block,
  // which is other's block when an object clones itself.
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(other->GetDataBlock()),
                                  static_cast<const std::uint8_t*>(other->GetDataBlock()) + loaded);
  std::memcpy(_AllocateMemory(std::max(loaded, kMinimumSize)), bytes.data(), bytes.size());
  // _AllocateMemory set the loaded size to the whole block; this puts back the copied count, e.g.
  // 20 loaded bytes give a 36-byte zero-padded block with loaded size 20.
  _SetLoadedSize(loaded);
  return true;
}

std::int32_t PKTextExpressionDef::DataSizeLoad() {
  std::int32_t size = 0;
  // With no block the host only reports the stored size; a record stored shorter than the fixed
  // part still gets 36 bytes, so every field word lies inside the block.
  if (HK_LoadEData(Tag(), GetKey(), nullptr, &size, ZorvanVersion()) == 0) return 0;
  return std::max(size, kMinimumSize);
}

std::int32_t PKTextExpressionDef::DataSizeSave() {
  // A description counts only when its first byte is not zero: a 40-byte record holding "ab" at
  // offset 34 saves 40 bytes, an emptied one saves 36.
  const bool described =
      _blockSize > kDescriptionOffset && static_cast<const std::uint8_t*>(GetDataBlock())[kDescriptionOffset] != 0;
  return described ? GetLoadedSize() : kMinimumSize;
}

std::uint16_t PKTextExpressionDef::_Word(int offset) const {
  // The +2 keeps the whole word inside the block: in a 36-byte block offset 34 is read, offset 35
  // answers 0.
  if (offset < 0 || offset + 2 > _blockSize || GetDataBlock() == nullptr) return 0;
  return _ReadRecordField<std::uint16_t>(GetDataBlock(), offset);
}

void PKTextExpressionDef::_SetWord(int offset, std::uint16_t value) {
  if (offset < 0 || offset + 2 > _blockSize || GetDataBlock() == nullptr) return;
  _WriteRecordField(GetDataBlock(), offset, value);
}

PKString* PKTextExpressionDef::CreateTextString() {
  PKTextBlock block;
  block.Load(std::uint16_t(GetTextBlockNumber()));
  PKRawText raw;
  // The override makes the raw text load under the expression raw text tag instead of its own.
  raw.SetTagOverride(kExpressionRawText);
  raw.Load(block.GetRawTextNumber());
  return raw.CreateString();
}

bool PKTextExpressionDef::SaveTextString(PKString* text) {
  PKTextBlock block;
  block.Load(std::uint16_t(GetTextBlockNumber()));
  PKRawText raw;
  raw.SetTagOverride(kExpressionRawText);
  raw.SetText(text);
  // The text is written under the raw text number the existing block already names, so the block
  // record itself is not changed.
  return raw.SaveAs(block.GetRawTextNumber());
}

bool PKTextExpressionDef::SaveNewTextBlock(PKString* text) {
  std::int16_t block = 0;
  if (!PKTextBlock::SaveNewWithText(text, PKTextBlock::kExpressionTextKind, &block)) return false;
  // The number is replaced only after the host made the block, so a refusal leaves the old block
  // number.
  SetTextBlockNumber(block);
  return true;
}

PKEnclosure* PKTextExpressionDef::CreateEnclosure() {
  if ((GetFlags() & kHasEnclosure) == 0) return nullptr;
  std::unique_ptr<PKEnclosure> enclosure(new PKEnclosure());
  // Loaded by the definition's own item number; on failure the unique_ptr frees it, and only a
  // loaded enclosure is released to the caller.
  if (!enclosure->Load(GetItemNo())) return nullptr;
  return enclosure.release();
}

bool PKTextExpressionDef::DeepSaveAs(std::uint16_t item) {
  std::unique_ptr<PKString> text(CreateTextString());
  // The new block number is written into this definition before SaveAs, so the copy saved as item
  // names its own copy of the text.
  SaveNewTextBlock(text.get());
  text.reset();
  std::unique_ptr<PKEnclosure> enclosure(CreateEnclosure());
  // Saved under the same item because CreateEnclosure finds an enclosure by the definition's item
  // number.
  if (enclosure != nullptr) enclosure->SaveAs(item);
  return SaveAs(item);
}

bool PKTextExpressionDef::MakeRehearsalMark(PKString* text, int value) {
  // One zeroed byte past the room given to the host keeps the buffer terminated for SetCString.
  char buffer[kRehearsalRoom + 1] = {};
  if (HK_AutoRehearsalInsert(std::int16_t(GetItemNo()), std::int16_t(value), 0, buffer, kRehearsalRoom,
                             kTonaroFrameworkVersion) == 0)
    return false;
  if (text != nullptr) text->SetCString(buffer);
  return true;
}

bool PKTextExpressionDef::AssignToCategory(PKCategoryDef* category) {
  if (category == nullptr || category->GetCategoryNumber() <= 0) return false;
  // Only the low 14 bits hold the category and the top two bits are kept: word 0xC005 with
  // category 7 becomes 0xC007.
  const std::uint16_t kept = _Word(kCategoryOffset) & ~kCategoryBits;
  _SetWord(kCategoryOffset, std::uint16_t(kept | (std::uint16_t(category->GetCategoryNumber()) & kCategoryBits)));
  for (const CategorySetting& setting : kCategorySettings)
    _SetWord(setting.definitionOffset, category->GetField(setting.categoryOffset));
  return true;
}

void PKTextExpressionDef::SetDescription(PKString* text) {
  const char* bytes = text != nullptr ? text->GetCString() : "";
  const std::int32_t length = text != nullptr ? text->GetLength() : 0;
  // Room for the fixed part, the text and its terminator: a 5-byte text makes a 41-byte record
  // with the terminator at index 39.
  std::vector<std::uint8_t> record(std::size_t(length + kMinimumSize), 0);
  const auto* old = static_cast<const std::uint8_t*>(GetDataBlock());
  // Only the fixed part of the old block is kept, so any old description is dropped; a shorter
  // block copies what it has, and the rest stays zero.
  if (old != nullptr) std::memcpy(record.data(), old, std::size_t(std::min(_blockSize, kMinimumSize)));
  std::memcpy(record.data() + kDescriptionOffset, bytes, std::size_t(length));
  record[std::size_t(kDescriptionOffset + length)] = 0;
  // The old block is replaced only now, after its bytes are in record, since _AllocateMemory
  // releases it.
  std::memcpy(_AllocateMemory(std::int32_t(record.size())), record.data(), record.size());
}

void PKTextExpressionDef::GetDescription(PKString* text) {
  if (text == nullptr) return;
  const auto* block = static_cast<const char*>(GetDataBlock());
  if (block == nullptr || _blockSize <= kDescriptionOffset) {
    text->SetCString("");
    return;
  }
  const std::size_t room = std::size_t(_blockSize - kDescriptionOffset);
  // The search stops at the block's end, so a description with no terminator ends there instead of
  // reading past the block.
  const void* end = std::memchr(block + kDescriptionOffset, 0, room);
  const std::size_t length =
      end != nullptr ? std::size_t(static_cast<const char*>(end) - (block + kDescriptionOffset)) : room;
  text->SetCString(std::string(block + kDescriptionOffset, length).c_str());
}
