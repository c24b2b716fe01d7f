// A generated piano score for the benchmarks: two staves of 4/4, four
// four-note chords a staff and measure, as one MusicXML text. A marked score
// also gives every chord a staccato, and slurs each pair of chords. A
// realistic score is written the way real piano music is (see
// GenerateRealisticScore).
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

// The chords of the upper and the lower staff.
constexpr const char* kGeneratedUpper[] = {"C", "E", "G", "C"};
constexpr const char* kGeneratedLower[] = {"C", "G", "E", "C"};

// The text before the first measure of a generated score.
inline std::string GeneratedScoreStart() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"4.0\"><part-list>"
         "<score-part id=\"P1\"><part-name>Piano</part-name></score-part></part-list><part id=\"P1\">";
}

// The start of measure `m`; the first also gives the attributes, with
// `divisions` to the quarter.
inline std::string GeneratedMeasureStart(int m, int divisions) {
  std::string text = "<measure number=\"" + std::to_string(m) + "\">";
  if (m == 1)
    text += "<attributes><divisions>" + std::to_string(divisions) +
            "</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
            "<beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line>"
            "</clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
  return text;
}

// Answers the MusicXML text of a piano score of `measures` measures.
inline std::string GenerateScore(int measures, bool marked = false) {
  std::string text = GeneratedScoreStart();
  for (int m = 1; m <= measures; ++m) {
    text += GeneratedMeasureStart(m, 1);
    for (int beat = 0; beat < 4; ++beat)
      text += GeneratedChord(kGeneratedUpper, 4, 1, 1, marked ? GeneratedMarkings(beat) : std::string());
    text += "<backup><duration>4</duration></backup>";
    for (int beat = 0; beat < 4; ++beat)
      text += GeneratedChord(kGeneratedLower, 2, 5, 2, marked ? GeneratedMarkings(beat) : std::string());
    text += "</measure>";
  }
  return text + "</part></score-partwise>";
}

// One chord of a realistic score: `tie` is "start", "stop" or empty, `triplet`
// is 0 for a quarter or the place (1 to 3) of a triplet eighth, and
// `notations` and `lyric` go into the first note.
struct RealisticChord {
  const char* const* steps;
  int octave;
  int voice;
  int staff;
  const char* tie;
  int triplet;
  std::string notations;
  std::string lyric;
};

inline std::string RealisticChordText(const RealisticChord& chord) {
  std::string text;
  const std::string tie = chord.tie;
  for (int i = 0; i < 4; ++i) {
    text += "<note>";
    if (i > 0) text += "<chord/>";
    text += std::string("<pitch><step>") + chord.steps[i] + "</step><octave>" +
            std::to_string(chord.octave + (i == 3)) + "</octave></pitch><duration>" +
            (chord.triplet ? "2" : "6") + "</duration>";
    if (!tie.empty()) text += "<tie type=\"" + tie + "\"/>";
    text += "<voice>" + std::to_string(chord.voice) + "</voice><type>" + (chord.triplet ? "eighth" : "quarter") +
            "</type>";
    if (chord.triplet)
      text += "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    text += "<staff>" + std::to_string(chord.staff) + "</staff>";
    std::string notations = tie.empty() ? std::string() : "<tied type=\"" + tie + "\"/>";
    if (i == 0 && chord.triplet == 1) notations += "<tuplet type=\"start\"/>";
    if (i == 0 && chord.triplet == 3) notations += "<tuplet type=\"stop\"/>";
    if (i == 0) notations += chord.notations;
    if (!notations.empty()) text += "<notations>" + notations + "</notations>";
    if (i == 0 && !chord.lyric.empty())
      text += "<lyric number=\"1\"><syllabic>single</syllabic><text>" + chord.lyric + "</text></lyric>";
    text += "</note>";
  }
  return text;
}

// The markings of the upper staff's chord on `beat`: a slur over the first
// two beats, a staccato on the third, an accent on the fourth.
inline std::string RealisticMarkings(int beat) {
  if (beat == 0) return "<slur type=\"start\" number=\"1\"/>";
  if (beat == 1) return "<slur type=\"stop\" number=\"1\"/>";
  return beat == 2 ? "<articulations><staccato/></articulations>" : "<articulations><accent/></articulations>";
}

// The upper staff of measure `m`: chords with markings and a syllable each,
// three triplet eighths in the last beat of every fourth measure, a dynamic
// every fourth measure and words every eighth.
inline std::string RealisticUpperStaff(int m, const char* const* steps) {
  std::string text;
  if (m % 4 == 1)
    text += std::string("<direction placement=\"below\"><direction-type><dynamics><") + (m % 8 == 1 ? "p" : "f") +
            "/></dynamics></direction-type><staff>1</staff></direction>";
  if (m % 8 == 3)
    text += "<direction placement=\"above\"><direction-type><words>dolce</words></direction-type>"
            "<staff>1</staff></direction>";
  for (int beat = 0; beat < 4; ++beat) {
    if (beat == 3 && m % 4 == 0) {
      for (int t = 1; t <= 3; ++t) text += RealisticChordText({steps, 4, 1, 1, "", t, std::string(), "la"});
      continue;
    }
    text += RealisticChordText({steps, 4, 1, 1, "", 0, RealisticMarkings(beat), "la"});
  }
  return text;
}

// The lower staff of measure `m`: chords, the last of each odd measure tied
// over the bar line to the first of the next.
inline std::string RealisticLowerStaff(int m, int measures, const char* const* steps) {
  std::string text;
  for (int beat = 0; beat < 4; ++beat) {
    const char* tie = "";
    if (beat == 3 && m % 2 == 1 && m < measures) tie = "start";
    if (beat == 0 && m % 2 == 0) tie = "stop";
    text += RealisticChordText({steps, 2, 5, 2, tie, 0, std::string(), std::string()});
  }
  return text;
}

// Answers a piano score of `measures` measures written like real music:
// markings and slurs, dynamics and words, lyrics under the upper staff, a
// second voice of two half notes on the upper staff in one measure in eight,
// ties and triplets.
inline std::string GenerateRealisticScore(int measures) {
  std::string text = GeneratedScoreStart();
  for (int m = 1; m <= measures; ++m) {
    text += GeneratedMeasureStart(m, 6) + RealisticUpperStaff(m, kGeneratedUpper);
    if (m % 8 == 5)
      text += "<backup><duration>24</duration></backup>"
              "<note><pitch><step>G</step><octave>3</octave></pitch><duration>12</duration><voice>2</voice>"
              "<type>half</type><stem>down</stem><staff>1</staff></note>"
              "<note><pitch><step>A</step><octave>3</octave></pitch><duration>12</duration><voice>2</voice>"
              "<type>half</type><stem>down</stem><staff>1</staff></note>";
    text += "<backup><duration>24</duration></backup>" + RealisticLowerStaff(m, measures, kGeneratedLower) + "</measure>";
  }
  return text + "</part></score-partwise>";
}

}  // namespace bench
