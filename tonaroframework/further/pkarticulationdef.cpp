/*
 * Implements articulation definitions on top of the 48-byte `_record`, which the load machinery
 * fills through Allocate. Bounds-checked accessors read and write its 16-bit fields and bytes.
 * Each symbol keeps its character, effects, font number and size in four bytes in a row: the main
 * symbol at offset 0 and the flipped one at 12. Font names are turned into stored font numbers and
 * back through the host's font services, and a no-font flag in the flags word hides the symbol's
 * font and character. IsIdenticalTo checks the symbols first, then a fixed set of bits, then the
 * groups the caller asks for.
 */
#include "tonaroframework/further/pkarticulationdef.h"

#include <cstring>
#include <memory>

#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkfontinfo.h"
#include "tonaropdk/hkservices.h"

namespace {

// Version passed to every host font-table call.
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;

// Placement word bit patterns (bits 0x000F) of each side, by POSITIONING_SIDES
// value.
constexpr std::uint16_t kSidePatterns[] = {0x0000, 0x000C, 0x0008, 0x0009, 0x000B, 0x000A};
// Sides by the low three bits of the placement word; patterns 5 to 7 read as 0.
constexpr PKArticulationDef::POSITIONING_SIDES kSidesByPattern[] = {
    PKArticulationDef::POSITION_ON_STEM_SIDE, PKArticulationDef::POSITION_OPPOSITE_STEM,
    PKArticulationDef::POSITION_INSIDE_STAFF, PKArticulationDef::POSITION_BELOW_ENTRY,
    PKArticulationDef::POSITION_ABOVE_ENTRY,  PKArticulationDef::POSITION_MANUAL,
    PKArticulationDef::POSITION_MANUAL,       PKArticulationDef::POSITION_MANUAL};

// What each comparison group checks: bits of the placement word, bits of the
// definition flags, and 16-bit fields, all in the order they are compared.
struct Comparison {
  // Bits of the placement word where the two definitions must not differ.
  std::uint16_t placementBits;
  std::uint16_t flagBits;
  // Byte offsets of 16-bit fields compared whole; a group with fewer than six stops at the first
  // 0, so offset 0 itself can never be listed.
  int fields[6];  // 0 ends the list early
};
// Checks four placement bits and no fields, since its field list is all zeros.
constexpr Comparison kAlways = {0x2000 | 0x4000 | 0x0040 | 0x0020, 0, {}};
constexpr Comparison kFirstGroup = {0, 0x0040 | 0x0010 | 0x0020 | 0x0008, {0x24, 0x26, 0x28, 0x2A, 0x2C, 0x2E}};
constexpr Comparison kSecondGroup = {0, 0, {0x14, 0x12, 0x10, 0x1E, 0x1C}};
constexpr Comparison kThirdGroup = {0x1000 | 0x0080 | 0x0010 | 0x0200, 0x0001, {}};

}  // namespace

// Answers a new definition (the caller owns it) loaded from this articulation's definition ID, cut
// to 16 bits.
PKArticulationDef *PKArticulation::CreateArticulationDef() {
  auto *definition = new PKArticulationDef();
  definition->Load(std::uint16_t(GetArticulationDefID()));
  return definition;
}

// Rejects any read that would run past the 48 bytes: offset 47 gives 49 > 48 and answers 0. memcpy
// reads the field at any alignment, in the host's byte order.
std::uint16_t PKArticulationDef::GetField(int offset) const {
  if (offset < 0 || offset + 2 > kRecordSize) return 0;
  std::uint16_t value;
  std::memcpy(&value, _record + offset, sizeof value);
  return value;
}

void PKArticulationDef::SetField(int offset, std::uint16_t value) {
  if (offset < 0 || offset + 2 > kRecordSize) return;
  std::memcpy(_record + offset, &value, sizeof value);
}

// Out-of-range reads answer 0 and out-of-range writes are dropped, as with the 16-bit fields.
std::uint8_t PKArticulationDef::GetByte(int offset) const {
  return offset >= 0 && offset < kRecordSize ? _record[offset] : 0;
}

void PKArticulationDef::SetByte(int offset, std::uint8_t value) {
  if (offset >= 0 && offset < kRecordSize) _record[offset] = value;
}

