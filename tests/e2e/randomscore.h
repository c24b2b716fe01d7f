// The random scores of the command's property tests: seeded chords, rests,
// grace notes, tuplets, articulations and slurs in layer 1.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simhost/document.h"
#include "simhost/scorebuilder.h"
#include "tonaropdk/eregion.h"

namespace e2e {

class RandomScore {
 public:
  explicit RandomScore(std::uint32_t seed) : _random(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  std::string Pitch() {
    static const char* const kLetters[] = {"C", "D", "E", "F", "G", "A", "B"};
    static const char* const kAccidentals[] = {"", "", "", "#", "b"};
    return std::string(kLetters[Between(0, 6)]) + kAccidentals[Between(0, 4)] + std::to_string(Between(3, 5));
  }

  // A chord of 1 to 6 notes (some pitches repeated, some tied), without its value.
  std::string Chord() {
    static const int kSizes[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6};
    const int size = kSizes[Between(0, 11)];
    std::string chord;
    std::string previous;
    for (int n = 0; n < size; ++n) {
      const std::string pitch = (n > 0 && Chance(10)) ? previous : Pitch();
      chord += (n > 0 ? "-" : "") + pitch + (Chance(8) ? "~" : "");
      previous = pitch;
    }
    return chord;
  }

  // Articulations for an entry, mostly none.
  std::string Marks() {
    static const char* const kMarks[] = {"@s", "@a", "@t", "@m", "@sa", "@tm"};
    return Chance(20) ? kMarks[Between(0, 5)] : "";
  }

  // One entry: a rest or a chord, now and then after a grace chord.
  std::string Entry(const char* value) {
    const std::string grace = Chance(5) ? "g" + Chord() + "/8" + Marks() + " " : "";
    if (Chance(15)) return grace + "r/" + value + Marks();
    return grace + Chord() + "/" + value + Marks();
  }

  // A measure of 4/4 in quarters, halves, eighths and triplets of eighths.
  std::string Measure() {
    std::string text;
    int eighths = 8;
    while (eighths > 0) {
      const int choice = Between(0, 3);
      const int length = choice == 0 ? 1 : choice == 2 ? 4 : 2;
      if (length > eighths) continue;
      std::string token;
      if (choice == 3)
        token = "{3:2 " + Entry("8") + " " + Entry("8") + " " + Entry("8") + "}";
      else
        token = Entry(length == 1 ? "8" : length == 2 ? "4" : "2");
      text += (text.empty() ? "" : " ") + token;
      eighths -= length;
    }
    return text;
  }

  // Fills layer 1 of a staff over `measures` measures, leaving one now and then empty.
  void FillLayer1(simhost::ScoreBuilder& score, std::int16_t staff, std::int16_t measures) {
    for (std::int16_t measure = 1; measure <= measures; ++measure) {
      if (!Chance(10)) {
        EXPECT_TRUE(score.Layer(staff, measure, 1, Measure())) << score.LastError();
      }
    }
  }

  // Answers a selection of a score of `staves` staves and `measures`
  // measures, its ends now and then past the score's or inside a measure.
  EREGION Selection(std::int16_t staves, std::int16_t measures) {
    const std::int16_t firstSlot = std::int16_t(Between(1, staves));
    const std::int16_t lastSlot = std::int16_t(Between(firstSlot, staves + 1));
    const std::int16_t firstMeasure = std::int16_t(Between(1, measures));
    const std::int16_t lastMeasure = std::int16_t(Between(firstMeasure, measures + 1));
    const std::int32_t startPos = Chance(60) ? 0 : Position();
    const std::int32_t endPos = Chance(60) ? kEndOfMeasure : Position();
    return simhost::Document::MakeRegion(firstSlot, lastSlot, firstMeasure, lastMeasure, startPos, endPos);
  }

  std::int32_t Position() {
    static const std::int32_t kPositions[] = {0, 0, 512, 1024, 2048, 3072, 4000};
    return kPositions[Between(0, 6)];
  }

 private:
  std::mt19937 _random;
};

// Slurs between entries of layer 1 of a staff, the start no later than the
// end, of the types the command changes and of one it keeps.
// Answers false when the host refused one.
inline bool AddRandomSlurs(RandomScore& random, simhost::Document& document, const simhost::ScoreBuilder& score,
                           std::int16_t staff, std::int16_t measures) {
  std::vector<std::int32_t> entries;
  for (std::int16_t m = 1; m <= measures; ++m)
    for (const EXENTRY& entry : score.Entries(staff, m, 1)) entries.push_back(std::int32_t(entry.entryNumber));
  if (entries.empty()) return true;
  static const std::int16_t kTypes[] = {simhost::kShapeSlurDown,       simhost::kShapeSlurUp,
                                        simhost::kShapeDashedSlurDown, simhost::kShapeDashedSlurUp,
                                        simhost::kShapeCrescendo,      simhost::kShapeSlurAuto};
  bool added = true;
  for (int count = random.Between(0, 3); count > 0; --count) {
    const int first = random.Between(0, int(entries.size()) - 1);
    const int last = random.Between(first, std::min(int(entries.size()) - 1, first + 6));
    const std::int16_t type = kTypes[random.Between(0, 5)];
    added = document.AddSlur(entries[std::size_t(first)], entries[std::size_t(last)], type) != 0 && added;
  }
  return added;
}

}  // namespace e2e
