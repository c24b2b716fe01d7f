// Finding names by their first letter: every listed name is found at its
// place, names that only start or end like one are not.
#include <gtest/gtest.h>

#include "musicxml/score/mxnameindex.h"

namespace {

using musicxml::MxNameIndex;

// The names share first letters and whole prefixes ("tie", "tied", "time-modification", "type"),
// and "x" is a single letter, so a lookup that stops early or matches only a prefix lands on the
// wrong entry. Each name's place in this list is the answer Find must give.
constexpr const char* kNames[] = {"tie", "type", "time-modification", "tied", "dot", "duration", "x"};
// The size argument is the number of names, 7 here, taken from the array so that it follows any
// edit to the list.
constexpr MxNameIndex<sizeof(kNames) / sizeof(kNames[0])> kIndex(kNames);

struct Row {
  const char* name;
  int value;
};
// The index is also built from rows whose first field is the name; Find answers the row's place,
// so "notehead-text" gives 3 and not the place of "notehead".
constexpr Row kRows[] = {{"beam", 1}, {"notations", 2}, {"notehead", 3}, {"notehead-text", 4}};
constexpr MxNameIndex<sizeof(kRows) / sizeof(kRows[0])> kRowIndex(kRows);

// Find runs in a constant expression: "duration" is the sixth name, so it gives 5.
static_assert(kIndex.Find("duration") == 5, "found when compiling");

TEST(MxNameIndexTest, FindsEveryListedNameAtItsPlace) {
  for (int i = 0; i < int(sizeof(kNames) / sizeof(kNames[0])); ++i) EXPECT_EQ(i, kIndex.Find(kNames[i])) << kNames[i];
  for (int i = 0; i < int(sizeof(kRows) / sizeof(kRows[0])); ++i)
    EXPECT_EQ(i, kRowIndex.Find(kRows[i].name)) << kRows[i].name;
}

TEST(MxNameIndexTest, AnswersNoPlaceForOtherNames) {
  // Each entry is one letter short of a listed name ("ti", "notehead-tex"), one longer ("ties",
  // "beams", "notations2"), differs only in case ("Tie"), or is empty. Both indexes must answer -1
  // for every entry.
  const char* const others[] = {"ti", "ties", "tiee", "t", "types", "dots", "do", "xx", "y", "", "Tie", "-", "\xc3\xa9",
                                "notehead-tex", "notations2", "beams"};
  for (const char* name : others) EXPECT_EQ(-1, kIndex.Find(name)) << name;
  for (const char* name : others) EXPECT_EQ(-1, kRowIndex.Find(name)) << name;
}

}  // namespace
