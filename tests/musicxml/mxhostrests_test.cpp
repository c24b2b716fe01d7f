// Rests with a display position: read into the substitute host as movable
// rests at that staff position under every clef and key, written back at the
// staff position the host holds; rests without one stay unplaced.
#include <gtest/gtest.h>

#include <string>

#include "musicxml/score/mxeventlist.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/engravingmodel.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxScore;

struct StaffCase {
  const char* clef;  // the <clef> element's content
  const char* key;   // <fifths>
  const char* middleLine;
  const char* aboveStaff;
  const char* transpose = "";  // a <transpose> element, or nothing
};

// One part per case; each measure: a rest on the middle line, one four steps
// above the top line, and one without a position.
std::string Score(const std::vector<StaffCase>& staves) {
  auto rest = [](const std::string& place) {
    std::string display;
    if (!place.empty())
      display = "<display-step>" + place.substr(0, 1) + "</display-step><display-octave>" + place.substr(1) +
                "</display-octave>";
    return "<note><rest>" + display + "</rest><duration>1</duration><voice>1</voice><type>quarter</type></note>";
  };
  std::string list;
  std::string parts;
  for (std::size_t i = 0; i < staves.size(); ++i) {
    const std::string id = "P" + std::to_string(i + 1);
    list += "<score-part id=\"" + id + "\"><part-name>" + id + "</part-name></score-part>";
    parts += "<part id=\"" + id + "\"><measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>" +
             staves[i].key + "</fifths></key><time><beats>3</beats><beat-type>4</beat-type></time><clef>" +
             staves[i].clef + "</clef>" + staves[i].transpose + "</attributes>" + rest(staves[i].middleLine) + rest(staves[i].aboveStaff) +
             rest("") + "</measure></part>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>" + list +
         "</part-list>" + parts + "</score-partwise>\n";
}

TEST(MxHostRests, DisplayPositionsBecomeStaffPositionsAndComeBack) {
  // Keys are the score's (its first part's): one score per key.
  for (const char* key : {"0", "-3", "7"}) {
    SCOPED_TRACE(std::string("fifths ") + key);
    const std::vector<StaffCase> staves = {
        {"<sign>G</sign><line>2</line>", key, "B4", "C6"},
        {"<sign>F</sign><line>4</line>", key, "D3", "E4"},
        {"<sign>C</sign><line>3</line>", key, "C4", "D5"},
        {"<sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>", key, "B3", "C5"},
        {"<sign>F</sign><line>3</line>", key, "F3", "G4"},  // a clef the host adds a definition for
        {"<sign>G</sign><line>2</line>", key, "B4", "C6",  // a B-flat staff
         "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>"},
    };
    MxScore score;
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(Score(staves), "rests.musicxml", &score));
    const std::vector<std::string> before = MxEventList::Of(score);
    simhost::Document document;
    musicxml::MxHostBinding binding;
    ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
    std::int16_t interval = 0;
    std::int16_t alteration = 0;
    document.GetTransposition(6, &interval, &alteration);
    EXPECT_EQ(interval, 1) << "the B-flat staff is held as transposing";
    for (std::int16_t staff = 1; staff <= std::int16_t(staves.size()); ++staff) {
      const std::vector<EXENTRY>& rests = document.Entries(staff, 1, 0);
      ASSERT_EQ(rests.size(), 3u);
      for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(rests[i].noteCount, 1) << "staff " << staff << " rest " << i;
        EXPECT_EQ(rests[i].notes[0].noteID, kMovableRestNoteID);
        EXPECT_EQ(rests[i].notes[0].raiseLower, 0);
        EXPECT_EQ(simhost::StaffPositionOf(document, staff, 1, rests[i], rests[i].notes[0]), i == 0 ? -4 : 4)
            << "staff " << staff << " rest " << i;
      }
      EXPECT_EQ(rests[2].noteCount, 0) << "staff " << staff;
    }
    ASSERT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
    std::string text;
    ASSERT_TRUE(musicxml::MxWriter::WriteText(score, &text));
    MxScore again;
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(text, "again.musicxml", &again));
    EXPECT_EQ("", MxEventList::Compare(before, MxEventList::Of(again)));
  }
}

}  // namespace
