/*
 * Builds a label-to-text map of one staff that stays comparable when the host numbers new entries
 * and shapes differently. Entry numbers become places through EntryPlaces, built over the whole
 * document; shape numbers become names through a map filled while the shapes are listed. For that
 * reason the shapes are gathered before the entry-keyed records, measure marks and centre shapes
 * that refer to them. DescribePictureDifferences then compares two pictures label by label, and
 * TakeStaffPictures pairs each staff's raw snapshot with its picture.
 */
#include "tests/e2e/staffpicture.h"

#include <cstring>
#include <set>
#include <vector>

namespace e2e {
namespace {

using simhost::KeyNumbers;
using simhost::RecordBytes;
namespace tags = simhost::tags;

// Cell record tags whose first key number is the staff; PictureStaff keeps only those of the
// pictured staff.
const EXTAG kCellTags[] = {tags::kFrameHold, tags::kIndependentCell, tags::kChord, tags::kMidiExpression};

// Two lowercase digits per byte, high nibble first: 0x3A becomes "3a".
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string Hex(const RecordBytes& bytes) { return Hex(bytes.data(), bytes.size()); }

template <class T>
T ReadAt(const RecordBytes& bytes, std::size_t offset) {
  // Yields a zero value when the record is too short; memcpy avoids relying on alignment.
  T value{};
  if (bytes.size() >= offset + sizeof(T)) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <class T>
void ClearAt(RecordBytes& bytes, std::size_t offset) {
  // Does nothing when the record is too short to hold the field.
  if (bytes.size() >= offset + sizeof(T)) std::memset(bytes.data() + offset, 0, sizeof(T));
}

// Most significant byte first; a byte outside printable ASCII is written as a backslash and its
// decimal value, e.g. 10 becomes "\10".
std::string TagText(EXTAG tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const int c = int((tag >> shift) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? std::string(1, char(c)) : "\\" + std::to_string(c);
  }
  return text;
}

// Names every stored entry of the document by its place.
class EntryPlaces {
 public:
  // Covers every staff so that shapes and records pointing at entries of other staves still
  // resolve. Names look like "s2m3l1#0", with the zero-based layer shown plus one; if a number
  // repeats, the later place wins.
  explicit EntryPlaces(const simhost::Document& document) {
    for (const simhost::LayerPlace& place : document.FilledLayers()) {
      const std::vector<EXENTRY>& entries = document.Entries(place);
      for (std::size_t i = 0; i < entries.size(); ++i)
        _names[std::int32_t(entries[i].entryNumber)] = "s" + std::to_string(place.staff) + "m" +
                                                       std::to_string(place.measure) + "l" +
                                                       std::to_string(place.layer + 1) + "#" + std::to_string(i);
    }
  }
  std::string Name(std::int32_t entryNumber) const {
    auto found = _names.find(entryNumber);
    return found != _names.end() ? found->second : "unknown entry " + std::to_string(entryNumber);
  }

 private:
  std::map<std::int32_t, std::string> _names;
};

// Answers a shape's contents with its entry numbers written as places.
std::string ShapeContents(const RecordBytes& shape, const EntryPlaces& places) {
  // A copy, so the entry numbers can be zeroed in the bytes while the names carry them.
  RecordBytes bytes = shape;
  std::string ends;
  // Only entry-attached shapes have entry numbers at their ends; the others are written as raw
  // bytes.
  if ((ReadAt<std::uint16_t>(shape, simhost::kShapeFlagsOffset) & simhost::kShapeEntryAttached) != 0) {
    for (int offset : {simhost::kShapeStartOffset, simhost::kShapeEndOffset}) {
      const std::size_t field = std::size_t(offset + simhost::kEndPointEntry);
      ends += " " + places.Name(ReadAt<std::int32_t>(shape, field));
      ClearAt<std::int32_t>(bytes, field);
    }
  }
  return Hex(bytes) + ends;
}

}  // namespace

StaffPicture PictureStaff(const simhost::Document& document, std::int16_t staff) {
  StaffPicture picture;
  // An unknown staff gives an empty picture.
  if (!document.HasStaff(staff)) return picture;
  const simhost::RecordStore& records = document.Records();
  const EntryPlaces places(document);
  if (const RecordBytes* staffRecord = records.Find(tags::kStaff, simhost::ItemKey(std::uint16_t(staff))))
    picture["staff record"] = Hex(*staffRecord);

  std::set<std::int32_t> entryNumbers;
  for (const simhost::LayerPlace& place : document.FilledLayers()) {
    if (place.staff != staff) continue;
    const std::vector<EXENTRY>& entries = document.Entries(place);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The entry is copied so its number can be zeroed; the label keeps the original number as a
      // place.
      EXENTRY entry = entries[i];
      entryNumbers.insert(std::int32_t(entry.entryNumber));
      entry.entryNumber = 0;
      picture["entry " + places.Name(std::int32_t(entries[i].entryNumber))] =
          Hex(reinterpret_cast<const std::uint8_t*>(&entry), sizeof(EXENTRY));
    }
  }

