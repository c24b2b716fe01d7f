// The six record services. Five of them first reconcile the version with the
// record's size; loads and saves of preference records ("pf" tags) are
// translated to and from the twelve-byte "ot" records in which the host keeps
// them (prefmaps.h), and a few record kinds get special handling on load.
#include "tonaropdk/hkrecordservices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tonaropdk/hkservices.h"
#include "tonaropdk/prefmaps.h"

using namespace tonaropdk::binding;

namespace {

// ---- Version reconciliation -------------------------------------------------

enum class VersionRule {
  kRaise,  // raised to the version when below it
  kSet,    // set to the version
  kLower,  // lowered to the version when above it
};

// One row per record layout the host tells by size. `otherTag` is a second
// tag the row applies to (0: none); `misuse` names the record whose raising
// warns the plug-in developer (null: no warning).
struct VersionRow {
  EXTAG tag;
  EXTAG otherTag;
  std::int32_t size;
  VersionRule rule;
  std::uint32_t version;
  const char* misuse;
};

constexpr EXTAG kMeasureTag = MakeTag('S', 'O', 'M', 'S');
constexpr EXTAG kStaffTag = MakeTag('S', 'O', 'I', 'S');
constexpr EXTAG kStaffSystemTag = MakeTag('S', 'O', 'S', 'S');
constexpr EXTAG kStaffSystemOtherTag = MakeTag('O', 2, 'S', 'S');
constexpr EXTAG kFrameHoldTag = MakeTag('S', 'D', 'G', 'F');
constexpr EXTAG kTextBlockTag = MakeTag('S', 'O', 'T', 'X');
constexpr EXTAG kShapeExpressionTag = MakeTag('o', 't', 'D', 'O');

const VersionRow kVersionRows[] = {
    {kMeasureTag, 0, 26, VersionRule::kRaise, 0x0A000000, nullptr},
    {kMeasureTag, 0, 24, VersionRule::kSet, 0x09000000, nullptr},
    {kStaffTag, 0, 66, VersionRule::kSet, 0x05000000, nullptr},
    {kStaffTag, 0, 102, VersionRule::kSet, 0x08000000, nullptr},
    {kStaffSystemTag, kStaffSystemOtherTag, 28, VersionRule::kRaise, 0x0A000000, nullptr},
    {kStaffSystemTag, kStaffSystemOtherTag, 24, VersionRule::kRaise, 0x06000000, nullptr},
    {kStaffSystemTag, kStaffSystemOtherTag, 22, VersionRule::kSet, 0x05000000, nullptr},
    {kFrameHoldTag, 0, 12, VersionRule::kLower, 0x08000000, nullptr},
    {kFrameHoldTag, 0, 10, VersionRule::kRaise, 0x09000000, "EDTGfhold2004"},
    {kTextBlockTag, 0, 48, VersionRule::kLower, 0x08000000, nullptr},
    {kTextBlockTag, 0, 26, VersionRule::kRaise, 0x09000000, "EDTTextBlock2004"},
    {kShapeExpressionTag, 0, 12, VersionRule::kLower, 0x08000000, nullptr},
    {kShapeExpressionTag, 0, 34, VersionRule::kRaise, 0x09000000, "EDTShapeExpression2004"},
};

void WarnDeveloper(const char* record) {
  char text[128];
  std::snprintf(text, sizeof text, "Warning to plug-in developer: %s used with wrong version parameter", record);
  HK_AlertMessage(0, 0, 0, text, kTonaroFrameworkVersion);
}

// ---- Helpers of the mapped loads and saves ----------------------------------

// Callers up to this version speak of preferences in their own old layouts,
// which the host stores as they come.
constexpr std::uint32_t kLastUnmappedCallerVersion = 0x07FFFFFF;

// Records whose load first clears the caller's buffer: articulation
// definitions and another definition record. A host that fails the load but
// writes into the buffer has still delivered the record.
struct ClearedLoadRow {
  EXTAG tag;
  std::int32_t clearedBytes;
};
const ClearedLoadRow kClearedLoads[] = {
    {MakeTag('O', 4, 'I', 'X'), 48},
    {MakeTag('O', 9, 'f', 'I'), 108},
};

// Staff-style records: when the host has none, an "otSD" record of the same
// first key number stands for one of zeros.
constexpr EXTAG kStaffStyleTag = MakeTag('S', 'O', 'S', 'D');
constexpr EXTAG kStaffStyleMarkTag = MakeTag('o', 't', 'S', 'D');
constexpr std::int32_t kStaffStyleSize = 66;

// The key's first number, as the maps read it.
std::int16_t FirstKeyNumber(const void* key) {
  std::int16_t n = 0;
  if (key != nullptr) std::memcpy(&n, key, sizeof n);
  return n;
}

// An "ot" record's key: item number and inci, the other bytes 0.
struct OtKey {
  std::uint8_t bytes[8] = {};
  OtKey(std::int16_t item, std::int16_t inci) {
    std::memcpy(bytes, &item, 2);
    std::memcpy(bytes + 2, &inci, 2);
  }
};

OtKey OtKeyOf(const PREFERENCE_LOCATION_MAPRECORD& field) {
  return OtKey(field.item == 0 ? kOtPreferenceItem : field.item, field.inci);
}

bool SameOtRecord(const PREFERENCE_LOCATION_MAPRECORD& a, const PREFERENCE_LOCATION_MAPRECORD& b) {
  return a.tagChar3 == b.tagChar3 && a.tagChar4 == b.tagChar4 && a.item == b.item && a.inci == b.inci;
}

// A twelve-byte "ot" record as six words; zeroed, so that a failed load leaves
// zeros.
struct OtRecord {
  std::int16_t words[6] = {};
};
static_assert(sizeof(OtRecord) == kOtRecordSize, "an ot record is twelve bytes");

bool LoadOt(EXTAG tag, OtKey key, void* record) {
  std::int32_t size = kOtRecordSize;
  return HK_LoadEData(tag, key.bytes, record, &size, kTonaroFrameworkVersion) != 0;
}

bool SaveOt(EXTAG tag, OtKey key, void* record) {
  return HK_SaveEData(tag, key.bytes, record, kOtRecordSize, kTonaroFrameworkVersion) != 0;
}

void ClearWorkMarks(PREFERENCE_LOCATION_MAPRECORD* map, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) map[i].workMark = 0;
}

