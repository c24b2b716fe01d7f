/*
 * Reads fields of a staff's 114-byte record as 16-bit words, unpacks the transposition word into
 * diatonic steps and fifths, and loads a staff spec by staff, measure and position. It also turns
 * the full-name text block into a string.
 */
#include "tonaroframework/score/pkstaff.h"

#include <cstring>

#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/further/pktextblock.h"
#include "tonaroframework/score/pkcell.h"

namespace {

// Clears only bit 14, so a word of 0 or of exactly 0x4000 counts as no transposition.
constexpr std::uint16_t kNoTranspositionMask = static_cast<std::uint16_t>(~0x4000u);
constexpr std::uint16_t kBytePacking = 0x2000;

// Treats the top of `bits` bits as the sign: SignExtend(0xFE, 8) has 0x80 set and gives 254 - 256
// = -2, while SignExtend(5, 6) stays 5.
int SignExtend(int value, int bits) {
  const int sign = 1 << (bits - 1);
  return (value & sign) != 0 ? value - (1 << bits) : value;
}

}  // namespace

// memcpy reads the word whatever the alignment of the offset, in the machine's byte order.
std::uint16_t PKStaff::_Word(int offset) const {
  std::uint16_t value;
  std::memcpy(&value, _record + offset, sizeof value);
  return value;
}

// Resets the key to item 0 so LoadNext finds the first staff after it.
bool PKStaff::LoadFirst() {
  _SetItemKey(0, 0);
  return LoadNext();
}

// The word has two packings, told apart by bit 13: a signed byte of steps with
// a signed nibble of fifths above it, or six bits of each.
int PKStaff::GetTransposeInterval() const {
  // Worked example in the byte packing: 0x2105 has bit 13 set, so the interval is 5 and the
  // alteration is the nibble 1. In the six-bit packing, 0x00C2 gives the interval (0xC2 >> 6) & 63
  // = 3 and the alteration 0xC2 & 63 = 2.
  const std::uint16_t word = GetTransposeWord();
  if ((word & kNoTranspositionMask) == 0) return 0;
  if ((word & kBytePacking) != 0) return SignExtend(word & 0xFF, 8);
  return SignExtend((word >> 6) & 63, 6);
}

int PKStaff::GetTransposeAlteration() const {
  const std::uint16_t word = GetTransposeWord();
  if ((word & kNoTranspositionMask) == 0) return 0;
  if ((word & kBytePacking) != 0) return SignExtend((word & 0x0F00) >> 8, 4);
  return SignExtend(word & 63, 6);
}

// The key is cleared first, so no field from an earlier identity survives.
bool PKCurrentStaffSpec::_LoadAt(std::int16_t staff, std::int16_t measure, std::int32_t position) {
  _ClearKey();
  _SetKeyUnsigned16(kItemOffset, std::uint16_t(staff));
  _SetKeySigned16(kInciOffset, measure);
  _SetKeySigned32(kPositionOffset, position);
  return LoadDataBlock();
}

// A missing entry or entry record returns before the key is touched.
bool PKCurrentStaffSpec::Load(PKNoteEntry* entry) {
  if (entry == nullptr || entry->GetRecord() == nullptr) return false;
  return _LoadAt(entry->GetStaff(), entry->GetMeasure(), entry->GetMeasurePos());
}

bool PKCurrentStaffSpec::Load(PKCell* cell, std::int32_t position) {
  if (cell == nullptr) return false;
  return _LoadAt(std::int16_t(cell->GetStaff()), std::int16_t(cell->GetMeasure()), position);
}

PKString* PKStaff::CreateFullNameString() {
  PKTextBlock block;
  block.Load(GetFullNameTextBlock());
  return block.CreateRawTextString();
}
