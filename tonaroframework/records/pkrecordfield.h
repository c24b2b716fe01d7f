// Numbers at byte offsets of a record's data block, in the host's byte order.
#pragma once

#include <cstring>

// Answers the value of type T at a byte offset of a block; the caller keeps the offset inside it.
template <class T>
T _ReadRecordField(const void* block, int offset) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
  return value;
}

// Writes a value of type T at a byte offset of a block; the caller keeps the offset inside it.
template <class T>
void _WriteRecordField(void* block, int offset, T value) {
  std::memcpy(static_cast<unsigned char*>(block) + offset, &value, sizeof value);
}
