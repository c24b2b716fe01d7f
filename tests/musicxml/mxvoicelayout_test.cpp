// Voices on staves and layers, measure by measure: a voice belongs in each
// measure to the staff that shows most of its events there, keeps its layer
// where it can, and a staff needing more layers in a measure than the host has
// is refused with the measure named.
#include <gtest/gtest.h>

#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "tests/musicxml/scoretext.h"

namespace {

using musicxml::MxScore;
using testsupport::Note;

const char kBackup[] = "<backup><duration>16</duration></backup>";

MxScore Read(const std::string& text) {
  MxScore score;
  const musicxml::MxResult result = musicxml::MxReader::ReadMemory(text, "voices.musicxml", &score);
  EXPECT_TRUE(result) << result.Message();
  return score;
}

TEST(MxVoiceLayout, PutsAVoiceOnTheStaffThatShowsMostOfItsEventsInEachMeasure) {
  // Voice 2 is a second voice of the right hand in measure 1 (four events) and
  // an inner voice of the left hand in measure 2 (one chord of five notes):
  // more of its notes are on staff 2, more of its events on staff 1. Voice 5
  // shows one of its two events on each staff in measure 2: it stays at home.
  const std::string first = Note("C5", 16, "whole", 1, "", 1) + kBackup + Note("E4", 4, "quarter", 2, "", 1) +
                            Note("F4", 4, "quarter", 2, "", 1) + Note("E4", 4, "quarter", 2, "", 1) +
                            Note("D4", 4, "quarter", 2, "", 1) + kBackup + Note("C3", 16, "whole", 5, "", 2);
  auto chordNote = [](const char* step) {
    return std::string("<note><chord/><pitch><step>") + step +
           "</step><octave>3</octave></pitch><duration>16</duration><voice>2</voice><type>whole</type>"
           "<staff>2</staff></note>";
  };
  const std::string second = Note("D5", 16, "whole", 1, "", 1) + kBackup + Note("F3", 16, "whole", 2, "", 2) +
                             chordNote("G") + chordNote("A") + chordNote("B") + chordNote("C") + kBackup +
                             Note("F2", 8, "half", 5, "", 2) + Note("A4", 8, "half", 5, "", 1);
  const MxScore score = Read(testsupport::ScoreWith(first, second, 2));
  const auto& part = score.parts[0];
  EXPECT_EQ((std::vector<std::int32_t>{1, 2}), part.layerVoices[0]);
  EXPECT_EQ((std::vector<std::int32_t>{2, 5}), part.layerVoices[1]);
  struct Expected {
    std::size_t measure;
    std::int32_t voice, staff, layer;
  };
  const Expected expected[] = {{0, 1, 1, 1}, {0, 2, 1, 2}, {0, 5, 2, 2}, {1, 1, 1, 1}, {1, 2, 2, 1}, {1, 5, 2, 2}};
  for (const Expected& want : expected) {
    SCOPED_TRACE("measure " + std::to_string(want.measure + 1) + " voice " + std::to_string(want.voice));
    std::size_t found = 0;
    for (const auto& event : part.measures[want.measure].events) {
      if (event.voice != want.voice) continue;
      ++found;
      EXPECT_EQ(want.staff, event.staff);
      EXPECT_EQ(want.layer, event.layer);
    }
    EXPECT_GT(found, 0u);
  }
}

TEST(MxVoiceLayout, CountsVoicesPerMeasureAgainstTheHostsLayers) {
  // Staff 1 holds voices 1-4 in measure 1 and voices 1 and 5 in measure 2:
  // five voices in the part, never more than four in a measure; voice 5 takes a free layer.
  const std::string four = Note("C5", 16, "whole", 1) + kBackup + Note("A4", 16, "whole", 2) + kBackup +
                           Note("F4", 16, "whole", 3) + kBackup + Note("D4", 16, "whole", 4);
  const std::string two = Note("C5", 16, "whole", 1) + kBackup + Note("E4", 16, "whole", 5);
  MxScore score = Read(testsupport::ScoreWith(four, two));
  for (const auto& event : score.parts[0].measures[1].events) EXPECT_EQ(event.voice == 5 ? 2 : 1, event.layer);
  simhost::Document document;
  musicxml::MxHostBinding binding;
  const musicxml::MxResult imported = musicxml::MxHostImport::Import(score, 4, &document, &binding);
  EXPECT_TRUE(imported) << imported.Message();

  score = Read(testsupport::ScoreWith(two, four + kBackup + Note("B3", 16, "whole", 5)));
  simhost::Document crowded;
  const musicxml::MxResult refused = musicxml::MxHostImport::Import(score, 4, &crowded, &binding);
  EXPECT_EQ(musicxml::MxStatus::kTooManyLayers, refused.status);
  EXPECT_NE(std::string::npos, refused.Message().find("5 voices in measure 2 (1, 2, 3, 4, 5)")) << refused.Message();
  EXPECT_EQ(0, crowded.StaffCount()) << "refused before the document changes";
}

}  // namespace
