#include "simhost/snapshot.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "simhost/recordbytes.h"

namespace simhost {
namespace {

// The cell-detail tags, keyed (staff, measure, inci).
const EXTAG kCellTags[] = {tags::kFrameHold, tags::kIndependentCell, tags::kChord, tags::kMidiExpression};

// The seeds of the digest's two lanes.
constexpr std::uint64_t kDigestSeeds[2] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull};

std::string TagText(EXTAG tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((tag >> shift) & 0xFF);
    if (c >= 0x20 && c < 0x7F)
      text += c;
    else
      text += "\\" + std::to_string(int(std::uint8_t(c)));
  }
  return text;
}

std::string KeyText(EXTAG tag, const RecordKey& key) {
  std::string text;
  for (std::int64_t number : KeyNumbers(tag, key)) text += (text.empty() ? "" : "/") + std::to_string(number);
  return text;
}

// Names one part of a staff's picture: the entries of one layer of a measure, or one record.
struct PartName {
  bool entries = false;  // true: the entries of `measure` and `layer`; false: the record of `tag` and `key`
  std::int16_t measure = 0;
  std::int16_t layer = 0;
  EXTAG tag = 0;
  RecordKey key{};
};

std::string LabelOf(const PartName& name) {
  if (name.entries) return "entries m" + std::to_string(name.measure) + " l" + std::to_string(name.layer);
  return "record " + TagText(name.tag) + " " + KeyText(name.tag, name.key);
}

// Calls `visit(which, name, bytes, size)` for every part of the picture of
// each staff, `which` being the staff's index in `staves`; one walk over the
// document serves them all. The same document visits the same parts, whatever
// the order it stored them in.
template <typename Visit>
void VisitStaves(const Document& document, const std::vector<std::int16_t>& staves, Visit visit) {
  // The indexes of each staff asked for that the document has.
  std::map<std::int16_t, std::vector<std::size_t>> wanted;
  for (std::size_t i = 0; i < staves.size(); ++i)
    if (document.HasStaff(staves[i])) wanted[staves[i]].push_back(i);
  if (wanted.empty()) return;
  auto indexesOf = [&wanted](std::int16_t staff) -> const std::vector<std::size_t>* {
    auto found = wanted.find(staff);
    return found == wanted.end() ? nullptr : &found->second;
  };
  const RecordStore& records = document.Records();
  auto visitRecord = [&visit](const std::vector<std::size_t>& which, EXTAG tag, const RecordKey& key,
                              const RecordBytes& bytes) {
    PartName name;
    name.tag = tag;
    name.key = key;
    for (std::size_t index : which) visit(index, name, bytes.data(), bytes.size());
  };
  for (const auto& staff : wanted) {
    const RecordKey staffKey = ItemKey(std::uint16_t(staff.first));
    if (const RecordBytes* staffRecord = records.Find(tags::kStaff, staffKey))
      visitRecord(staff.second, tags::kStaff, staffKey, *staffRecord);
  }

  // The staff of each entry of the staves asked for, by entry number, which
  // is gathered only for them, then the records keyed by entry number.
  std::vector<EXTAG> entryTags;
  for (EXTAG tag : records.Tags())
    if (KeyLayoutOf(tag) == KeyLayout::kEntryInci) entryTags.push_back(tag);
  std::vector<std::pair<std::int32_t, std::int16_t>> entryStaves;
  document.ForEachFilledLayer([&](const LayerPlace& place, const std::vector<EXENTRY>& entries) {
    const std::vector<std::size_t>* which = indexesOf(place.staff);
    if (which == nullptr) return;
    PartName name;
    name.entries = true;
    name.measure = place.measure;
    name.layer = place.layer;
    for (std::size_t index : *which)
      visit(index, name, reinterpret_cast<const std::uint8_t*>(entries.data()), entries.size() * sizeof(EXENTRY));
    if (!entryTags.empty())
      for (const EXENTRY& entry : entries) entryStaves.emplace_back(std::int32_t(entry.entryNumber), place.staff);
  });
  std::sort(entryStaves.begin(), entryStaves.end());
  entryStaves.erase(std::unique(entryStaves.begin(), entryStaves.end()), entryStaves.end());
  for (EXTAG tag : entryTags) {
    // The store walks a tag's records by ascending entry number, as the pairs
    // are sorted: one pass over both finds each record's staves.
    auto next = entryStaves.cbegin();
    records.ForEach(tag, [&](const RecordKey& key, const RecordBytes& bytes) {
      const std::int32_t number = std::int32_t(FirstKeyNumber(tag, key));
      while (next != entryStaves.cend() && next->first < number) ++next;
      // An entry number found on several staves belongs to each of them.
      for (auto at = next; at != entryStaves.cend() && at->first == number; ++at)
        visitRecord(*indexesOf(at->second), tag, key, bytes);
    });
  }
  for (EXTAG tag : kCellTags)
    records.ForEach(tag, [&](const RecordKey& key, const RecordBytes& bytes) {
      if (const std::vector<std::size_t>* which = indexesOf(std::int16_t(FirstKeyNumber(tag, key))))
        visitRecord(*which, tag, key, bytes);
    });

  // Smart shapes with an end on a staff, with their measure marks and centre
  // shapes: each shape's staves by its number, the end's only when it differs.
  using ShapeStaves = std::pair<const std::vector<std::size_t>*, const std::vector<std::size_t>*>;
  std::map<std::uint16_t, ShapeStaves> shapes;
  auto visitShapePart = [&visitRecord](const ShapeStaves& ends, EXTAG tag, const RecordKey& key,
                                       const RecordBytes& bytes) {
    if (ends.first != nullptr) visitRecord(*ends.first, tag, key, bytes);
    if (ends.second != nullptr) visitRecord(*ends.second, tag, key, bytes);
  };
  records.ForEach(tags::kSmartShape, [&](const RecordKey& key, const RecordBytes& shape) {
    const std::int16_t start = ReadAt<std::int16_t>(shape, kShapeStartOffset + kEndPointStaff);
    const std::int16_t end = ReadAt<std::int16_t>(shape, kShapeEndOffset + kEndPointStaff);
    const ShapeStaves ends(indexesOf(start), end != start ? indexesOf(end) : nullptr);
    if (ends.first == nullptr && ends.second == nullptr) return;
    visitShapePart(ends, tags::kSmartShape, key, shape);
    shapes[std::uint16_t(FirstKeyNumber(tags::kSmartShape, key))] = ends;
  });
  auto shapeStaves = [&shapes](std::uint16_t shape) -> const ShapeStaves* {
    auto found = shapes.find(shape);
    return found == shapes.end() ? nullptr : &found->second;
  };
  records.ForEach(tags::kShapeMeasureMark, [&](const RecordKey& key, const RecordBytes& bytes) {
    if (const ShapeStaves* ends = shapeStaves(ReadAt<std::uint16_t>(bytes, 0)))
      visitShapePart(*ends, tags::kShapeMeasureMark, key, bytes);
  });
  records.ForEach(tags::kCenterShape, [&](const RecordKey& key, const RecordBytes& bytes) {
    if (const ShapeStaves* ends = shapeStaves(std::uint16_t(FirstKeyNumber(tags::kCenterShape, key))))
      visitShapePart(*ends, tags::kCenterShape, key, bytes);
  });
}

