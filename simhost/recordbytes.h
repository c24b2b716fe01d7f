// Numbers inside a record's bytes, in the host's byte order.
#pragma once

#include <cstddef>
#include <cstring>

#include "simhost/recordstore.h"

namespace simhost {

// Answers the value of type T at a byte offset; 0 when the record is too short.
template <class T>
T ReadAt(const RecordBytes& bytes, int offset) {
  T value{};
  if (bytes.size() >= std::size_t(offset) + sizeof(T)) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Writes a value of type T at a byte offset, lengthening the record when it is too short.
template <class T>
void WriteAt(RecordBytes& bytes, int offset, T value) {
  if (bytes.size() < std::size_t(offset) + sizeof(T)) bytes.resize(std::size_t(offset) + sizeof(T));
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace simhost
