// How the host's present storage holds the preference records of older
// layouts: a preference structure ("pf" tag) is a set of fields, each kept in
// one word (or two adjacent words) of a twelve-byte "ot" record; a preference
// array is a run of whole "ot" records. The record services translate through
// these maps (hkrecordservices.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tonaropdk/hostabi.h"

// How a field's value sits in the words of its "ot" record.
enum MAP_ARRAY_CONVERSION : std::int32_t {
  kMapNone = 0,          // the word as it is
  kMapHighFirst = 1,     // a 4-byte field, its high half in the first word
  kMapLowFirst = 2,      // a 4-byte field, its low half in the first word
  kMapInvertedBool = 3,  // a 2-byte boolean stored inverted
  kMapLowByte = 4,       // a 2-byte field of which only the low byte is stored
};

#pragma pack(push, 1)
// One field of a preference structure and where its "ot" record keeps it.
struct PREFERENCE_LOCATION_MAPRECORD {
  std::int16_t workMark;  // 1 once handled in the current call
  char tagChar3;          // the "ot" tag's third and fourth characters
  char tagChar4;
  std::int16_t item;  // item number of the "ot" record; 0 stands for -2
  std::int16_t inci;
  std::int16_t offset;      // byte offset of the field in the structure
  std::int16_t word;        // word (0 to 5) of the "ot" record; a 4-byte field takes two
  std::int16_t size;        // 2 or 4
  std::int32_t conversion;  // a MAP_ARRAY_CONVERSION
};
#pragma pack(pop)
static_assert(sizeof(PREFERENCE_LOCATION_MAPRECORD) == 18, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, tagChar3) == 2, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, item) == 4, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, inci) == 6, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, offset) == 8, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, word) == 10, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, size) == 12, "map record layout");
static_assert(offsetof(PREFERENCE_LOCATION_MAPRECORD, conversion) == 14, "map record layout");

// Bytes of every "ot" record the maps read or write.
constexpr std::int32_t kOtRecordSize = 12;
// Item number of the "ot" records of preference arrays, and of map records
// giving 0.
constexpr std::int16_t kOtPreferenceItem = -2;

// Answers whether `tag` with the key's first number `n` names a preference
// structure, and then its map array and field count; false, outputs untouched,
// otherwise.
bool mapPrefStruct(EXTAG tag, std::int16_t n, PREFERENCE_LOCATION_MAPRECORD** mapArray, std::int32_t* fieldCount);

// Answers the run of "ot" records that stores the preference array `tag` with
// the key's first number `n`: its "ot" tag (0 when not mapped), record count
// and first inci (both 0 when not mapped).
void mapPrefTag(EXTAG tag, std::int16_t n, EXTAG* otTag, std::int16_t* recordCount, std::int16_t* firstInci);

// Answers the size in bytes of a structure: the sum of its fields' sizes.
std::int32_t PrefStructSize(const PREFERENCE_LOCATION_MAPRECORD* mapArray, std::int32_t fieldCount);

// Answers the "ot" tag of a map record.
EXTAG PrefMapOtTag(const PREFERENCE_LOCATION_MAPRECORD& field);

// Joins two words into 32 bits: conversion 1 takes `first` as the high half,
// 2 as the low half; any other conversion answers 0.
std::int32_t makePrefsFourbyte(std::int16_t first, std::int16_t second, std::int32_t conversion);

// Splits 32 bits into two words as makePrefsFourbyte joins them; any other
// conversion changes neither word.
void makePrefsTwobytes(std::int32_t value, std::int16_t* first, std::int16_t* second, std::int32_t conversion);