std::uint64_t RotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Answers the bits of a value well mixed.
std::uint64_t MixBits(std::uint64_t value) {
  // The finaliser of the splitmix64 generator: every input bit changes about half the output bits.
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// Two 64-bit hashes of bytes at once, one per lane of the digest, each with its own seed and constants.
void HashBytes(const std::uint8_t* bytes, std::size_t size, std::uint64_t hashes[2]) {
  constexpr std::uint64_t kFirstMultiplier = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t kSecondMultiplier = 0xC2B2AE3D27D4EB4Full;
  std::uint64_t first = kDigestSeeds[0] ^ size;
  std::uint64_t second = kDigestSeeds[1] + size;
  auto add = [&first, &second](std::uint64_t word) {
    first = RotateLeft((first ^ word) * kFirstMultiplier, 31);
    second = RotateLeft((second + word) * kSecondMultiplier, 27) ^ first;
  };
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, 8);
    add(word);
  }
  if (at < size) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + at, size - at);
    add(tail);
  }
  hashes[0] = MixBits(first);
  hashes[1] = MixBits(second);
}

}  // namespace

StaffSnapshot SnapshotStaff(const Document& document, std::int16_t staff) {
  StaffSnapshot snapshot;
  VisitStaves(document, {staff},
              [&snapshot](std::size_t, const PartName& name, const std::uint8_t* bytes, std::size_t size) {
                snapshot.parts[LabelOf(name)] = RecordBytes(bytes, bytes + size);
              });
  return snapshot;
}

StaffDigest DigestStaff(const Document& document, std::int16_t staff) { return DigestStaves(document, {staff})[0]; }

std::vector<StaffDigest> DigestStaves(const Document& document, const std::vector<std::int16_t>& staves) {
  std::vector<StaffDigest> digests(staves.size());
  VisitStaves(document, staves, [&digests](std::size_t which, const PartName& name, const std::uint8_t* bytes,
                                           std::size_t size) {
    StaffDigest& digest = digests[which];
    std::uint8_t label[sizeof(PartName)] = {};
    std::size_t used = 0;
    auto put = [&label, &used](const void* field, std::size_t length) {
      std::memcpy(label + used, field, length);
      used += length;
    };
    put(&name.entries, sizeof name.entries);
    put(&name.measure, sizeof name.measure);
    put(&name.layer, sizeof name.layer);
    put(&name.tag, sizeof name.tag);
    put(name.key.data(), name.key.size());
    std::uint64_t labelHashes[2];
    std::uint64_t contentHashes[2];
    HashBytes(label, used, labelHashes);
    HashBytes(bytes, size, contentHashes);
    // Parts are summed, so that the order they are met in does not count.
    for (std::size_t lane = 0; lane < 2; ++lane)
      digest.lanes[lane] += MixBits(labelHashes[lane] ^ RotateLeft(contentHashes[lane], 17));
    ++digest.parts;
  });
  return digests;
}

std::string DescribeDifferences(const StaffSnapshot& before, const StaffSnapshot& after) {
  std::string text;
  for (const auto& part : before.parts) {
    auto found = after.parts.find(part.first);
    if (found == after.parts.end())
      text += "removed: " + part.first + "\n";
    else if (found->second != part.second)
      text += "changed: " + part.first + "\n";
  }
  for (const auto& part : after.parts)
    if (before.parts.count(part.first) == 0) text += "added: " + part.first + "\n";
  return text;
}

}  // namespace simhost
