/*
 * Holds the tables that say where each field of a preference structure, and each preference array,
 * lives among the host's twelve-byte "ot" records, and the lookups over them. mapPrefStruct picks
 * a structure's map array by its "pf" tag, and mapPrefTag picks the run of "ot" records behind a
 * preference array. PrefStructSize and PrefMapOtTag read a map array once chosen, and
 * makePrefsFourbyte and makePrefsTwobytes join and split the two words a 4-byte field takes. The
 * tables are file-local and reached only through these functions; map arrays are handed out as
 * writable pointers, so a caller can set each entry's work mark.
 */
#include "tonaropdk/prefmaps.h"

#include <iterator>

namespace {

// Builds a "pf" tag from its last two characters: Pf('P', 'F') is the tag "pfPF", which MakeTag
// packs as 0x70665046.
constexpr EXTAG Pf(char c, char d) { return MakeTag('p', 'f', std::uint8_t(c), std::uint8_t(d)); }
// Builds an "ot" tag the same way; a map record's tagChar3 and tagChar4 are these two characters,
// so an entry starting {0, '1', '4', ...} means "ot14".
constexpr EXTAG Ot(char c, char d) { return MakeTag('o', 't', std::uint8_t(c), std::uint8_t(d)); }

// clang-format off
// The nine map arrays. Columns: work mark, the "ot" tag's last two
// characters, item number (0 for -2), inci, offset in the structure, word of
// the "ot" record, field size, conversion. Fields are in ascending order of
// offset, except where noted.
PREFERENCE_LOCATION_MAPRECORD EDTPageFormatPrefsScore_MAP_ARRAY[] = {
    {0, '1', '4', 0, 0, 0, 0, 4, kMapHighFirst},
    {0, '1', '5', 0, 0, 4, 2, 4, kMapHighFirst},
    {0, '3', '9', 0, 0, 8, 2, 2, kMapNone},
    {0, '3', '9', 0, 0, 10, 3, 2, kMapNone},
    {0, '3', '9', 0, 0, 12, 4, 2, kMapNone},
    {0, '3', '9', 0, 0, 14, 5, 2, kMapNone},
    {0, '1', '4', 0, 0, 16, 2, 2, kMapNone},
    {0, '1', '4', 0, 0, 18, 3, 2, kMapNone},
    {0, '1', '5', 0, 0, 20, 0, 2, kMapNone},
    {0, '1', '5', 0, 0, 22, 1, 2, kMapNone},
    {0, '1', '6', 0, 0, 24, 0, 2, kMapNone},
    {0, '1', '6', 0, 0, 26, 1, 2, kMapNone},
    {0, '1', '6', 0, 0, 28, 2, 2, kMapNone},
    {0, '1', '6', 0, 0, 30, 3, 2, kMapNone},
    {0, '1', '7', 0, 0, 32, 0, 2, kMapNone},
    {0, '1', '7', 0, 0, 34, 1, 2, kMapNone},
    {0, '1', '7', 0, 0, 36, 2, 2, kMapNone},
    {0, '1', '8', 0, 0, 38, 0, 2, kMapNone},
    {0, '1', '8', 0, 0, 40, 1, 2, kMapNone},
    {0, '2', '0', 0, 0, 42, 0, 2, kMapNone},
    {0, '2', '1', 0, 0, 44, 0, 2, kMapNone},
    {0, '2', '2', 0, 0, 46, 0, 2, kMapNone},
};

// Fields record by record: inci 8 holds the fields at offsets 42 and 44, between
// inci 7's fourth and fifth.
PREFERENCE_LOCATION_MAPRECORD EDTExtractPrefs_MAP_ARRAY[] = {
    {0, '7', '7', 0, 4, 0, 1, 2, kMapNone},
    {0, '7', '7', 0, 4, 2, 2, 2, kMapNone},
    {0, '7', '7', 0, 4, 4, 3, 2, kMapNone},
    {0, '7', '7', 0, 4, 6, 4, 2, kMapNone},
    {0, '7', '7', 0, 4, 8, 5, 2, kMapNone},
    {0, '7', '7', 0, 5, 10, 0, 2, kMapNone},
    {0, '7', '7', 0, 5, 12, 1, 2, kMapNone},
    {0, '7', '7', 0, 5, 14, 2, 2, kMapNone},
    {0, '7', '7', 0, 5, 16, 3, 2, kMapNone},
    {0, '7', '7', 0, 5, 18, 4, 2, kMapNone},
    {0, '7', '7', 0, 5, 20, 5, 2, kMapNone},
    {0, '7', '7', 0, 6, 22, 0, 2, kMapNone},
    {0, '7', '7', 0, 6, 24, 1, 2, kMapNone},
    {0, '7', '7', 0, 6, 26, 2, 2, kMapNone},
    {0, '7', '7', 0, 6, 28, 3, 2, kMapNone},
    {0, '7', '7', 0, 6, 30, 4, 2, kMapNone},
    {0, '7', '7', 0, 6, 32, 5, 2, kMapNone},
    {0, '7', '7', 0, 7, 34, 0, 2, kMapNone},
    {0, '7', '7', 0, 7, 36, 1, 2, kMapNone},
    {0, '7', '7', 0, 7, 38, 2, 2, kMapNone},
    {0, '7', '7', 0, 7, 40, 3, 2, kMapNone},
    {0, '7', '7', 0, 7, 46, 4, 2, kMapNone},
    {0, '7', '7', 0, 7, 48, 5, 2, kMapNone},
    {0, '7', '7', 0, 8, 42, 0, 2, kMapNone},
    {0, '7', '7', 0, 8, 44, 1, 2, kMapNone},
};

// Seven 2-byte fields taken as they are from words 0 and 1 of "ot41" to "ot43" and word 0 of
// "ot44", making a 14-byte structure.
PREFERENCE_LOCATION_MAPRECORD EDTPlaybackPrefs_MAP_ARRAY[] = {
    {0, '4', '1', 0, 0, 0, 0, 2, kMapNone},
    {0, '4', '1', 0, 0, 2, 1, 2, kMapNone},
    {0, '4', '2', 0, 0, 4, 0, 2, kMapNone},
    {0, '4', '2', 0, 0, 6, 1, 2, kMapNone},
    {0, '4', '3', 0, 0, 8, 0, 2, kMapNone},
    {0, '4', '3', 0, 0, 10, 1, 2, kMapNone},
    {0, '4', '4', 0, 0, 12, 0, 2, kMapNone},
};

// The two "otFI" fields are the only entries in the maps with an item number other than 0: item
// 11, inci 0, words 0 and 1. Five 4-byte fields each take two words with the high half first
// (offset 12 takes words 0 and 1 of "ot46"); with 38 2-byte fields that makes 96 bytes.
PREFERENCE_LOCATION_MAPRECORD EDTSmartShapePrefs_MAP_ARRAY[] = {
    {0, '4', '5', 0, 0, 0, 0, 2, kMapNone},
    {0, '4', '5', 0, 0, 2, 1, 2, kMapNone},
    {0, '4', '5', 0, 0, 4, 2, 2, kMapNone},
    {0, '4', '5', 0, 0, 6, 3, 2, kMapNone},
    {0, 'F', 'I', 11, 0, 8, 0, 2, kMapNone},
    {0, 'F', 'I', 11, 0, 10, 1, 2, kMapNone},
    {0, '4', '6', 0, 0, 12, 0, 4, kMapHighFirst},
    {0, '4', '6', 0, 0, 16, 2, 4, kMapHighFirst},
    {0, '4', '6', 0, 0, 20, 4, 2, kMapNone},
    {0, '4', '6', 0, 0, 22, 5, 2, kMapNone},
    {0, '4', '7', 0, 0, 24, 0, 4, kMapHighFirst},
    {0, '4', '7', 0, 0, 28, 2, 2, kMapNone},
    {0, '4', '7', 0, 0, 30, 3, 2, kMapNone},
    {0, '4', '7', 0, 0, 32, 4, 2, kMapNone},
    {0, '4', '7', 0, 0, 34, 5, 2, kMapNone},
    {0, '4', '8', 0, 0, 36, 0, 2, kMapNone},
    {0, '4', '8', 0, 0, 38, 1, 2, kMapNone},
    {0, '4', '8', 0, 0, 40, 2, 2, kMapNone},
    {0, '4', '8', 0, 0, 42, 3, 2, kMapNone},
    {0, '4', '8', 0, 0, 44, 4, 2, kMapNone},
    {0, '4', '8', 0, 0, 46, 5, 2, kMapNone},
    {0, '4', '9', 0, 0, 48, 0, 4, kMapHighFirst},
    {0, '4', '9', 0, 0, 52, 2, 4, kMapHighFirst},
    {0, '4', '9', 0, 0, 56, 4, 2, kMapNone},
    {0, '4', '9', 0, 0, 58, 5, 2, kMapNone},
    {0, '5', '0', 0, 0, 60, 0, 2, kMapNone},
    {0, '5', '0', 0, 0, 62, 1, 2, kMapNone},
    {0, '5', '0', 0, 0, 64, 2, 2, kMapNone},
    {0, '5', '0', 0, 0, 66, 3, 2, kMapNone},
    {0, '5', '1', 0, 0, 68, 0, 2, kMapNone},
    {0, '5', '1', 0, 0, 70, 1, 2, kMapNone},
    {0, '5', '1', 0, 0, 72, 2, 2, kMapNone},
    {0, '5', '1', 0, 0, 74, 3, 2, kMapNone},
    {0, '5', '3', 0, 0, 76, 0, 2, kMapNone},
    {0, '5', '3', 0, 0, 78, 1, 2, kMapNone},
    {0, '5', '4', 0, 0, 80, 0, 2, kMapNone},
    {0, '5', '4', 0, 0, 82, 1, 2, kMapNone},
    {0, '5', '5', 0, 0, 84, 0, 2, kMapNone},
    {0, '5', '5', 0, 0, 86, 1, 2, kMapNone},
    {0, '5', '5', 0, 0, 88, 2, 2, kMapNone},
    {0, '5', '6', 0, 0, 90, 0, 2, kMapNone},
    {0, '5', '6', 0, 0, 92, 1, 2, kMapNone},
    {0, '5', '6', 0, 0, 94, 2, 2, kMapNone},
};

// Only 4-byte fields, eleven of them, each spread over words w and w+1 with the high half in word
// w; offset 4, for example, reads words 2 and 3 of "ot57". The structure is 44 bytes.
PREFERENCE_LOCATION_MAPRECORD EDTPianoBracePrefs_MAP_ARRAY[] = {
    {0, '5', '7', 0, 0, 0, 0, 4, kMapHighFirst},
    {0, '5', '7', 0, 0, 4, 2, 4, kMapHighFirst},
    {0, '5', '7', 0, 0, 8, 4, 4, kMapHighFirst},
    {0, '5', '8', 0, 0, 12, 0, 4, kMapHighFirst},
    {0, '5', '8', 0, 0, 16, 2, 4, kMapHighFirst},
    {0, '5', '8', 0, 0, 20, 4, 4, kMapHighFirst},
    {0, '5', '9', 0, 0, 24, 0, 4, kMapHighFirst},
    {0, '5', '9', 0, 0, 28, 2, 4, kMapHighFirst},
    {0, '6', '0', 0, 0, 32, 0, 4, kMapHighFirst},
    {0, '6', '0', 0, 0, 36, 2, 4, kMapHighFirst},
    {0, '6', '1', 0, 0, 40, 0, 4, kMapHighFirst},
};

// Twenty 2-byte fields read straight from their words: all six words of "ot62" and "ot63", four of
// "ot64", three of "ot65" and word 0 of "ot67", making 40 bytes.
PREFERENCE_LOCATION_MAPRECORD EDTRepeatPrefs_MAP_ARRAY[] = {
    {0, '6', '2', 0, 0, 0, 0, 2, kMapNone},
    {0, '6', '2', 0, 0, 2, 1, 2, kMapNone},
    {0, '6', '2', 0, 0, 4, 2, 2, kMapNone},
    {0, '6', '2', 0, 0, 6, 3, 2, kMapNone},
    {0, '6', '2', 0, 0, 8, 4, 2, kMapNone},
    {0, '6', '2', 0, 0, 10, 5, 2, kMapNone},
    {0, '6', '3', 0, 0, 12, 0, 2, kMapNone},
    {0, '6', '3', 0, 0, 14, 1, 2, kMapNone},
    {0, '6', '3', 0, 0, 16, 2, 2, kMapNone},
    {0, '6', '3', 0, 0, 18, 3, 2, kMapNone},
    {0, '6', '3', 0, 0, 20, 4, 2, kMapNone},
    {0, '6', '3', 0, 0, 22, 5, 2, kMapNone},
    {0, '6', '4', 0, 0, 24, 0, 2, kMapNone},
    {0, '6', '4', 0, 0, 26, 1, 2, kMapNone},
    {0, '6', '4', 0, 0, 28, 2, 2, kMapNone},
    {0, '6', '4', 0, 0, 30, 3, 2, kMapNone},
    {0, '6', '5', 0, 0, 32, 0, 2, kMapNone},
    {0, '6', '5', 0, 0, 34, 1, 2, kMapNone},
    {0, '6', '5', 0, 0, 36, 2, 2, kMapNone},
    {0, '6', '7', 0, 0, 38, 0, 2, kMapNone},
};

// Several "ot" records feed this structure in two places: word 0 of "ot02" sits at offset 8 while
// its words 1 and 2 sit at 84 and 86, after every first word, so offsets ascend but a record's
// fields do not stay together. Offset 12 is the only inverted boolean in the maps, and offsets 52,
// 54 and 70 keep only a low byte. The fields are contiguous: 104 bytes.
PREFERENCE_LOCATION_MAPRECORD EDTMiscDocPrefs_MAP_ARRAY[] = {
    {0, '0', '1', 0, 0, 0, 0, 4, kMapHighFirst},
    {0, '0', '1', 0, 0, 4, 2, 2, kMapNone},
    {0, '0', '1', 0, 0, 6, 3, 2, kMapNone},
    {0, '0', '2', 0, 0, 8, 0, 2, kMapNone},
    {0, '3', '6', 0, 0, 10, 0, 2, kMapNone},
    {0, '3', '6', 0, 0, 12, 1, 2, kMapInvertedBool},
    {0, '3', '6', 0, 0, 14, 2, 2, kMapNone},
    {0, '0', '3', 0, 0, 16, 0, 4, kMapHighFirst},
    {0, '0', '5', 0, 0, 20, 0, 2, kMapNone},
    {0, '0', '5', 0, 0, 22, 1, 2, kMapNone},
    {0, '0', '6', 0, 0, 24, 0, 2, kMapNone},
    {0, '0', '7', 0, 0, 26, 0, 2, kMapNone},
    {0, '0', '8', 0, 0, 28, 0, 2, kMapNone},
    {0, '0', '8', 0, 0, 30, 1, 2, kMapNone},
    {0, '0', '9', 0, 0, 32, 0, 2, kMapNone},
    {0, '1', '0', 0, 0, 34, 0, 2, kMapNone},
    {0, '1', '1', 0, 0, 36, 0, 4, kMapHighFirst},
    {0, '1', '1', 0, 0, 40, 2, 2, kMapNone},
    {0, '1', '2', 0, 0, 42, 0, 2, kMapNone},
    {0, '1', '2', 0, 0, 44, 1, 2, kMapNone},
    {0, '1', '3', 0, 0, 46, 0, 2, kMapNone},
    {0, '1', '9', 0, 0, 48, 2, 2, kMapNone},
    {0, '1', '9', 0, 0, 50, 3, 2, kMapNone},
    {0, '1', '9', 0, 0, 52, 4, 2, kMapLowByte},
    {0, '1', '9', 0, 0, 54, 5, 2, kMapLowByte},
    {0, '2', '3', 0, 0, 56, 0, 2, kMapNone},
    {0, '2', '3', 0, 0, 58, 1, 2, kMapNone},
    {0, '2', '4', 0, 0, 60, 0, 2, kMapNone},
    {0, '2', '7', 0, 0, 62, 0, 2, kMapNone},
    {0, '2', '7', 0, 0, 64, 1, 2, kMapNone},
    {0, '2', '8', 0, 0, 66, 0, 2, kMapNone},
    {0, '2', '9', 0, 0, 68, 0, 2, kMapNone},
    {0, '2', '9', 0, 0, 70, 1, 2, kMapLowByte},
    {0, '3', '0', 0, 0, 72, 0, 2, kMapNone},
    {0, '3', '1', 0, 0, 74, 0, 2, kMapNone},
    {0, '3', '1', 0, 0, 76, 1, 2, kMapNone},
    {0, '3', '2', 0, 0, 78, 0, 2, kMapNone},
    {0, '3', '3', 0, 0, 80, 0, 2, kMapNone},
    {0, '3', '3', 0, 0, 82, 1, 2, kMapNone},
    {0, '0', '2', 0, 0, 84, 1, 2, kMapNone},
    {0, '0', '2', 0, 0, 86, 2, 2, kMapNone},
    {0, '0', '6', 0, 0, 88, 1, 2, kMapNone},
    {0, '0', '7', 0, 0, 90, 1, 2, kMapNone},
    {0, '0', '9', 0, 0, 92, 1, 2, kMapNone},
    {0, '1', '0', 0, 0, 94, 1, 2, kMapNone},
    {0, '1', '3', 0, 0, 96, 1, 2, kMapNone},
    {0, '2', '4', 0, 0, 98, 1, 2, kMapNone},
    {0, '2', '8', 0, 0, 100, 1, 2, kMapNone},
    {0, '3', '0', 0, 0, 102, 1, 2, kMapNone},
};

// As in the structure above, the second words of "ot37", "ot38", "ot68", "ot69", "ot71" and "ot72"
// come after the rest, at offsets 42 to 52. "ot34" and "ot35" each give a 4-byte field on words 0
// and 1 and a 2-byte one on word 2; 54 bytes in all.
PREFERENCE_LOCATION_MAPRECORD EDTSizePrefs_MAP_ARRAY[] = {
    {0, '3', '4', 0, 0, 0, 0, 4, kMapHighFirst},
    {0, '3', '4', 0, 0, 4, 2, 2, kMapNone},
    {0, '3', '5', 0, 0, 6, 0, 4, kMapHighFirst},
    {0, '3', '5', 0, 0, 10, 2, 2, kMapNone},
    {0, '3', '7', 0, 0, 12, 0, 2, kMapNone},
    {0, '3', '8', 0, 0, 14, 0, 2, kMapNone},
    {0, '6', '8', 0, 0, 16, 0, 2, kMapNone},
    {0, '6', '9', 0, 0, 18, 0, 2, kMapNone},
    {0, '7', '0', 0, 0, 20, 0, 4, kMapHighFirst},
    {0, '7', '1', 0, 0, 24, 0, 2, kMapNone},
    {0, '7', '2', 0, 0, 26, 0, 2, kMapNone},
    {0, '7', '3', 0, 0, 28, 0, 4, kMapHighFirst},
    {0, '7', '4', 0, 0, 32, 0, 2, kMapNone},
    {0, '7', '5', 0, 0, 34, 0, 2, kMapNone},
    {0, '7', '6', 0, 0, 36, 0, 2, kMapNone},
    {0, '8', '1', 0, 0, 38, 0, 2, kMapNone},
    {0, '8', '2', 0, 0, 40, 0, 2, kMapNone},
    {0, '3', '7', 0, 0, 42, 1, 2, kMapNone},
    {0, '3', '8', 0, 0, 44, 1, 2, kMapNone},
    {0, '6', '8', 0, 0, 46, 1, 2, kMapNone},
    {0, '6', '9', 0, 0, 48, 1, 2, kMapNone},
    {0, '7', '1', 0, 0, 50, 1, 2, kMapNone},
    {0, '7', '2', 0, 0, 52, 1, 2, kMapNone},
};

// The field at offset 72 comes last, after the one at offset 74.
PREFERENCE_LOCATION_MAPRECORD EDTDistancePrefs_MAP_ARRAY[] = {
    {0, '8', '3', 0, 0, 0, 0, 4, kMapHighFirst},
    {0, '8', '3', 0, 0, 4, 2, 2, kMapNone},
    {0, '8', '3', 0, 0, 6, 3, 2, kMapNone},
    {0, '8', '3', 0, 1, 8, 0, 2, kMapNone},
    {0, '8', '3', 0, 1, 10, 1, 2, kMapNone},
    {0, '8', '3', 0, 1, 12, 2, 2, kMapNone},
    {0, '8', '3', 0, 2, 14, 0, 2, kMapNone},
    {0, '8', '3', 0, 2, 16, 1, 2, kMapNone},
    {0, '8', '3', 0, 3, 18, 0, 2, kMapNone},
    {0, '8', '3', 0, 3, 20, 1, 2, kMapNone},
    {0, '8', '3', 0, 4, 22, 0, 2, kMapNone},
    {0, '8', '3', 0, 4, 24, 1, 2, kMapNone},
    {0, '8', '3', 0, 5, 26, 0, 2, kMapNone},
    {0, '8', '3', 0, 5, 28, 1, 2, kMapNone},
    {0, '8', '3', 0, 6, 30, 0, 2, kMapNone},
    {0, '8', '3', 0, 6, 32, 1, 2, kMapNone},
    {0, '8', '7', 0, 0, 34, 0, 4, kMapHighFirst},
    {0, '8', '7', 0, 0, 38, 2, 2, kMapNone},
    {0, '8', '7', 0, 1, 40, 0, 2, kMapNone},
    {0, '8', '7', 0, 1, 42, 1, 2, kMapNone},
    {0, '8', '7', 0, 2, 44, 0, 2, kMapNone},
    {0, '8', '7', 0, 2, 46, 1, 2, kMapNone},
    {0, '8', '7', 0, 3, 48, 0, 2, kMapNone},
    {0, '8', '7', 0, 3, 50, 1, 2, kMapNone},
    {0, '8', '7', 0, 4, 52, 0, 2, kMapNone},
    {0, '8', '7', 0, 4, 54, 1, 2, kMapNone},
    {0, '8', '7', 0, 5, 56, 0, 2, kMapNone},
    {0, '8', '7', 0, 5, 58, 1, 2, kMapNone},
    {0, '8', '7', 0, 5, 60, 2, 2, kMapNone},
    {0, '8', '7', 0, 6, 62, 0, 2, kMapNone},
    {0, '8', '7', 0, 6, 64, 1, 2, kMapNone},
    {0, '8', '7', 0, 6, 66, 2, 2, kMapNone},
    {0, '8', '7', 0, 6, 68, 3, 2, kMapNone},
    {0, '8', '7', 0, 6, 70, 4, 2, kMapNone},
    {0, '8', '7', 0, 6, 74, 5, 2, kMapNone},
    {0, '7', '7', 0, 4, 72, 0, 2, kMapNone},
};
// clang-format on

// Preference structures by tag. Only "pfPF" cares for the key's first number.
struct PrefStructRow {
  // The "pf" tag the row answers to.
  EXTAG tag;
  // When true, the structure is mapped only for a key whose first number is 0, and mapPrefStruct
  // answers false for any other.
  bool needsFirstNumberZero;
  // The row's map array, handed out as a writable pointer.
  PREFERENCE_LOCATION_MAPRECORD* mapArray;
  // Entries in mapArray, counted at compile time by PREF_STRUCT.
  std::int32_t fieldCount;
};

// Fills a row from two tag characters and an array so that the count cannot drift from the array;
// for EDTPlaybackPrefs_MAP_ARRAY it is 7.
#define PREF_STRUCT(c, d, nIsZero, array) \
  { Pf(c, d), nIsZero, array, std::int32_t(std::size(array)) }
// One row per structure, each tag distinct. "pfPF" also has a row in kPrefTags with highest n 1,
// so the same tag is a structure for n = 0 and a run of four "ot77" records for n = 1. The Extract
// map uses inci 4 to 8 of "ot77", after that run's inci 0 to 3.
const PrefStructRow kPrefStructs[] = {
    PREF_STRUCT('P', 'F', true, EDTPageFormatPrefsScore_MAP_ARRAY),
    PREF_STRUCT('E', 'X', false, EDTExtractPrefs_MAP_ARRAY),
    PREF_STRUCT('P', 'L', false, EDTPlaybackPrefs_MAP_ARRAY),
    PREF_STRUCT('S', 'S', false, EDTSmartShapePrefs_MAP_ARRAY),
    PREF_STRUCT('P', 'B', false, EDTPianoBracePrefs_MAP_ARRAY),
    PREF_STRUCT('R', 'P', false, EDTRepeatPrefs_MAP_ARRAY),
    PREF_STRUCT('M', 'S', false, EDTMiscDocPrefs_MAP_ARRAY),
    PREF_STRUCT('S', 'I', false, EDTSizePrefs_MAP_ARRAY),
    PREF_STRUCT('D', 'P', false, EDTDistancePrefs_MAP_ARRAY),
};
#undef PREF_STRUCT

// Preference arrays by tag: runs of "ot" records under item number -2. A
// positive `highestN` limits the key's first number n to 1..highestN, and then
// the run starts at inci n-1; 0 means no condition and a run from inci 0.
struct PrefTagRow {
  // The "pf" tag of the preference array.
  EXTAG tag;
  // Largest n accepted; 0 accepts every n.
  std::uint16_t highestN;
  // The "ot" tag whose records hold the array.
  EXTAG otTag;
  // Records in the run, counted from the first inci.
  std::int16_t recordCount;
};

// clang-format off
// Columns: tag, highest n (0: any), "ot" tag, records.
const PrefTagRow kPrefTags[] = {
    {Pf('G', 'D'), 0, Ot('7', '9'), 1},
    {Pf('G', 'G'), 0, Ot('8', '8'), 11},
    {Pf('G', 'b'), 4, Ot('9', '8'), 1},
    {Pf('G', 'd'), 0, Ot('8', '0'), 1},
    {Pf('G', 's'), 1, Ot('9', '1'), 1},
    {Pf('M', 'M'), 0, Ot('2', '5'), 2},
    {Pf('N', 'D'), 0, Ot('0', '4'), 1},
    {Pf('N', 'd'), 0, Ot('6', '6'), 1},
    {Pf('P', 'F'), 1, Ot('7', '7'), 4},
    {Pf('S', 'C'), 0, Ot('5', '2'), 2},
    {Pf('S', 'N'), 128, Ot('4', '0'), 1},
    {Pf('S', 'P'), 0, Ot('9', '4'), 3},
    {Pf('S', 'l'), 15, Ot('2', '6'), 1},
    {Pf('T', 'C'), 0, Ot('8', '6'), 5},
    {Pf('T', 'I'), 0, Ot('8', '4'), 4},
    {Pf('T', 'X'), 0, Ot('7', '8'), 8},
    {Pf('T', 'p'), 0, Ot('8', '5'), 4},
    {Pf('T', 's'), 9, Ot('9', '0'), 1},
};
// clang-format on

}  // namespace

