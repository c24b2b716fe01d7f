// Finds an element name in a fixed list of names, as the reader and the writer
// classify the children of notes: the names are grouped by their first character
// when compiling, so that a name is compared with the one or two of the list
// that start like it instead of with every one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace musicxml {

template <std::size_t N>
class MxNameIndex {
 public:
  static constexpr std::size_t kPerBucket = 4;

  // Indexes a list of names, or of rows that have a `name`. Every name starts
  // with a digit or a lower-case letter, and at most kPerBucket share one: an
  // index made as a constant of other lists does not compile.
  template <typename Row>
  constexpr explicit MxNameIndex(const Row (&rows)[N]) {
    for (auto& candidates : _buckets)
      for (std::int8_t& candidate : candidates) candidate = -1;
    for (std::size_t i = 0; i < N; ++i) {
      _names[i] = NameOf(rows[i]);
      std::int8_t* candidates = _buckets[BucketOf(_names[i][0])];
      std::size_t free = 0;
      while (free < kPerBucket && candidates[free] >= 0) ++free;
      candidates[free] = std::int8_t(i);
    }
  }

  // Answers the position of `name` in the list, or -1 when it is not there.
  constexpr std::int32_t Find(const char* name) const {
    const std::size_t bucket = BucketOf(name[0]);
    if (bucket >= kBuckets) return -1;
    for (std::int8_t candidate : _buckets[bucket]) {
      if (candidate < 0) return -1;
      const char* listed = _names[candidate];
      // The second characters tell most names of a bucket apart without a call.
      // __builtin_strcmp is the library's strcmp when run, and works when compiling too.
      if (listed[1] == name[1] && (listed[1] == 0 || __builtin_strcmp(listed + 2, name + 2) == 0)) return candidate;
    }
    return -1;
  }

 private:
  static constexpr const char* NameOf(const char* name) { return name; }
  template <typename Row>
  static constexpr const char* NameOf(const Row& row) {
    return row.name;
  }
  static constexpr std::size_t kDigits = 10;
  static constexpr std::size_t kBuckets = kDigits + 26;
  // Digits first, then letters; kBuckets for any other character.
  static constexpr std::size_t BucketOf(char first) {
    if (first >= '0' && first <= '9') return std::size_t(first - '0');
    if (first >= 'a' && first <= 'z') return kDigits + std::size_t(first - 'a');
    return kBuckets;
  }

  const char* _names[N] = {};
  std::int8_t _buckets[kBuckets][kPerBucket] = {};
};

}  // namespace musicxml