// Writes a field's value, taken from its words, into the structure.
void FillField(std::uint8_t* structure, const PREFERENCE_LOCATION_MAPRECORD& field, const OtRecord& record) {
  if (field.size == 4) {
    const std::int32_t value =
        makePrefsFourbyte(record.words[field.word], record.words[field.word + 1], field.conversion);
    std::memcpy(structure + field.offset, &value, 4);
    return;
  }
  std::int16_t value = record.words[field.word];
  if (field.conversion == kMapInvertedBool) value = value == 0 ? 1 : 0;
  if (field.conversion == kMapLowByte) value = std::int16_t(std::uint8_t(value & 0xFF));
  std::memcpy(structure + field.offset, &value, 2);
}

// Puts a field's stored form into its words; answers whether a word changed.
bool StoreField(const std::uint8_t* structure, const PREFERENCE_LOCATION_MAPRECORD& field, OtRecord& record) {
  std::int16_t& first = record.words[field.word];
  if (field.size == 4) {
    std::int32_t value;
    std::memcpy(&value, structure + field.offset, 4);
    std::int16_t& second = record.words[field.word + 1];
    if (value == makePrefsFourbyte(first, second, field.conversion)) return false;
    makePrefsTwobytes(value, &first, &second, field.conversion);
    return true;
  }
  std::int16_t value;
  std::memcpy(&value, structure + field.offset, 2);
  if (field.conversion == kMapInvertedBool) value = value == 0 ? 1 : 0;
  if (field.conversion == kMapLowByte) value = std::int16_t(std::int8_t(value & 0xFF));
  if (value == first) return false;
  first = value;
  return true;
}