// Scans kPrefStructs for `tag`, and since each tag appears once, the first match decides. For
// "pfPF" with n = 3 it answers false and leaves both outputs as they were, so a caller must not
// read them after a false answer.
bool mapPrefStruct(EXTAG tag, std::int16_t n, PREFERENCE_LOCATION_MAPRECORD** mapArray, std::int32_t* fieldCount) {
  for (const PrefStructRow& row : kPrefStructs) {
    if (row.tag != tag) continue;
    // Only a row marked needsFirstNumberZero looks at n; for every other row n may be any value.
    if (row.needsFirstNumberZero && n != 0) return false;
    *mapArray = row.mapArray;
    *fieldCount = row.fieldCount;
    return true;
  }
  // Reached for any tag without a row, such as a preference array's "pf" tag.
  return false;
}

// Zeroes the three outputs before the scan, so an unknown tag, or an n outside the row's range,
// reads as "ot" tag 0, no records and first inci 0.
void mapPrefTag(EXTAG tag, std::int16_t n, EXTAG* otTag, std::int16_t* recordCount, std::int16_t* firstInci) {
  *otTag = 0;
  *recordCount = 0;
  *firstInci = 0;
  // Linear scan; each tag appears once in kPrefTags, so the first match is the only one.
  for (const PrefTagRow& row : kPrefTags) {
    if (row.tag != tag) continue;
    // n - 1 as an unsigned 16-bit number: n = 0 and negative n fall outside every range.
    const std::uint16_t index = std::uint16_t(n - 1);
    // With highestN 4 ("pfGb"), n = 3 gives index 2, which is accepted, and the run starts at inci
    // 2. n = 5 gives index 4 and n = 0 gives 65535; both are rejected and leave the zeroed
    // outputs.
    if (row.highestN != 0 && index >= row.highestN) return;
    *otTag = row.otTag;
    *recordCount = row.recordCount;
    *firstInci = row.highestN != 0 ? std::int16_t(index) : 0;
    // A row with highestN 0 ignores n entirely: "pfGG" answers eleven "ot88" records from inci 0
    // for any n, including 0 and negative values.
    return;
  }
}

