// The record services against the substitute host: version reconciliation,
// preference structures and arrays kept in "ot" records, and the record kinds
// with special loads. Each service is looked up once per process; every case
// starts as a fresh load of the library, since the tests' main forgets the
// host before each.
#include "tonaropdk/hkrecordservices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "simhost/host.h"
#include "simhost/preferencestorage.h"
#include "tonaropdk/hkservices.h"
#include "tonaropdk/prefmaps.h"

namespace {

using Words = std::array<std::int16_t, 6>;

// The framework version the library is built for; the library's own warnings carry it as well.
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;

// Tags whose first two characters are fixed to 'p','f' or 'o','t'; the casts keep each character
// as one unsigned byte.
constexpr EXTAG Pf(char c, char d) { return MakeTag('p', 'f', std::uint8_t(c), std::uint8_t(d)); }
constexpr EXTAG Ot(char c, char d) { return MakeTag('o', 't', std::uint8_t(c), std::uint8_t(d)); }

// A key whose first number is n (the rest 0).
struct Key {
  std::uint8_t bytes[8] = {};
  // The two numbers are copied in native byte order into the first four of the eight bytes; the
  // rest stay 0.
  explicit Key(std::int16_t n = 0, std::int16_t second = 0) {
    std::memcpy(bytes, &n, 2);
    std::memcpy(bytes + 2, &second, 2);
  }
};

class RecordServicesTest : public ::testing::Test {
 protected:
  // Each case routes HK_AlertMessage to KeepAlert and empties the list, since that list outlives
  // every fixture.
  void SetUp() override {
    host.StandIn("HK_AlertMessage", reinterpret_cast<platform::ProcAddress>(&KeepAlert));
    Alerts().clear();
  }

  // Warnings reach this stand-in, which keeps their texts and versions.
  struct Alert {
    std::string text;
    std::uint32_t version;
  };
  static std::vector<Alert>& Alerts() {
    // Static, because KeepAlert goes to the host as a plain function pointer and cannot reach the
    // fixture.
    static std::vector<Alert> alerts;
    return alerts;
  }
  // Declared with TONARO_CALL so its calling convention matches the other host services; it
  // answers 1.
  static std::int32_t TONARO_CALL KeepAlert(std::int32_t, std::int32_t, std::int32_t, const char* text,
                                            std::uint32_t version) {
    Alerts().push_back({text, version});
    return 1;
  }

  simhost::RecordStore& Store() { return host.document.Records(); }
  // An "ot" record is 12 bytes, six 16-bit words, stored under an item and an inci.
  void PutOt(EXTAG tag, std::int16_t item, std::int16_t inci, const Words& words) {
    simhost::RecordBytes bytes(12);
    std::memcpy(bytes.data(), words.data(), 12);
    Store().Save(tag, simhost::ItemKey(std::uint16_t(item), inci), bytes);
  }
  // The words the host keeps in an "ot" record; all -1 when it has none.
  Words StoredOt(EXTAG tag, std::int16_t item, std::int16_t inci) {
    Words words;
    words.fill(-1);
    const simhost::RecordBytes* bytes = Store().Find(tag, simhost::ItemKey(std::uint16_t(item), inci));
    // A record of any size other than 12 leaves the -1 fill, so it reads as absent.
    if (bytes != nullptr && bytes->size() == 12) std::memcpy(words.data(), bytes->data(), 12);
    return words;
  }

  // Puts every "ot" record a structure's map names, with different words in
  // every record, in the forms the host stores: booleans 0 or 1, single bytes
  // sign-extended.
  void FillOtRecords(EXTAG structTag, std::int16_t seed) {
    // mapPrefStruct answers the structure's field map: for each field, the "ot" tag, item, inci,
    // word, offset and conversion.
    PREFERENCE_LOCATION_MAPRECORD* map = nullptr;
    std::int32_t count = 0;
    ASSERT_TRUE(mapPrefStruct(structTag, 0, &map, &count));
    std::map<std::tuple<EXTAG, std::int16_t, std::int16_t>, Words> records;
    for (std::int32_t i = 0; i < count; ++i) {
      // Item 0 in the map stands for kOtPreferenceItem.
      const std::int16_t item = map[i].item == 0 ? kOtPreferenceItem : map[i].item;
      // Several fields may share one record: try_emplace fills the record's words only once, and
      // each later field sets only its own word.
      auto [place, isNew] = records.try_emplace({PrefMapOtTag(map[i]), item, std::int16_t(map[i].inci)});
      Words& words = place->second;
      if (isNew)
        for (std::size_t w = 0; w < 6; ++w) words[w] = std::int16_t(seed + 100 * i + 7 * std::int16_t(w) - 300);
      if (map[i].conversion == kMapInvertedBool) words[std::size_t(map[i].word)] = std::int16_t(i % 2);
      // Example: the word -290 is 0xFEDE; its low byte 0xDE sign-extends to -34, the form the host
      // stores.
      if (map[i].conversion == kMapLowByte)
        words[std::size_t(map[i].word)] = std::int16_t(std::int8_t(words[std::size_t(map[i].word)] & 0xFF));
    }
    // The std::map orders records by tag, item and inci, so they are written in that order.
    for (const auto& record : records)
      PutOt(std::get<0>(record.first), std::get<1>(record.first), std::get<2>(record.first), record.second);
  }

