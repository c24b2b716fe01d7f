// --center-rests through the tool: the rests of the exploded layers are
// written on the middle line of their staff in every clef (display-step and
// display-octave under the clef in effect), the filler rests before the
// selection four steps above the top line; without the option no rest gets a
// position. The output validates against the schema.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "musicxml/reading/mxreader.h"
#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/musescorenotes.h"
#include "tests/tools/toolrun.h"

namespace {

// One part's measures: E-flat major, chords and rests; the selection starts at beat 3.
std::string PartMusic(const std::string& clef, const std::string& low, const std::string& high) {
  auto pitch = [](const std::string& spelled) {
    // "E-4": step, "-" for a flat or "_" for none, octave.
    std::string xml = "<pitch><step>" + spelled.substr(0, 1) + "</step>";
    if (spelled[1] == '-') xml += "<alter>-1</alter>";
    return xml + "<octave>" + spelled.substr(2) + "</octave></pitch>";
  };
  auto chord = [&](const std::string& a, const std::string& b, int duration, const char* type) {
    const std::string value = "<duration>" + std::to_string(duration) + "</duration><voice>1</voice><type>" + type +
                              "</type>";
    return "<note>" + pitch(a) + value + "</note><note><chord/>" + pitch(b) + value + "</note>";
  };
  auto rest = [](int duration, const char* type) {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration><voice>1</voice><type>" + type +
           "</type></note>";
  };
  return "<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>-3</fifths></key>"
         "<time><beats>4</beats><beat-type>4</beat-type></time>" +
         clef + "</attributes>" + chord(low, high, 1, "quarter") + rest(1, "quarter") +
         chord(low, high, 1, "quarter") + rest(1, "quarter") + "</measure><measure number=\"2\">" +
         chord(low, high, 2, "half") + rest(2, "half") + "</measure>";
}

std::string Score() {
  const std::string treble = "<clef><sign>G</sign><line>2</line></clef>";
  const std::string bass = "<clef><sign>F</sign><line>4</line></clef>";
  const std::string trebleOctaveDown = "<clef><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef>";
  std::string parts;
  std::string list;
  const std::tuple<const char*, std::string, std::string, std::string> staves[] = {
      {"P1", treble, "E-4", "G_4"}, {"P2", bass, "E-3", "G_3"}, {"P3", trebleOctaveDown, "E-3", "G_3"}};
  for (const auto& [id, clef, low, high] : staves) {
    list += std::string("<score-part id=\"") + id + "\"><part-name>" + id + "</part-name></score-part>";
    parts += std::string("<part id=\"") + id + "\">" + PartMusic(clef, low, high) + "</part>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>" + list +
         "</part-list>" + parts + "</score-partwise>\n";
}

int RunTool(const std::vector<std::string>& arguments, std::string* errors) {
  const testsupport::ToolRun run = testsupport::RunTool(arguments);
  *errors = run.errors;
  return run.status;
}

// The display position of every rest: (part, measure, layer, onset in quarters) -> "B4", or "" without one.
using RestPlaces = std::map<std::tuple<std::size_t, std::size_t, std::int32_t, std::string>, std::string>;

RestPlaces RestsOf(const musicxml::MxScore& score) {
  RestPlaces rests;
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
      for (const musicxml::MxEvent& event : score.parts[p].measures[m].events) {
        if (!event.rest) continue;
        const musicxml::MxNote& rest = event.notes.front();
        const std::string place =
            rest.hasPitch ? std::string(1, rest.pitch.step) + std::to_string(rest.pitch.octave) : std::string();
        rests[{p, m + 1, event.layer, event.position.ToString()}] = place;
      }
  return rests;
}

class CenterRestsTool : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(input) << Score(); }

  testsupport::TempFolder temporary;
  const std::string folder = temporary.Path();
  const std::string input = folder + "/score.musicxml";
};

TEST_F(CenterRestsTool, RestsLandOnTheMiddleLineOfEveryClef) {
  const std::string output = folder + "/centred.musicxml";
  std::string errors;
  ASSERT_EQ(0, RunTool({input, "-o", output, "--center-rests", "--start-offset", "2"}, &errors))
      << errors;
  musicxml::MxScore score;
  const musicxml::MxResult read = musicxml::MxReader::ReadFile(output, &score);
  ASSERT_TRUE(read) << read.Message();

  // Per clef: the middle line, and four steps above the top line.
  struct Clef {
    const char* middle;
    const char* above;
  };
  const Clef clefs[] = {{"B4", "C6"}, {"D3", "E4"}, {"B3", "C5"}};
  RestPlaces expected;
  for (std::size_t p = 0; p < 3; ++p) {
    const std::string middle = clefs[p].middle;
    const std::string above = clefs[p].above;
    expected[{p, 1, 1, "1"}] = middle;  // layer 1's rest before the selection
    expected[{p, 1, 1, "3"}] = middle;  // layer 1's rest inside it
    expected[{p, 1, 2, "0"}] = above;   // filler rests of layer 2 before the selection
    expected[{p, 1, 2, "1"}] = above;
    expected[{p, 1, 2, "3"}] = middle;  // layer 2's rest inside the selection
    expected[{p, 2, 1, "2"}] = middle;
    expected[{p, 2, 2, "2"}] = middle;
  }
  EXPECT_EQ(expected, RestsOf(score));

  std::string schemaErrors;
  EXPECT_EQ(std::vector<bool>{true}, testsupport::ValidateWithSchema({output}, &schemaErrors)) << schemaErrors;
}

TEST_F(CenterRestsTool, MuseScoreReadsTheRestsWhereTheyWereWritten) {
  if (testsupport::MuseScoreProgram().empty()) GTEST_SKIP() << "mscore3 is not installed (or a sanitizer build)";
  const std::string output = folder + "/centred.musicxml";
  const std::string reread = folder + "/reread.musicxml";
  std::string errors;
  ASSERT_EQ(0, RunTool({input, "-o", output, "--center-rests", "--start-offset", "2"}, &errors))
      << errors;
  std::string log;
  ASSERT_TRUE(testsupport::ConvertWithMuseScore({{output, reread}}, 240, folder, &log)) << log;
  musicxml::MxScore ours;
  musicxml::MxScore theirs;
  ASSERT_TRUE(musicxml::MxReader::ReadFile(output, &ours));
  const musicxml::MxResult read = musicxml::MxReader::ReadFile(reread, &theirs);
  ASSERT_TRUE(read) << read.Message();
  // MuseScore writes no position for a rest at its default place, the middle line.
  const char* const middleLines[] = {"B4", "D3", "B3"};
  RestPlaces expected = RestsOf(ours);
  for (auto& [place, position] : expected)
    if (position == middleLines[std::get<0>(place)]) position.clear();
  EXPECT_EQ(expected, RestsOf(theirs));
}

TEST_F(CenterRestsTool, WithoutTheOptionNoRestGetsAPosition) {
  const std::string output = folder + "/plain.musicxml";
  std::string errors;
  ASSERT_EQ(0, RunTool({input, "-o", output, "--start-offset", "2"}, &errors)) << errors;
  musicxml::MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadFile(output, &score));
  const RestPlaces rests = RestsOf(score);
  EXPECT_EQ(21u, rests.size());
  for (const auto& [place, position] : rests) EXPECT_EQ("", position) << "part " << std::get<0>(place);
}

}  // namespace