// Adds field sizes without looking at offsets. In these maps the offsets run without gaps, so the
// sum is also one past the last field: 48 for the page format map, which has two 4-byte and twenty
// 2-byte fields.
std::int32_t PrefStructSize(const PREFERENCE_LOCATION_MAPRECORD* mapArray, std::int32_t fieldCount) {
  std::int32_t size = 0;
  // A fieldCount of 0 or less answers 0.
  for (std::int32_t i = 0; i < fieldCount; ++i) size += mapArray[i].size;
  return size;
}

// Rebuilds the full tag from the two stored characters: tagChar3 '8' and tagChar4 '3' give "ot83".
EXTAG PrefMapOtTag(const PREFERENCE_LOCATION_MAPRECORD& field) { return Ot(field.tagChar3, field.tagChar4); }

// Used for 4-byte fields, which the maps keep in two consecutive words of one record.
std::int32_t makePrefsFourbyte(std::int16_t first, std::int16_t second, std::int32_t conversion) {
  // Going through uint16_t keeps a negative word from sign-extending. First 1 and second -1 with
  // kMapHighFirst give 0x0001FFFF; a sign-extended second would also set the upper 16 bits and
  // give -1.
  const std::uint32_t a = std::uint16_t(first);
  const std::uint32_t b = std::uint16_t(second);
  // kMapNone, kMapInvertedBool and kMapLowByte describe 2-byte fields, so they answer 0, as any
  // unknown value does.
  switch (conversion) {
    case kMapHighFirst: return std::int32_t((a << 16) | b);
    case kMapLowFirst: return std::int32_t((b << 16) | a);
    default: return 0;
  }
}

// Inverse of makePrefsFourbyte for the same conversion: 0x00010002 splits into first 1 and second
// 2 with kMapHighFirst, and into first 2 and second 1 with kMapLowFirst.
void makePrefsTwobytes(std::int32_t value, std::int16_t* first, std::int16_t* second, std::int32_t conversion) {
  // Shifts as unsigned so that a negative value brings its top half down without sign fill, and
  // each half becomes a word through uint16_t; -1 gives two words of -1.
  const std::int16_t high = std::int16_t(std::uint16_t(std::uint32_t(value) >> 16));
  const std::int16_t low = std::int16_t(std::uint16_t(std::uint32_t(value) & 0xFFFF));
  // Any conversion other than the two 4-byte ones writes neither word, leaving whatever the caller
  // put there.
  switch (conversion) {
    case kMapHighFirst:
      *first = high;
      *second = low;
      break;
    case kMapLowFirst:
      *first = low;
      *second = high;
      break;
    default: break;
  }
}
