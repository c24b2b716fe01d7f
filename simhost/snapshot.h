// A byte-for-byte picture of one staff in the substitute host's document:
// its stored entries (every measure and layer), the records attached to those
// entries (tuplets, articulations, smart-shape entry marks: anything keyed by
// entry number), its cell records (frame holds, independent signatures, chord
// symbols...), its staff record, and the smart shapes that start or end on it.
// Two snapshots compare equal when every part holds the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simhost/document.h"

namespace simhost {

struct StaffSnapshot {
  // Label ("entries m2 l0", "record edIM 15/0" ...) to bytes.
  std::map<std::string, RecordBytes> parts;

  bool operator==(const StaffSnapshot& other) const { return parts == other.parts; }
  bool operator!=(const StaffSnapshot& other) const { return parts != other.parts; }
};

// Answers the snapshot of a staff (empty for an unknown staff).
StaffSnapshot SnapshotStaff(const Document& document, std::int16_t staff);

// A fixed-size fingerprint of everything a staff's snapshot holds, for telling
// whether a staff changed without keeping a copy of it: the same bytes give the
// same digest; different bytes give a different one but for a 2^-128 chance.
struct StaffDigest {
  std::uint64_t lanes[2] = {0, 0};  // sums of the parts' hashes, one seed per lane
  std::uint64_t parts = 0;          // number of parts

  bool operator==(const StaffDigest& other) const {
    return lanes[0] == other.lanes[0] && lanes[1] == other.lanes[1] && parts == other.parts;
  }
  bool operator!=(const StaffDigest& other) const { return !(*this == other); }
};

// Answers the digest of a staff's snapshot (that of an empty snapshot for an unknown staff).
StaffDigest DigestStaff(const Document& document, std::int16_t staff);
// Answers the digests of several staves at once, in their order: one walk over
// the document, where a digest per staff walks it once for each.
std::vector<StaffDigest> DigestStaves(const Document& document, const std::vector<std::int16_t>& staves);

// Answers the labels of the parts that differ, were added or were removed,
// one a line ("" when the snapshots are equal).
std::string DescribeDifferences(const StaffSnapshot& before, const StaffSnapshot& after);

}  // namespace simhost