  simhost::Host host;
};

// ---- Version reconciliation
// --------------------------------------------------

struct VersionCase {
  EXTAG tag;
  std::int32_t size;
  std::uint32_t given;
  std::uint32_t expected;
  // The expected message text is built from this name by WarningText.
  const char* warning;  // the record named by the warning, or null
};

// Rows pair a tag and record size with the version given and the version expected: a size 26
// record raises versions below 0x0A000000 to it, and a size 24 record turns any version into
// 0x09000000. A zero size or an unknown tag leaves the version unchanged.
const VersionCase kVersionCases[] = {
    {MakeTag('S', 'O', 'M', 'S'), 26, 0x09000000, 0x0A000000, nullptr},
    {MakeTag('S', 'O', 'M', 'S'), 26, 0x09FFFFFF, 0x0A000000, nullptr},
    {MakeTag('S', 'O', 'M', 'S'), 26, 0x0A000000, 0x0A000000, nullptr},
    {MakeTag('S', 'O', 'M', 'S'), 26, 0x0F000200, 0x0F000200, nullptr},
    {MakeTag('S', 'O', 'M', 'S'), 24, 0x0F000200, 0x09000000, nullptr},
    {MakeTag('S', 'O', 'M', 'S'), 24, 0x05000000, 0x09000000, nullptr},
    {MakeTag('S', 'O', 'I', 'S'), 66, 0x0F000200, 0x05000000, nullptr},
    {MakeTag('S', 'O', 'I', 'S'), 102, 0x0F000200, 0x08000000, nullptr},
    {MakeTag('S', 'O', 'I', 'S'), 114, 0x0F000200, 0x0F000200, nullptr},
    {MakeTag('S', 'O', 'S', 'S'), 28, 0x09FFFFFF, 0x0A000000, nullptr},
    {MakeTag('S', 'O', 'S', 'S'), 28, 0x0F000200, 0x0F000200, nullptr},
    {MakeTag('O', 2, 'S', 'S'), 28, 0x08000000, 0x0A000000, nullptr},
    {MakeTag('S', 'O', 'S', 'S'), 24, 0x05FFFFFF, 0x06000000, nullptr},
    {MakeTag('O', 2, 'S', 'S'), 24, 0x07000000, 0x07000000, nullptr},
    {MakeTag('S', 'O', 'S', 'S'), 22, 0x0F000200, 0x05000000, nullptr},
    {MakeTag('O', 2, 'S', 'S'), 22, 0x04000000, 0x05000000, nullptr},
    {MakeTag('S', 'D', 'G', 'F'), 12, 0x0F000200, 0x08000000, nullptr},
    {MakeTag('S', 'D', 'G', 'F'), 12, 0x07000000, 0x07000000, nullptr},
    {MakeTag('S', 'D', 'G', 'F'), 10, 0x08FFFFFF, 0x09000000, "EDTGfhold2004"},
    {MakeTag('S', 'D', 'G', 'F'), 10, 0x09000000, 0x09000000, nullptr},
    {MakeTag('S', 'O', 'T', 'X'), 48, 0x0F000200, 0x08000000, nullptr},
    {MakeTag('S', 'O', 'T', 'X'), 26, 0x08000000, 0x09000000, "EDTTextBlock2004"},
    {MakeTag('S', 'O', 'T', 'X'), 26, 0x0F000200, 0x0F000200, nullptr},
    {MakeTag('o', 't', 'D', 'O'), 12, 0x08000001, 0x08000000, nullptr},
    {MakeTag('o', 't', 'D', 'O'), 34, 0x01000000, 0x09000000, "EDTShapeExpression2004"},
    {MakeTag('o', 't', 'D', 'O'), 34, 0x0F000200, 0x0F000200, nullptr},
    {MakeTag('S', 'O', 'M', 'S'), 0, 0x01000000, 0x01000000, nullptr},   // no size: nothing happens
    {MakeTag('S', 'O', 'M', 'X'), 24, 0x0F000200, 0x0F000200, nullptr},  // another tag
};

std::string WarningText(const char* record) {
  return std::string("Warning to plug-in developer: ") + record + " used with wrong version parameter";
}

TEST_F(RecordServicesTest, VersionFollowsTheRecordSize) {
  for (const VersionCase& c : kVersionCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag << " size " << std::dec << c.size << " version " << std::hex
                                    << c.given);
    EXTAG tag = c.tag;
    std::uint32_t version = c.given;
    Alerts().clear();
    // HandleZorvanVersion takes the tag and the version by reference: the tag must come back
    // unchanged, and only the version may move.
    HandleZorvanVersion(tag, c.size, version);
    EXPECT_EQ(c.tag, tag);
    EXPECT_EQ(c.expected, version);
    // ASSERT rather than EXPECT, so Alerts()[0] is never read when no warning arrived.
    ASSERT_EQ(c.warning != nullptr ? 1u : 0u, Alerts().size());
    if (c.warning != nullptr) {
      EXPECT_EQ(WarningText(c.warning), Alerts()[0].text);
      // The warning carries the library's framework version, not the version of the row.
      EXPECT_EQ(kVersion, Alerts()[0].version);
    }
  }
}

