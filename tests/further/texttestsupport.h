// Helpers of the text record tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tonaroframework/foundation/pkstring.h"

// Answers the 16-bit word at a byte offset of record bytes.
inline std::uint16_t WordOf(const std::vector<std::uint8_t>& bytes, int offset) {
  std::uint16_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Answers the bytes of a string the caller was given to own, and releases it.
inline std::string Text(PKString* owned) {
  std::unique_ptr<PKString> text(owned);
  return text->GetCString();
}