// Clears the whole buffer first, so a no-font symbol leaves an empty name.
void PKArticulationDef::_GetSymbolFont(int symbol, std::uint16_t noFontFlag, char (*name)[kNameSize]) {
  std::memset(*name, 0, kNameSize);
  if ((GetField(kFlagsOffset) & noFontFlag) != 0) return;
  // The stored byte (0 to 255) is widened to a font number, and the last byte is then forced to 0
  // so the name stays terminated even when the host fills all 256 bytes.
  HK_FontNumToName(std::int16_t(_record[symbol + kFontNumber]), *name, kVersion);
  (*name)[kNameSize - 1] = 0;
}

void PKArticulationDef::GetMainSymbolFont(char (*name)[kNameSize]) { _GetSymbolFont(kMainSymbol, kMainNoFont, name); }

void PKArticulationDef::GetFlippedSymbolFont(char (*name)[kNameSize]) {
  _GetSymbolFont(kFlippedSymbol, kFlippedNoFont, name);
}

// Compares at most kNameSize bytes, stopping at the first NUL.
bool PKArticulationDef::_IsSymbolFont(int symbol, std::uint16_t noFontFlag, const char (*name)[kNameSize]) {
  if (name == nullptr) return false;
  char own[kNameSize];
  _GetSymbolFont(symbol, noFontFlag, &own);
  return std::strncmp(own, *name, kNameSize) == 0;
}

bool PKArticulationDef::IsMainSymbolFont(const char (*name)[kNameSize]) {
  return _IsSymbolFont(kMainSymbol, kMainNoFont, name);
}

bool PKArticulationDef::IsFlippedSymbolFont(const char (*name)[kNameSize]) {
  return _IsSymbolFont(kFlippedSymbol, kFlippedNoFont, name);
}

// Only the low 8 bits of the host's font number fit in the record: number 0x0105 stores 0x05.
void PKArticulationDef::_SetSymbolFont(int symbol, const char (*name)[kNameSize]) {
  if (name == nullptr) return;
  _record[symbol + kFontNumber] = std::uint8_t(HK_FontNameToNum(*name, kVersion) & 0xFF);
}

void PKArticulationDef::SetMainSymbolFont(const char (*name)[kNameSize]) { _SetSymbolFont(kMainSymbol, name); }

void PKArticulationDef::SetFlippedSymbolFont(const char (*name)[kNameSize]) { _SetSymbolFont(kFlippedSymbol, name); }

// Size 300 (0x12C) is stored as 44 (0x2C).
void PKArticulationDef::SetMainSymbolSize(short size) { _record[kMainSymbol + kSize] = std::uint8_t(size & 0xFF); }

void PKArticulationDef::SetFlippedSymbolSize(short size) {
  _record[kFlippedSymbol + kSize] = std::uint8_t(size & 0xFF);
}

void PKArticulationDef::_GetSymbolFontInfo(int symbol, std::uint16_t noFontFlag, PKFontInfo *info) {
  if (info == nullptr) return;
  char name[kNameSize];
  _GetSymbolFont(symbol, noFontFlag, &name);
  PKString text;
  text.SetCString(name);
  info->SetName(&text);
  info->SetEffects(_record[symbol + kEffects]);
  // A no-font symbol reports size 0. Its effects byte is still copied.
  info->SetSize((GetField(kFlagsOffset) & noFontFlag) != 0 ? 0 : _record[symbol + kSize]);
}

void PKArticulationDef::GetMainSymbolFontInfo(PKFontInfo *info) { _GetSymbolFontInfo(kMainSymbol, kMainNoFont, info); }

void PKArticulationDef::GetFlippedSymbolFontInfo(PKFontInfo *info) {
  _GetSymbolFontInfo(kFlippedSymbol, kFlippedNoFont, info);
}

// Effects and size are both cut to their low 8 bits.
void PKArticulationDef::_SetSymbolFontInfo(int symbol, PKFontInfo *info) {
  if (info == nullptr) return;
  _SetSymbolFont(symbol, reinterpret_cast<const char(*)[kNameSize]>(info->GetNameBytes()));
  _record[symbol + kEffects] = std::uint8_t(info->GetEffects() & 0xFF);
  _record[symbol + kSize] = std::uint8_t(info->GetSize() & 0xFF);
}

void PKArticulationDef::SetMainSymbolFontInfo(PKFontInfo *info) { _SetSymbolFontInfo(kMainSymbol, info); }

void PKArticulationDef::SetFlippedSymbolFontInfo(PKFontInfo *info) { _SetSymbolFontInfo(kFlippedSymbol, info); }