// Delete takes no size, so the caller's version is passed through; the other five reconcile it
// against the size.
TEST_F(RecordServicesTest, FiveServicesPassTheReconciledVersionAndDeletePassesItsOwn) {
  std::uint8_t buffer[128] = {};
  for (const VersionCase& c : kVersionCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag << " size " << std::dec << c.size << " version " << std::hex
                                    << c.given);
    Key key(1);
    std::int32_t size = c.size;
    HK_LoadEData(c.tag, key.bytes, buffer, &size, c.given);
    EXPECT_EQ(c.expected, host.LastVersion("HK_LoadEData"));
    HK_SaveEData(c.tag, key.bytes, buffer, c.size, c.given);
    EXPECT_EQ(c.expected, host.LastVersion("HK_SaveEData"));
    HK_CreateEData(c.tag, key.bytes, buffer, c.size, c.given);
    EXPECT_EQ(c.expected, host.LastVersion("HK_CreateEData"));
    HK_NextEData(c.tag, key.bytes, buffer, c.size, c.given);
    EXPECT_EQ(c.expected, host.LastVersion("HK_NextEData"));
    HK_PreviousEData(c.tag, key.bytes, buffer, c.size, c.given);
    EXPECT_EQ(c.expected, host.LastVersion("HK_PreviousEData"));
    HK_DeleteEData(c.tag, key.bytes, c.given);
    EXPECT_EQ(c.given, host.LastVersion("HK_DeleteEData"));
  }
}

TEST_F(RecordServicesTest, RecordsOfEachSizeStillLoadAndSave) {
  // A measure record of the older layout and one of the present layout.
  for (std::int32_t size : {24, 26}) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) record[std::size_t(i)] = std::uint8_t(i + size);
    // Each size has its own key, so the 24-byte and 26-byte records do not overwrite each other.
    Key key{std::int16_t(size)};
    // Byte i is i + size, so the two records differ in every byte.
    ASSERT_EQ(1, HK_SaveEData(MakeTag('S', 'O', 'M', 'S'), key.bytes, record.data(), size, 0x09000000));
    std::vector<std::uint8_t> loaded(static_cast<std::size_t>(size));
    std::int32_t room = size;
    ASSERT_EQ(1, HK_LoadEData(MakeTag('S', 'O', 'M', 'S'), key.bytes, loaded.data(), &room, 0x09000000));
    EXPECT_EQ(size, room);
    EXPECT_EQ(record, loaded);
  }
}

// ---- Preference structures
// ----------------------------------------------------

const EXTAG kStructTags[] = {Pf('P', 'F'), Pf('E', 'X'), Pf('P', 'L'), Pf('S', 'S'), Pf('P', 'B'),
                             Pf('R', 'P'), Pf('M', 'S'), Pf('S', 'I'), Pf('D', 'P')};

// A structure loaded and saved back unchanged must leave the store as it was and make no host save
// at all.
TEST_F(RecordServicesTest, StructureSavedUnchangedLeavesEveryOtRecordAsItWas) {
  for (EXTAG tag : kStructTags) {
    SCOPED_TRACE(testing::Message() << std::hex << tag);
    // The seed is the tag's low byte, so each structure gets different words.
    FillOtRecords(tag, std::int16_t(tag & 0xFF));
    const std::vector<std::pair<EXTAG, std::vector<std::uint8_t>>> before = [&] {
      std::vector<std::pair<EXTAG, std::vector<std::uint8_t>>> all;
      for (EXTAG t : Store().Tags())
        for (const auto& record : Store().All(t)) all.emplace_back(t, *record.second);
      return all;
    }();

    std::uint8_t structure[128];
    // Filled with 0xAA, so any write past the size the load reports shows below.
    std::memset(structure, 0xAA, sizeof structure);
    Key key(0);
    std::int32_t size = sizeof structure;
    ASSERT_EQ(1, HK_LoadEData(tag, key.bytes, structure, &size, kVersion));
    const std::uint32_t savesBefore = host.CallCount("HK_SaveEData");
    ASSERT_EQ(1, HK_SaveEData(tag, key.bytes, structure, size, kVersion));
    // The host's HK_SaveEData count is unchanged, so nothing was written for an unchanged
    // structure.
    EXPECT_EQ(savesBefore, host.CallCount("HK_SaveEData")) << "nothing changed, nothing saved";

    std::vector<std::pair<EXTAG, std::vector<std::uint8_t>>> after;
    for (EXTAG t : Store().Tags())
      for (const auto& record : Store().All(t)) after.emplace_back(t, *record.second);
    EXPECT_EQ(before, after);
    for (std::int32_t i = size; i < std::int32_t(sizeof structure); ++i)
      ASSERT_EQ(0xAA, structure[i]) << "no byte beyond the structure is written";
  }
}