// Assembles a preference structure, one "ot" load per record; answers whether
// every record loaded.
bool LoadPrefStruct(PREFERENCE_LOCATION_MAPRECORD* map, std::int32_t count, std::uint8_t* structure) {
  bool allLoaded = true;
  ClearWorkMarks(map, count);
  for (std::int32_t i = 0; i < count; ++i) {
    if (map[i].workMark != 0) continue;
    OtRecord record;
    allLoaded = LoadOt(PrefMapOtTag(map[i]), OtKeyOf(map[i]), &record) && allLoaded;
    for (std::int32_t j = i; j < count; ++j) {
      if (map[j].workMark != 0 || !SameOtRecord(map[i], map[j])) continue;
      FillField(structure, map[j], record);
      map[j].workMark = 1;
    }
  }
  return allLoaded;
}

// Scatters a structure of `size` bytes into its "ot" records, saving the ones
// that change or could not be loaded; fields beyond `size` are left as the
// host has them. Answers whether every save succeeded.
bool SavePrefStruct(PREFERENCE_LOCATION_MAPRECORD* map, std::int32_t count, const std::uint8_t* structure,
                    std::int32_t size) {
  bool allSaved = true;
  ClearWorkMarks(map, count);
  for (std::int32_t i = 0; i < count; ++i) {
    if (map[i].workMark != 0) continue;
    OtRecord record;
    // A record the host could not give is written whole.
    bool changed = !LoadOt(PrefMapOtTag(map[i]), OtKeyOf(map[i]), &record);
    for (std::int32_t j = i; j < count; ++j) {
      if (map[j].workMark != 0 || !SameOtRecord(map[i], map[j])) continue;
      if (map[j].offset + map[j].size <= size) changed = StoreField(structure, map[j], record) || changed;
      map[j].workMark = 1;
    }
    if (changed) allSaved = SaveOt(PrefMapOtTag(map[i]), OtKeyOf(map[i]), &record) && allSaved;
  }
  return allSaved;
}

// A preference array: the run of "ot" records that stores it.
struct PrefRun {
  EXTAG otTag = 0;
  std::int16_t count = 0;
  std::int16_t firstInci = 0;

  std::int32_t Bytes() const { return std::int32_t(count) * kOtRecordSize; }
  OtKey KeyOf(std::int16_t index) const { return OtKey(kOtPreferenceItem, std::int16_t(firstInci + index)); }
};

PrefRun FindPrefRun(EXTAG tag, std::int16_t n) {
  PrefRun run;
  mapPrefTag(tag, n, &run.otTag, &run.count, &run.firstInci);
  return run;
}

}  // namespace

void HandleZorvanVersion(EXTAG& tag, std::int32_t size, std::uint32_t& version) {
  if (size == 0) return;
  for (const VersionRow& row : kVersionRows) {
    if ((tag != row.tag && (row.otherTag == 0 || tag != row.otherTag)) || size != row.size) continue;
    switch (row.rule) {
      case VersionRule::kRaise:
        if (version >= row.version) return;
        if (row.misuse != nullptr) WarnDeveloper(row.misuse);
        version = row.version;
        return;
      case VersionRule::kSet: version = row.version; return;
      case VersionRule::kLower:
        if (version > row.version) version = row.version;
        return;
    }
  }
}

