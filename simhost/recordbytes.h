// Reading and writing numbers at byte offsets of a record's bytes, in the
// host's byte order. Internal to simhost.
#pragma once

#include <cstring>

#include "simhost/recordstore.h"

namespace simhost {

// Answers the value at `offset`; zero when the record is too short.
template <class T>
T ReadAt(const RecordBytes& bytes, int offset) {
  T value{};
  if (bytes.size() >= std::size_t(offset) + sizeof(T)) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Writes the value at `offset`, growing the record when it is too short.
template <class T>
void WriteAt(RecordBytes& bytes, int offset, T value) {
  if (bytes.size() < std::size_t(offset) + sizeof(T)) bytes.resize(std::size_t(offset) + sizeof(T));
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace simhost