TEST_F(RecordServicesTest, StructureWrittenByTheLibraryLoadsBackByteForByte) {
  for (EXTAG tag : kStructTags) {
    SCOPED_TRACE(testing::Message() << std::hex << tag);
    PREFERENCE_LOCATION_MAPRECORD* map = nullptr;
    std::int32_t count = 0;
    ASSERT_TRUE(mapPrefStruct(tag, 0, &map, &count));
    // PrefStructSize gives the structure's byte size from its field map.
    const std::int32_t size = PrefStructSize(map, count);
    // Values every field can hold: booleans 0 or 1, single bytes below 256.
    std::vector<std::uint8_t> structure(static_cast<std::size_t>(size));
    // Byte i is 31 * i plus the tag's low byte, so neighbouring fields differ.
    for (std::int32_t i = 0; i < size; ++i) structure[std::size_t(i)] = std::uint8_t(31 * i + (tag & 0xFF));
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int16_t small = std::int16_t(i % 2);
      // Inverted booleans get 0 or 1, and a single-byte field gets its second byte cleared, so the
      // value fits what the host stores.
      if (map[i].conversion == kMapInvertedBool) std::memcpy(&structure[std::size_t(map[i].offset)], &small, 2);
      if (map[i].conversion == kMapLowByte) structure[std::size_t(map[i].offset) + 1] = 0;
    }
    Key key(0);
    ASSERT_EQ(1, HK_SaveEData(tag, key.bytes, structure.data(), size, kVersion));
    // The translation writes only "ot" records and stores nothing under the "pf" tag itself.
    EXPECT_EQ(0u, Store().Count(tag)) << "the host keeps no preference structure";

    // Filled with 0xEE, so a byte left unwritten by the load fails the comparison.
    std::vector<std::uint8_t> loaded(static_cast<std::size_t>(size), 0xEE);
    std::int32_t room = size;
    ASSERT_EQ(1, HK_LoadEData(tag, key.bytes, loaded.data(), &room, kVersion));
    EXPECT_EQ(size, room);
    EXPECT_EQ(structure, loaded);
  }
}

// Copied with memcpy, so an offset that is not aligned for int16_t can be read.
std::int16_t Word16(const std::uint8_t* bytes, int offset) {
  std::int16_t value;
  std::memcpy(&value, bytes + offset, 2);
  return value;
}
std::int32_t Word32(const std::uint8_t* bytes, int offset) {
  std::int32_t value;
  std::memcpy(&value, bytes + offset, 4);
  return value;
}

// The two words 0x1234 and 0x5678 form the 32-bit field at offset 0, high half first, giving
// 0x12345678.
TEST_F(RecordServicesTest, FieldsComeFromTheirWordsWithTheirConversions) {
  PutOt(Ot('1', '4'), -2, 0, {0x1234, 0x5678, 0, 0, 0, 0});
  // Words 2 and 3, -1 and 0x0102, form 0xFFFF0102 at offset 4.
  PutOt(Ot('1', '5'), -2, 0, {0, 0, -1, 0x0102, 0, 0});
  PutOt(Ot('3', '9'), -2, 0, {0, 0, 4321, 0, 0, 0});
  std::uint8_t pageFormat[48] = {};
  Key pageKey(0);
  std::int32_t size = sizeof pageFormat;
  // The load answers 0 because records are missing, yet it still fills the fields whose records
  // are present.
  ASSERT_EQ(0, HK_LoadEData(Pf('P', 'F'), pageKey.bytes, pageFormat, &size, kVersion))
      << "the host lacks most of the records";
  EXPECT_EQ(0x12345678, Word32(pageFormat, 0));
  EXPECT_EQ(std::int32_t(0xFFFF0102), Word32(pageFormat, 4));
  EXPECT_EQ(4321, Word16(pageFormat, 8));
  EXPECT_EQ(0, Word16(pageFormat, 38)) << "a missing record gives zeros";

  // Only word 1 of this record is 0, so the field reading 1 at offset 12 shows that the boolean is
  // inverted.
  PutOt(Ot('3', '6'), -2, 0, {5, 0, 5, 5, 5, 5});
  // Word 5 is 0x1280, and its low byte alone gives 0x0080 at offset 54.
  PutOt(Ot('1', '9'), -2, 0, {0, 0, 0, 0, 0x0012, 0x1280});
  std::uint8_t misc[104];
  Key miscKey(3);
  size = sizeof misc;
  HK_LoadEData(Pf('M', 'S'), miscKey.bytes, misc, &size, kVersion);
  EXPECT_EQ(1, Word16(misc, 12)) << "inverted boolean";
  EXPECT_EQ(0x0012, Word16(misc, 52)) << "low byte only";
  EXPECT_EQ(0x0080, Word16(misc, 54));

  // Stored back: 0x00FF becomes the word 0xFFFF; a boolean 1 the word 0.
  std::int16_t value = 0x00FF;
  std::memcpy(misc + 52, &value, 2);
  value = 0x0180;
  std::memcpy(misc + 54, &value, 2);
  value = 1;
  std::memcpy(misc + 12, &value, 2);
  ASSERT_EQ(1, HK_SaveEData(Pf('M', 'S'), miscKey.bytes, misc, 104, kVersion));
  // 0x00FF is stored as the sign-extended word -1, and 0x0180 keeps its low byte as 0xFF80; the
  // boolean 1 becomes word 0, so ot36 is unchanged.
  EXPECT_EQ((Words{0, 0, 0, 0, -1, std::int16_t(0xFF80)}), StoredOt(Ot('1', '9'), -2, 0));
  EXPECT_EQ((Words{5, 0, 5, 5, 5, 5}), StoredOt(Ot('3', '6'), -2, 0));
  std::memset(misc, 0, sizeof misc);
  HK_LoadEData(Pf('M', 'S'), miscKey.bytes, misc, &size, kVersion);
  // The stored -1 reads back as its low byte, 0x00FF.
  EXPECT_EQ(0x00FF, Word16(misc, 52));
  EXPECT_EQ(1, Word16(misc, 12));

  // Other telling places: otFI item 11, ot77 inci 4 word 0, ot77 incis 7 and 8.
  PutOt(Ot('F', 'I'), 11, 0, {811, 812, 0, 0, 0, 0});
  std::uint8_t shapes[96];
  size = sizeof shapes;
  HK_LoadEData(Pf('S', 'S'), Key(0).bytes, shapes, &size, kVersion);
  // Offset 8 of this structure comes from word 0 of otFI item 11.
  EXPECT_EQ(811, Word16(shapes, 8));
  PutOt(Ot('7', '7'), -2, 4, {704, 714, 724, 734, 744, 754});
  PutOt(Ot('7', '7'), -2, 7, {707, 717, 727, 737, 747, 757});
  PutOt(Ot('7', '7'), -2, 8, {708, 718, 728, 738, 748, 758});
  std::uint8_t distances[76];
  size = sizeof distances;
  HK_LoadEData(Pf('D', 'P'), Key(0).bytes, distances, &size, kVersion);
  EXPECT_EQ(704, Word16(distances, 72));
  std::uint8_t extract[50];
  size = sizeof extract;
  HK_LoadEData(Pf('E', 'X'), Key(0).bytes, extract, &size, kVersion);
  EXPECT_EQ(714, Word16(extract, 0)) << "word 0 of inci 4 belongs to the distances";
  // Offsets 42 and 44 come from words 0 and 1 of inci 8; offsets 46 and 48 come from words 4 and 5
  // of inci 7.
  EXPECT_EQ(708, Word16(extract, 42));
  EXPECT_EQ(718, Word16(extract, 44));
  EXPECT_EQ(747, Word16(extract, 46));
  EXPECT_EQ(757, Word16(extract, 48));
}