// Unlike GetMainSymbolFontInfo, this keeps the stored size even when the no-font flag is set; only
// the name comes out empty.
PKFontInfo *PKArticulationDef::CreateMainSymbolFontInfo() {
  auto *info = new PKFontInfo();
  char name[kNameSize];
  GetMainSymbolFont(&name);
  PKString text;
  text.SetCString(name);
  info->SetName(&text);
  info->SetEffects(_record[kMainSymbol + kEffects]);
  info->SetSize(_record[kMainSymbol + kSize]);
  return info;
}

// With the auto bit 0x0008 set, the low three bits pick the side: placement 0x000B has pattern 3
// and gives POSITION_BELOW_ENTRY.
PKArticulationDef::POSITIONING_SIDES PKArticulationDef::GetAutoPosSide() const {
  const std::uint16_t placement = GetField(kPlacementOffset);
  if ((placement & kAutoPlacement) == 0) return POSITION_MANUAL;
  return kSidesByPattern[placement & 0x0007];
}

// Manual clears only the auto bit and keeps the old pattern bits. Any other side replaces the low
// four bits: ABOVE on 0x0105 gives 0x0100 | 0x000C = 0x010C.
void PKArticulationDef::SetAutoPosSide(POSITIONING_SIDES side) {
  const int value = int(side);
  if (value < 0 || value > 5) return;
  const std::uint16_t placement = GetField(kPlacementOffset);
  if (value == POSITION_MANUAL) {
    SetField(kPlacementOffset, std::uint16_t(placement & ~kAutoPlacement));
    return;
  }
  SetField(kPlacementOffset, std::uint16_t((placement & ~0x000F) | kSidePatterns[value]));
}

// Answers 0 for a no-font symbol, so that leftover character bytes in such a symbol never make two
// definitions differ.
std::uint8_t PKArticulationDef::_CharacterUnlessNoFont(int symbol, std::uint16_t noFontFlag) const {
  return (GetField(kFlagsOffset) & noFontFlag) != 0 ? 0 : _record[symbol + kCharacter];
}

namespace {

// XOR leaves set only the bits where the two words differ. The mask then keeps the bits this group
// cares about.
bool SameOn(const PKArticulationDef &a, const PKArticulationDef &b, const Comparison &comparison) {
  const int placement = PKArticulationDef::kPlacementOffset;
  const int flags = PKArticulationDef::kFlagsOffset;
  if (((a.GetField(placement) ^ b.GetField(placement)) & comparison.placementBits) != 0) return false;
  if (((a.GetField(flags) ^ b.GetField(flags)) & comparison.flagBits) != 0) return false;
  for (int field : comparison.fields)
    if (field != 0 && a.GetField(field) != b.GetField(field)) return false;
  return true;
}

}  // namespace

// The checks run in a fixed order: the placement bit 0x0100, the no-font flags and characters of
// both symbols, the main symbol's font description, the kAlways bits, and then groups one, three,
// four and two. The first difference found answers false.
bool PKArticulationDef::IsIdenticalTo(PKArticulationDef *other, bool first, bool second, bool third, bool fourth) {
  if (other == this) return true;
  if (other == nullptr) return false;
  if (((GetField(kPlacementOffset) ^ other->GetField(kPlacementOffset)) & 0x0100) != 0) return false;
  const std::uint16_t flagDifference = GetField(kFlagsOffset) ^ other->GetField(kFlagsOffset);
  if ((flagDifference & kMainNoFont) != 0) return false;
  if (_CharacterUnlessNoFont(kMainSymbol, kMainNoFont) != other->_CharacterUnlessNoFont(kMainSymbol, kMainNoFont))
    return false;
  if ((flagDifference & kFlippedNoFont) != 0) return false;
  if (_CharacterUnlessNoFont(kFlippedSymbol, kFlippedNoFont) !=
      other->_CharacterUnlessNoFont(kFlippedSymbol, kFlippedNoFont))
    return false;
  // Both new descriptions are owned by unique_ptr, so they are freed on every return below.
  std::unique_ptr<PKFontInfo> ownFont(CreateMainSymbolFontInfo());
  std::unique_ptr<PKFontInfo> otherFont(other->CreateMainSymbolFontInfo());
  // Compares only the main symbol's font description, using PKFontInfo's own comparison.
  if (!ownFont->IsIdenticalTo(otherFont.get())) return false;
  if (!SameOn(*this, *other, kAlways)) return false;
  if (first && !SameOn(*this, *other, kFirstGroup)) return false;
  if (third && !SameOn(*this, *other, kThirdGroup)) return false;
  if (fourth && GetAutoPosSide() != other->GetAutoPosSide()) return false;
  if (second && !SameOn(*this, *other, kSecondGroup)) return false;
  return true;
}
