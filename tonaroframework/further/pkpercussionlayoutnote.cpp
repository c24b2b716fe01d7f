/*
 * Reads the 12-byte percussion note record through memcpy; the first word packs the note type and
 * the order ID.
 */
#include "tonaroframework/further/pkpercussionlayoutnote.h"

#include <cstring>

#include "tonaropdk/hkbinding.h"

EXTAG PKPercussionLayoutNote::Tag() { return GetTonaroFrameworkVersion() < kFirstVersionWithNewTag ? kOldTag : kTag; }

int PKPercussionLayoutNote::GetNoteType() const {
  std::uint16_t word;
  std::memcpy(&word, _record, sizeof word);
  return word & 0x0FFF;
}

int PKPercussionLayoutNote::GetOrderID() const {
  std::int16_t word;
  std::memcpy(&word, _record, sizeof word);
  // The division keeps the sign: word 0xF005 is -4091 as int16, masking gives -4096, and dividing
  // by 4096 gives -1.
  return (word & ~0x0FFF) / 4096;
}

int PKPercussionLayoutNote::GetStaffPosition() const {
  std::int16_t position;
  std::memcpy(&position, _record + 2, sizeof position);
  return position;
}