TEST_F(RecordServicesTest, StructureSizeIsAnsweredWithoutTheHost) {
  std::int32_t size = 0;
  // With a null buffer the load only reports the size, 54 bytes here, without calling the host.
  EXPECT_EQ(1, HK_LoadEData(Pf('S', 'I'), Key(0).bytes, nullptr, &size, kVersion));
  EXPECT_EQ(54, size);
  EXPECT_TRUE(host.CallLog().empty());

  // Too little room for the structure: refused, the buffer untouched.
  std::uint8_t small[53];
  std::memset(small, 0x5A, sizeof small);
  size = sizeof small;
  // One byte short of the 54 needed, so the load answers 0 and writes nothing.
  EXPECT_EQ(0, HK_LoadEData(Pf('S', 'I'), Key(0).bytes, small, &size, kVersion));
  for (std::uint8_t byte : small) ASSERT_EQ(0x5A, byte);
}

TEST_F(RecordServicesTest, StructureSaveNeedsTwoBytesPerFieldAndWritesOnlyWhatItWasGiven) {
  std::uint8_t sizes[54];
  std::memset(sizes, 0x11, sizeof sizes);
  // 45 bytes and a null buffer are both refused before the host is called.
  EXPECT_EQ(0, HK_SaveEData(Pf('S', 'I'), Key(0).bytes, sizes, 45, kVersion));
  EXPECT_EQ(0, HK_SaveEData(Pf('S', 'I'), Key(0).bytes, nullptr, 54, kVersion));
  EXPECT_EQ(0u, host.CallLog().size());
  PutOt(Ot('6', '9'), -2, 0, {0, 9, 0, 0, 0, 0});
  // 46 bytes are accepted, and only the fields that lie inside them are written.
  EXPECT_EQ(1, HK_SaveEData(Pf('S', 'I'), Key(0).bytes, sizes, 46, kVersion));
  EXPECT_EQ(0x1111, StoredOt(Ot('3', '8'), -2, 0)[1]) << "offset 44, the last field inside 46 bytes";
  // Offset 48 lies beyond the 46 bytes given: its word stays as the host had
  // it.
  EXPECT_EQ((Words{0x1111, 9, 0, 0, 0, 0}), StoredOt(Ot('6', '9'), -2, 0));
}

TEST_F(RecordServicesTest, CallersOfOldVersionsTalkToTheHostUntranslated) {
  // Bytes 1 and 2 at offset 0 make the 16-bit value 0x0201 in native order.
  std::uint8_t sizes[54] = {1, 2, 3};
  // A host of today refuses a preference structure of an old caller...
  const std::size_t fresh = Store().Count();
  // Below 0x08000000 the structure goes to the host untranslated, and a host of the present
  // version refuses it.
  EXPECT_EQ(0, HK_SaveEData(Pf('S', 'I'), Key(0).bytes, sizes, 54, 0x07FFFFFF));
  EXPECT_EQ(fresh, Store().Count());
  // ... and translates for a caller from 0x08000000 on.
  EXPECT_EQ(1, HK_SaveEData(Pf('S', 'I'), Key(0).bytes, sizes, 54, 0x08000000));
  EXPECT_EQ(0u, Store().Count(Pf('S', 'I')));
  EXPECT_EQ(0x0201, StoredOt(Ot('3', '4'), -2, 0)[1]) << "offset 0, high half first: the low half in word 1";

  // A host older than "ot" preferences keeps the structure whole.
  host.settings.version = 0x07000000;
  const std::size_t records = Store().Count();
  EXPECT_EQ(1, HK_SaveEData(Pf('S', 'I'), Key(0).bytes, sizes, 54, 0x07FFFFFF));
  EXPECT_EQ(records + 1, Store().Count());
  const simhost::RecordBytes* kept = Store().Find(Pf('S', 'I'), simhost::ItemKey(0));
  ASSERT_NE(nullptr, kept);
  EXPECT_EQ(std::vector<std::uint8_t>(sizes, sizes + 54), *kept);
}

