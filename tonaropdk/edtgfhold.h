// The host's cell frame hold EDTGfhold2004 (10 bytes): the clef a cell starts
// with, and the address of an array of one 16-bit value per layer that the
// host fills and reads (an address of the host's 32-bit process; builds with
// wider addresses cannot place theirs here).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct EDTGfhold2004 {
  std::int16_t clefIndex;       // 0: clef in effect at the start of the cell
  std::uint8_t host02[4];       // 2, 4: the host's
  std::uint32_t layerValues;    // 6: address of the per-layer array
};

#pragma pack(pop)

static_assert(sizeof(EDTGfhold2004) == 10, "frame hold is 10 bytes");
static_assert(offsetof(EDTGfhold2004, layerValues) == 6, "frame hold layout");
