/*
 * Collects the entry numbers stored in the document's filled layers, then walks the record store
 * and reports, one text line each, any record still pointing at an entry or smart shape no longer
 * present. Entry-keyed records are checked against the entry set. Smart shapes are gathered into a
 * shape set first, so measure marks and centre shapes are checked against it afterwards.
 */
#include "tests/e2e/implodecheck.h"

#include <cstring>
#include <set>

namespace e2e {
namespace {

namespace tags = simhost::tags;

// Copies a T out of a record's raw bytes at offset; a record too short for it answers a
// zero-initialised T instead of reading past its end.
template <class T>
T ReadAt(const simhost::RecordBytes& bytes, std::size_t offset) {
  T value{};
  if (bytes.size() >= offset + sizeof(T)) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

std::string FindLeftovers(const simhost::Document& document) {
  std::set<std::int64_t> entries;
  for (const simhost::LayerPlace& place : document.FilledLayers())
    for (const EXENTRY& entry : document.Entries(place)) entries.insert(std::int64_t(entry.entryNumber));
  std::string found;
  const simhost::RecordStore& records = document.Records();
  for (EXTAG tag : {tags::kTuplet, tags::kArticulation, tags::kShapeEntryMark})
    for (const auto& record : records.All(tag)) {
      const std::int64_t entry = simhost::KeyNumbers(tag, record.first)[0];
      if (entries.count(entry) == 0)
        found += "record of tag " + std::to_string(tag) + " keyed by entry " + std::to_string(entry) + "\n";
    }
  // Every shape goes into the set before the attachment test, so marks of shapes that are not
  // entry-attached also pass.
  std::set<std::int64_t> shapes;
  for (const auto& record : records.All(tags::kSmartShape)) {
    const std::int64_t shape = simhost::KeyNumbers(tags::kSmartShape, record.first)[0];
    shapes.insert(shape);
    if ((ReadAt<std::uint16_t>(*record.second, simhost::kShapeFlagsOffset) & simhost::kShapeEntryAttached) == 0)
      continue;
    for (int offset : {simhost::kShapeStartOffset, simhost::kShapeEndOffset}) {
      const std::int32_t entry = ReadAt<std::int32_t>(*record.second, std::size_t(offset + simhost::kEndPointEntry));
      if (entries.count(entry) == 0)
        found += "shape " + std::to_string(shape) + " ends on entry " + std::to_string(entry) + "\n";
    }
  }
  for (const auto& record : records.All(tags::kShapeMeasureMark))
    if (shapes.count(ReadAt<std::uint16_t>(*record.second, 0)) == 0)
      found += "measure mark of shape " + std::to_string(ReadAt<std::uint16_t>(*record.second, 0)) + "\n";
  for (const auto& record : records.All(tags::kCenterShape)) {
    const std::int64_t shape = simhost::KeyNumbers(tags::kCenterShape, record.first)[0];
    if (shapes.count(shape) == 0) found += "centre shape of shape " + std::to_string(shape) + "\n";
  }
  return found;
}

}  // namespace e2e