// ---- Preference arrays
// ----------------------------------------------------------

struct ArrayCase {
  EXTAG tag;
  std::int16_t n;
  EXTAG otTag;  // 0: not mapped
  // The number of consecutive "ot" records that hold the array.
  std::int16_t records;
  // The inci of the first record of the run.
  std::int16_t firstInci;
};

// Rows name the array tag and index n with the run that holds it: pfGb n 1 is inci 0 and n 4 is
// inci 3, while n 5 and n 0 are unmapped; pfSN reaches n 128 at inci 127.
const ArrayCase kArrayCases[] = {
    {Pf('G', 'D'), 0, Ot('7', '9'), 1, 0},
    {Pf('G', 'G'), 5, Ot('8', '8'), 11, 0},
    {Pf('G', 'b'), 1, Ot('9', '8'), 1, 0},
    {Pf('G', 'b'), 4, Ot('9', '8'), 1, 3},
    {Pf('G', 'b'), 5, 0, 0, 0},
    {Pf('G', 'b'), 0, 0, 0, 0},
    {Pf('G', 'd'), -7, Ot('8', '0'), 1, 0},
    {Pf('G', 's'), 1, Ot('9', '1'), 1, 0},
    {Pf('G', 's'), 2, 0, 0, 0},
    {Pf('M', 'M'), 0, Ot('2', '5'), 2, 0},
    {Pf('N', 'D'), 0, Ot('0', '4'), 1, 0},
    {Pf('N', 'd'), 0, Ot('6', '6'), 1, 0},
    {Pf('P', 'F'), 1, Ot('7', '7'), 4, 0},
    {Pf('P', 'F'), 2, 0, 0, 0},
    {Pf('S', 'C'), 0, Ot('5', '2'), 2, 0},
    {Pf('S', 'N'), 128, Ot('4', '0'), 1, 127},
    {Pf('S', 'N'), 129, 0, 0, 0},
    {Pf('S', 'N'), -1, 0, 0, 0},
    {Pf('S', 'P'), 0, Ot('9', '4'), 3, 0},
    {Pf('S', 'l'), 15, Ot('2', '6'), 1, 14},
    {Pf('S', 'l'), 16, 0, 0, 0},
    {Pf('T', 'C'), 0, Ot('8', '6'), 5, 0},
    {Pf('T', 'I'), 0, Ot('8', '4'), 4, 0},
    {Pf('T', 'X'), 0, Ot('7', '8'), 8, 0},
    {Pf('T', 'p'), 0, Ot('8', '5'), 4, 0},
    {Pf('T', 's'), 9, Ot('9', '0'), 1, 8},
    {Pf('T', 's'), 10, 0, 0, 0},
    {Pf('Z', 'Z'), 0, 0, 0, 0},
};

TEST_F(RecordServicesTest, ArraysAreRunsOfOtRecords) {
  for (const ArrayCase& c : kArrayCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag << " n " << std::dec << c.n);
    // The outputs start from values no row expects, so an output left unwritten shows.
    EXTAG otTag = 1;
    std::int16_t records = -1, firstInci = -1;
    mapPrefTag(c.tag, c.n, &otTag, &records, &firstInci);
    EXPECT_EQ(c.otTag, otTag);
    EXPECT_EQ(c.records, records);
    EXPECT_EQ(c.firstInci, firstInci);
    if (c.otTag == 0) continue;

    // The run's bytes are put as records at consecutive incis, 12 bytes each.
    std::vector<std::uint8_t> run(std::size_t(c.records) * 12);
    for (std::size_t i = 0; i < run.size(); ++i) run[i] = std::uint8_t(i * 3 + c.n);
    for (std::int16_t r = 0; r < c.records; ++r) {
      Words words;
      std::memcpy(words.data(), &run[std::size_t(r) * 12], 12);
      PutOt(c.otTag, -2, std::int16_t(c.firstInci + r), words);
    }
    Key key(c.n);
    std::int32_t size = 0;
    // A null buffer asks only for the size: 12 bytes per record of the run.
    ASSERT_EQ(1, HK_LoadEData(c.tag, key.bytes, nullptr, &size, kVersion));
    EXPECT_EQ(12 * c.records, size);
    // One spare byte of 0xCC must survive, proving the load stops at the run's end.
    std::vector<std::uint8_t> loaded(run.size() + 1, 0xCC);
    size = std::int32_t(loaded.size());
    ASSERT_EQ(1, HK_LoadEData(c.tag, key.bytes, loaded.data(), &size, kVersion));
    EXPECT_EQ(12 * c.records, size);
    EXPECT_EQ(0xCC, loaded.back());
    loaded.pop_back();
    EXPECT_EQ(run, loaded);

    // Every byte is inverted and saved, then each record is compared with its slice of the run.
    for (std::uint8_t& byte : run) byte = std::uint8_t(~byte);
    ASSERT_EQ(1, HK_SaveEData(c.tag, key.bytes, run.data(), std::int32_t(run.size()), kVersion));
    for (std::int16_t r = 0; r < c.records; ++r) {
      Words words;
      std::memcpy(words.data(), &run[std::size_t(r) * 12], 12);
      EXPECT_EQ(words, StoredOt(c.otTag, -2, std::int16_t(c.firstInci + r)));
    }
  }
}