  // Shapes with an end on this staff, named by their contents.
  std::map<std::uint16_t, std::string> shapeNames;
  for (const auto& record : records.All(tags::kSmartShape)) {
    const RecordBytes& shape = *record.second;
    // Kept when either end lies on this staff.
    if (ReadAt<std::int16_t>(shape, simhost::kShapeStartOffset + simhost::kEndPointStaff) != staff &&
        ReadAt<std::int16_t>(shape, simhost::kShapeEndOffset + simhost::kEndPointStaff) != staff)
      continue;
    std::string name = "shape " + ShapeContents(shape, places);
    while (picture.count(name) != 0) name += "'";  // two alike stay two
    // Left empty because the label already holds the contents; the map below links the shape
    // number to this name.
    picture[name] = "";
    shapeNames[std::uint16_t(KeyNumbers(tags::kSmartShape, record.first)[0])] = name;
  }
  // An empty string marks a shape with no end on this staff.
  auto shapeName = [&](std::uint16_t number) {
    auto found = shapeNames.find(number);
    return found != shapeNames.end() ? found->second : std::string();
  };

  for (EXTAG tag : records.Tags()) {
    if (simhost::KeyLayoutOf(tag) != simhost::KeyLayout::kEntryInci) continue;
    for (const auto& record : records.All(tag)) {
      const std::vector<std::int64_t> key = KeyNumbers(tag, record.first);
      // Only records of entries on this staff are kept.
      if (entryNumbers.count(std::int32_t(key[0])) == 0) continue;
      std::string contents = Hex(*record.second);
      // The first two bytes of a shape entry mark hold a shape number, which is replaced by the
      // shape's name.
      if (tag == tags::kShapeEntryMark) {
        RecordBytes bytes = *record.second;
        const std::string shape = shapeName(ReadAt<std::uint16_t>(bytes, 0));
        ClearAt<std::uint16_t>(bytes, 0);
        contents = Hex(bytes) + " of " + (shape.empty() ? "a shape of another staff" : shape);
      }
      picture["record " + TagText(tag) + " " + places.Name(std::int32_t(key[0])) + " inci " +
              std::to_string(key[1])] = contents;
    }
  }
  for (const auto& record : records.All(tags::kShapeMeasureMark)) {
    const std::string shape = shapeName(ReadAt<std::uint16_t>(*record.second, 0));
    // Marks of shapes with no end on this staff are skipped.
    if (shape.empty()) continue;
    RecordBytes bytes = *record.second;
    ClearAt<std::uint16_t>(bytes, 0);
    picture["measure mark m" + std::to_string(KeyNumbers(tags::kShapeMeasureMark, record.first)[0]) + " of " +
            shape] = Hex(bytes);
  }
  for (const auto& record : records.All(tags::kCenterShape)) {
    const std::vector<std::int64_t> key = KeyNumbers(tags::kCenterShape, record.first);
    // The first key number is the shape; the second goes into the label as it is.
    const std::string shape = shapeName(std::uint16_t(key[0]));
    if (!shape.empty()) picture["centre " + std::to_string(key[1]) + " of " + shape] = Hex(*record.second);
  }
  for (EXTAG tag : kCellTags)
    for (const auto& record : records.All(tag)) {
      const std::vector<std::int64_t> key = KeyNumbers(tag, record.first);
      // The label lists all key numbers, so cells of the same tag stay distinct.
      if (key[0] != staff) continue;
      std::string label = "cell " + TagText(tag);
      for (std::int64_t number : key) label += " " + std::to_string(number);
      picture[label] = Hex(*record.second);
    }
  return picture;
}

std::string DescribePictureDifferences(const StaffPicture& before, const StaffPicture& after) {
  std::string text;
  // A renamed label, such as a shape whose contents changed, shows up as removed plus added rather
  // than changed.
  for (const auto& part : before) {
    auto found = after.find(part.first);
    if (found == after.end())
      text += "removed: " + part.first + "\n";
    else if (found->second != part.second)
      text += "changed: " + part.first + "\n";
  }
  for (const auto& part : after)
    if (before.count(part.first) == 0) text += "added: " + part.first + "\n";
  return text;
}

StaffPictures TakeStaffPictures(const simhost::Document& document) {
  StaffPictures taken;
  // Both vectors follow score order, so index i of each belongs to the same staff.
  for (std::int16_t staff : document.ScoreOrder()) {
    taken.bytes.push_back(simhost::SnapshotStaff(document, staff));
    taken.pictures.push_back(PictureStaff(document, staff));
  }
  return taken;
}

}  // namespace e2e