Short::Type HK_LoadEData(EXTAG tag, void* key, void* buffer, std::int32_t* size, std::uint32_t version) {
  static ServiceSlot service;
  auto host = [&] { return Call<Short>(service, "HK_LoadEData", 0, tag, key, buffer, size, version); };
  if (size == nullptr) return host();
  HandleZorvanVersion(tag, *size, version);

  for (const ClearedLoadRow& row : kClearedLoads) {
    if (tag != row.tag || buffer == nullptr) continue;
    // Never more than the room the caller gave.
    const std::int32_t cleared = std::clamp(*size, std::int32_t(0), row.clearedBytes);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::memset(bytes, 0, std::size_t(cleared));
    if (host() != 0) return host();
    return std::any_of(bytes, bytes + cleared, [](std::uint8_t b) { return b != 0; }) ? 1 : 0;
  }

  if (tag == kStaffStyleTag) {
    if (host() != 0) return host();
    OtRecord mark;
    if (!LoadOt(kStaffStyleMarkTag, OtKey(FirstKeyNumber(key), 0), &mark)) return 0;
    if (buffer == nullptr) {
      *size = kStaffStyleSize;
      return 1;
    }
    const std::int32_t zeroed = std::clamp(*size, std::int32_t(0), kStaffStyleSize);
    std::memset(buffer, 0, std::size_t(zeroed));
    *size = zeroed;
    return 1;
  }

  const std::int16_t n = FirstKeyNumber(key);
  PREFERENCE_LOCATION_MAPRECORD* map = nullptr;
  std::int32_t count = 0;
  if (mapPrefStruct(tag, n, &map, &count)) {
    const std::int32_t room = *size;
    const std::int32_t structureSize = PrefStructSize(map, count);
    *size = structureSize;
    if (buffer == nullptr) return 1;
    if (room < structureSize) return 0;
    return LoadPrefStruct(map, count, static_cast<std::uint8_t*>(buffer)) ? 1 : 0;
  }

  const PrefRun run = FindPrefRun(tag, n);
  if (run.otTag != 0) {
    if (buffer == nullptr) {
      *size = run.Bytes();
      return 1;
    }
    if (*size < run.Bytes()) return 0;
    auto* slices = static_cast<std::uint8_t*>(buffer);
    bool allLoaded = true;
    for (std::int16_t i = 0; i < run.count; ++i) {
      OtRecord record;
      allLoaded = LoadOt(run.otTag, run.KeyOf(i), &record) && allLoaded;
      std::memcpy(slices + i * kOtRecordSize, &record, kOtRecordSize);
    }
    *size = run.Bytes();
    return allLoaded ? 1 : 0;
  }

  return host();
}

Short::Type HK_SaveEData(EXTAG tag, void* key, void* buffer, std::int32_t size, std::uint32_t version) {
  static ServiceSlot service;
  const std::uint32_t callerVersion = version;
  HandleZorvanVersion(tag, size, version);
  auto host = [&] { return Call<Short>(service, "HK_SaveEData", 0, tag, key, buffer, size, version); };
  if (callerVersion <= kLastUnmappedCallerVersion) return host();

  const std::int16_t n = FirstKeyNumber(key);
  PREFERENCE_LOCATION_MAPRECORD* map = nullptr;
  std::int32_t count = 0;
  if (mapPrefStruct(tag, n, &map, &count)) {
    // Every field takes at least two bytes.
    if (buffer == nullptr || size < 2 * count) return 0;
    return SavePrefStruct(map, count, static_cast<const std::uint8_t*>(buffer), size) ? 1 : 0;
  }

  const PrefRun run = FindPrefRun(tag, n);
  if (run.otTag != 0) {
    if (buffer == nullptr || size < run.Bytes()) return 0;
    auto* slices = static_cast<std::uint8_t*>(buffer);
    bool allSaved = true;
    for (std::int16_t i = 0; i < run.count; ++i)
      allSaved = SaveOt(run.otTag, run.KeyOf(i), slices + i * kOtRecordSize) && allSaved;
    return allSaved ? 1 : 0;
  }

  return host();
}

Short::Type HK_CreateEData(EXTAG tag, void* key, void* buffer, std::int32_t size, std::uint32_t version) {
  static ServiceSlot service;
  HandleZorvanVersion(tag, size, version);
  return Call<Short>(service, "HK_CreateEData", 0, tag, key, buffer, size, version);
}

Short::Type HK_DeleteEData(EXTAG tag, void* key, std::uint32_t version) {
  static ServiceSlot service;
  return Call<Short>(service, "HK_DeleteEData", 0, tag, key, version);
}

Short::Type HK_PreviousEData(EXTAG tag, void* key, void* buffer, std::int32_t size, std::uint32_t version) {
  static ServiceSlot service;
  HandleZorvanVersion(tag, size, version);
  return Call<Short>(service, "HK_PreviousEData", 0, tag, key, buffer, size, version);
}

Short::Type HK_NextEData(EXTAG tag, void* key, void* buffer, std::int32_t size, std::uint32_t version) {
  static ServiceSlot service;
  HandleZorvanVersion(tag, size, version);
  return Call<Short>(service, "HK_NextEData", 0, tag, key, buffer, size, version);
}