TEST_F(RecordServicesTest, ArrayNeedsRoomForTheWholeRun) {
  // Eight records make pfTX a 96-byte run, so 95 bytes are refused for both load and save before
  // any host load.
  for (std::int16_t inci = 0; inci < 8; ++inci) PutOt(Ot('7', '8'), -2, inci, {inci, 0, 0, 0, 0, 0});
  std::uint8_t texts[96];
  std::int32_t size = 95;
  EXPECT_EQ(0, HK_LoadEData(Pf('T', 'X'), Key(0).bytes, texts, &size, kVersion));
  EXPECT_EQ(0, HK_SaveEData(Pf('T', 'X'), Key(0).bytes, texts, 95, kVersion));
  EXPECT_EQ(0u, host.CallCount("HK_LoadEData"));
  size = 96;
  EXPECT_EQ(1, HK_LoadEData(Pf('T', 'X'), Key(0).bytes, texts, &size, kVersion));
  // The accepted load costs one host load per record, 8 in all.
  EXPECT_EQ(8u, host.CallCount("HK_LoadEData"));
  for (std::int16_t inci = 0; inci < 8; ++inci) EXPECT_EQ(inci, Word16(texts, 12 * inci));
}

TEST_F(RecordServicesTest, UnmappedArrayGoesToTheHostAsItIs) {
  // An unmapped array passes through as it stands: the host's 3-byte record is answered with size
  // 3 in a single load.
  host.settings.version = 0x07000000;  // a host that keeps "pf" records
  Store().Save(Pf('G', 'b'), simhost::ItemKey(5), simhost::RecordBytes{9, 8, 7});
  std::uint8_t bytes[12] = {};
  std::int32_t size = sizeof bytes;
  EXPECT_EQ(1, HK_LoadEData(Pf('G', 'b'), Key(5).bytes, bytes, &size, kVersion));
  EXPECT_EQ(3, size);
  EXPECT_EQ(9, bytes[0]);
  EXPECT_EQ(1u, host.CallCount("HK_LoadEData"));
}

// ---- Failures are reported
// ----------------------------------------------------

TEST_F(RecordServicesTest, MissingOrFailingOtRecordsFailTheTranslation) {
  // A run with one record missing.
  PutOt(Ot('2', '5'), -2, 0, {1, 1, 1, 1, 1, 1});
  std::uint8_t pair[24];
  std::memset(pair, 0x77, sizeof pair);
  std::int32_t size = sizeof pair;
  // The load answers 0, but the record at inci 0 is still copied, and the missing inci 1 leaves
  // zeros at offset 12.
  EXPECT_EQ(0, HK_LoadEData(Pf('M', 'M'), Key(0).bytes, pair, &size, kVersion));
  EXPECT_EQ(0, Word16(pair, 12)) << "the missing record reads as zeros";

  // A structure whose second "ot" save fails.
  host.FailCall("HK_SaveEData", 2);
  std::uint8_t playback[14] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0};
  EXPECT_EQ(0, HK_SaveEData(Pf('P', 'L'), Key(0).bytes, playback, 14, kVersion));
  EXPECT_EQ(4u, host.CallCount("HK_SaveEData")) << "the other records are still written";

  // A run whose third save fails.
  host.ClearFailures();
  // The call count runs on past ClearFailures: 4 saves before, so the seventh call is the third of
  // this run.
  host.FailCall("HK_SaveEData", 7);
  std::uint8_t spacing[36] = {};
  EXPECT_EQ(0, HK_SaveEData(Pf('S', 'P'), Key(0).bytes, spacing, 36, kVersion));
}

TEST_F(RecordServicesTest, WithoutTheHostsServicesOnlyTheSizeIsAnswered) {
  for (const char* service :
       {"HK_LoadEData", "HK_SaveEData", "HK_CreateEData", "HK_DeleteEData", "HK_NextEData", "HK_PreviousEData"})
    host.Withhold(service);
  std::uint8_t buffer[128] = {};
  std::int32_t size = 0;
  // The sizes (40 and 60 bytes) come from the field maps alone, so they are answered even without
  // host services.
  EXPECT_EQ(1, HK_LoadEData(Pf('R', 'P'), Key(0).bytes, nullptr, &size, kVersion));
  EXPECT_EQ(40, size);
  size = 0;
  EXPECT_EQ(1, HK_LoadEData(Pf('T', 'C'), Key(0).bytes, nullptr, &size, kVersion));
  EXPECT_EQ(60, size);
  size = sizeof buffer;
  EXPECT_EQ(0, HK_LoadEData(Pf('R', 'P'), Key(0).bytes, buffer, &size, kVersion));
  EXPECT_EQ(0, HK_LoadEData(Pf('T', 'C'), Key(0).bytes, buffer, &size, kVersion));
  EXPECT_EQ(0, HK_LoadEData(MakeTag('S', 'O', 'M', 'S'), Key(1).bytes, buffer, &size, kVersion));
  EXPECT_EQ(0, HK_LoadEData(MakeTag('S', 'O', 'S', 'D'), Key(1).bytes, buffer, &size, kVersion));
  EXPECT_EQ(0, HK_SaveEData(Pf('R', 'P'), Key(0).bytes, buffer, 40, kVersion));
  EXPECT_EQ(0, HK_SaveEData(Pf('T', 'C'), Key(0).bytes, buffer, 60, kVersion));
  EXPECT_EQ(0, HK_SaveEData(MakeTag('S', 'O', 'M', 'S'), Key(1).bytes, buffer, 26, kVersion));
  EXPECT_EQ(0, HK_CreateEData(MakeTag('S', 'O', 'M', 'S'), Key(1).bytes, buffer, 26, kVersion));
  EXPECT_EQ(0, HK_DeleteEData(MakeTag('S', 'O', 'M', 'S'), Key(1).bytes, kVersion));
  EXPECT_EQ(0, HK_NextEData(MakeTag('S', 'O', 'M', 'S'), Key(1).bytes, buffer, 26, kVersion));
  EXPECT_EQ(0, HK_PreviousEData(MakeTag('S', 'O', 'M', 'S'), Key(1).bytes, buffer, 26, kVersion));
  // Every other request answers 0 and none reaches the host.
  EXPECT_TRUE(host.CallLog().empty());
}

