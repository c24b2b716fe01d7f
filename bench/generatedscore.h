// A generated piano score for the benchmarks: two staves of 4/4, four
// four-note chords a staff and measure, as one MusicXML text. A marked score
// also gives every chord a staccato, and slurs each pair of chords.
#pragma once

#include <string>

namespace bench {

// Answers the notes of one four-note chord in `voice` on `staff`; `notations`
// goes into its first note.
inline std::string GeneratedChord(const char* const* steps, int octave, int voice, int staff,
                                  const std::string& notations = std::string()) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    text += "<note>";
    if (i > 0) text += "<chord/>";
    text += std::string("<pitch><step>") + steps[i] + "</step><octave>" + std::to_string(octave + (i == 3)) +
            "</octave></pitch><duration>1</duration><voice>" + std::to_string(voice) +
            "</voice><type>quarter</type><staff>" + std::to_string(staff) + "</staff>";
    if (i == 0 && !notations.empty()) text += "<notations>" + notations + "</notations>";
    text += "</note>";
  }
  return text;
}

// The markings of the chord on `beat` of a marked score.
inline std::string GeneratedMarkings(int beat) {
  return std::string("<slur type=\"") + (beat % 2 == 0 ? "start" : "stop") +
         "\" number=\"1\"/><articulations><staccato/></articulations>";
}

// Answers the MusicXML text of a piano score of `measures` measures.
inline std::string GenerateScore(int measures, bool marked = false) {
  static const char* const kUpper[] = {"C", "E", "G", "C"};
  static const char* const kLower[] = {"C", "G", "E", "C"};
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"4.0\"><part-list>"
      "<score-part id=\"P1\"><part-name>Piano</part-name></score-part></part-list><part id=\"P1\">";
  for (int m = 1; m <= measures; ++m) {
    text += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1)
      text += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
              "<beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line>"
              "</clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    for (int beat = 0; beat < 4; ++beat)
      text += GeneratedChord(kUpper, 4, 1, 1, marked ? GeneratedMarkings(beat) : std::string());
    text += "<backup><duration>4</duration></backup>";
    for (int beat = 0; beat < 4; ++beat)
      text += GeneratedChord(kLower, 2, 5, 2, marked ? GeneratedMarkings(beat) : std::string());
    text += "</measure>";
  }
  return text + "</part></score-partwise>";
}

}  // namespace bench