// ---- Records with special loads
// -------------------------------------------------

// A host load that fails after writing one byte into the buffer, or not.
bool gWriteOnFailure = false;
std::int32_t TONARO_CALL FailingLoad(EXTAG, void*, void* buffer, std::int32_t*, std::uint32_t) {
  // Writes 1 at byte 5 only when asked, yet answers 0 either way.
  if (gWriteOnFailure && buffer != nullptr) static_cast<std::uint8_t*>(buffer)[5] = 1;
  return 0;
}

// The room the caller gives is cleared before the host load, and a failed load still counts as
// loaded when the host wrote into that room.
TEST_F(RecordServicesTest, DefinitionLoadsClearTheBufferAndCountWrittenBytesAsLoaded) {
  host.StandIn("HK_LoadEData", reinterpret_cast<platform::ProcAddress>(&FailingLoad));
  for (EXTAG tag : {MakeTag('O', 4, 'I', 'X'), MakeTag('O', 9, 'f', 'I')}) {
    for (bool writes : {false, true}) {
      gWriteOnFailure = writes;
      std::uint8_t buffer[120];
      std::memset(buffer, 0x33, sizeof buffer);
      std::int32_t size = 40;  // less than either record: only the room is cleared
      EXPECT_EQ(writes ? 1 : 0, HK_LoadEData(tag, Key(1).bytes, buffer, &size, kVersion));
      EXPECT_EQ(0, buffer[0]);
      EXPECT_EQ(0, buffer[39]);
      EXPECT_EQ(0x33, buffer[40]);
    }
  }
}

TEST_F(RecordServicesTest, DefinitionFoundIsLoadedTwice) {
  simhost::RecordBytes definition(48, 0);
  definition[0] = '.';
  Store().Save(MakeTag('O', 4, 'I', 'X'), simhost::ItemKey(3), definition);
  std::uint8_t buffer[48];
  std::memset(buffer, 0x44, sizeof buffer);
  std::int32_t size = 48;
  // A definition that is found takes two host loads; the bytes after the '.' read as zeros.
  EXPECT_EQ(1, HK_LoadEData(MakeTag('O', 4, 'I', 'X'), Key(3).bytes, buffer, &size, kVersion));
  EXPECT_EQ('.', buffer[0]);
  EXPECT_EQ(0, buffer[47]);
  EXPECT_EQ(2u, host.CallCount("HK_LoadEData"));
  // Key 4 has no record, so the load answers 0.
  EXPECT_EQ(0, HK_LoadEData(MakeTag('O', 4, 'I', 'X'), Key(4).bytes, buffer, &size, kVersion));
}

TEST_F(RecordServicesTest, StaffStyleWithOnlyItsMarkLoadsAsZeros) {
  const EXTAG style = MakeTag('S', 'O', 'S', 'D');
  std::uint8_t buffer[80];
  std::memset(buffer, 0x66, sizeof buffer);
  std::int32_t size = 80;
  // Neither record exists for staff 2, key 9, so the load answers 0.
  EXPECT_EQ(0, HK_LoadEData(style, Key(2, 9).bytes, buffer, &size, kVersion)) << "neither record";

  PutOt(Ot('S', 'D'), 2, 0, {1, 2, 3, 4, 5, 6});
  // With only the otSD record of item 2 present, the style loads as 66 zero bytes, and byte 66
  // keeps its 0x66 fill.
  EXPECT_EQ(1, HK_LoadEData(style, Key(2, 9).bytes, buffer, &size, kVersion));
  EXPECT_EQ(66, size);
  for (int i = 0; i < 66; ++i) ASSERT_EQ(0, buffer[i]);
  EXPECT_EQ(0x66, buffer[66]);
  size = 0;
  EXPECT_EQ(1, HK_LoadEData(style, Key(2, 9).bytes, nullptr, &size, kVersion));
  EXPECT_EQ(66, size);

  simhost::RecordBytes stored(66, 0x21);
  Store().Save(style, simhost::ItemKey(2, 9), stored);
  size = 80;
  // Once the style record itself exists, its stored bytes are answered instead of zeros.
  EXPECT_EQ(1, HK_LoadEData(style, Key(2, 9).bytes, buffer, &size, kVersion));
  EXPECT_EQ(0x21, buffer[0]);
  EXPECT_EQ(66, size);
}

}  // namespace
