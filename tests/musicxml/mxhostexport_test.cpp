// The export of layers the command changed: a chord split over layers, done
// here on the host's document as the command does it, comes out as voices
// of their own, the chord's markings staying with layer 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "musicxml/score/mxeventlist.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "tests/musicxml/scoretext.h"

namespace {

using musicxml::MxEventList;
using musicxml::MxScore;
using testsupport::Note;

// Builds a C5–E5–G5 chord written from bottom to top. `extra` goes on C5, E5 carries an accent and
// G5 a natural, so the test can follow each marking after a split.
std::string Chord(const std::string& extra) {
  return Note("C5", 4, "quarter", 1, extra) +
         "<note><chord/><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
         "<type>quarter</type><notations><articulations><accent/></articulations></notations></note>"
         "<note><chord/><pitch><step>G</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
         "<type>quarter</type><accidental>natural</accidental></note>";
}

// Splits every chord of layer 1 as the command does: layer 1 keeps the highest
// note, layer k the k-th highest, rests where a chord has fewer notes.
void SplitLayerOne(simhost::Document* document, std::int16_t staff, std::int16_t measure, std::int16_t layers) {
  // The third field counts layers from 0, so this is layer 1.
  const simhost::LayerPlace first{staff, measure, 0};
  std::vector<EXENTRY> source = document->Entries(first);
  // Goes from the highest layer down, and each pass takes the lowest note left in each chord. With
  // 3 layers, C–E–G gives C to layer 3 and E to layer 2, and G stays in layer 1. A single D gives
  // up nothing, because layer < noteCount fails, so both copies of it become rests.
  for (std::int16_t layer = layers - 1; layer >= 1; --layer) {
    std::vector<EXENTRY> clone = source;
    for (std::size_t i = 0; i < clone.size(); ++i) {
      clone[i].entryNumber = 0;
      EXENTRY& from = source[i];
      // Rests are copied to the other layers as they are.
      if ((from.flags & kEntryNoteFlag) == 0) continue;
      if (layer < from.noteCount) {
        // The lowest note left moves to this layer.
        std::int16_t lowest = 0;
        // Picks the lowest note by the smallest displacement, whatever order the notes are stored
        // in.
        for (std::int16_t n = 1; n < from.noteCount; ++n)
          if (from.notes[n].displacement < from.notes[lowest].displacement) lowest = n;
        clone[i].noteCount = 1;
        clone[i].notes[0] = from.notes[lowest];
        // The moved note is the only one in its entry, so its ID becomes 1.
        clone[i].notes[0].noteID = 1;
        // Removes the moved note from `source`, so later passes and the final write of layer 1 no
        // longer see it.
        for (std::int16_t n = lowest; n + 1 < from.noteCount; ++n) from.notes[n] = from.notes[n + 1];
        --from.noteCount;
      } else {
        clone[i].noteCount = 0;
        // With no note left to give, the copy becomes a rest: no notes and the note flag cleared.
        clone[i].flags &= ~std::uint32_t(kEntryNoteFlag);
      }
    }
    ASSERT_TRUE(document->SetEntries(simhost::LayerPlace{staff, measure, layer}, clone));
  }
  // Layer 1 is read again and only its note counts and notes are overwritten, so its other fields
  // stay as the host holds them.
  std::vector<EXENTRY> kept = document->Entries(first);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    kept[i].noteCount = source[i].noteCount;
    std::copy(std::begin(source[i].notes), std::end(source[i].notes), std::begin(kept[i].notes));
  }
  ASSERT_TRUE(document->SetEntries(first, kept));
}


// Gathers the notes of the other layers into layer 1's entries at the same
// places, rising, and empties those layers: the way back from a split.
void GatherIntoLayerOne(simhost::Document* document, std::int16_t staff, std::int16_t measure, std::int16_t layers) {
  // Needs each other layer to have as many entries as layer 1, matched by index; rests there have
  // no notes and add nothing. Added notes are numbered on from the entry's count, and each entry
  // is sorted by displacement before it is saved.
  const simhost::LayerPlace first{staff, measure, 0};
  std::vector<EXENTRY> gathered = document->Entries(first);
  for (std::int16_t layer = 1; layer < layers; ++layer) {
    const simhost::LayerPlace place{staff, measure, layer};
    const std::vector<EXENTRY> other = document->Entries(place);
    ASSERT_EQ(gathered.size(), other.size());
    for (std::size_t i = 0; i < other.size(); ++i)
      for (std::int16_t n = 0; n < other[i].noteCount; ++n) {
        EXENTRY& entry = gathered[i];
        entry.notes[entry.noteCount] = other[i].notes[n];
        entry.notes[entry.noteCount].noteID = std::int16_t(entry.noteCount + 1);
        ++entry.noteCount;
      }
    // Saving an empty list leaves the layer with no entries.
    ASSERT_TRUE(document->SetEntries(place, {}));
  }
  for (EXENTRY& entry : gathered)
    std::sort(entry.notes, entry.notes + entry.noteCount,
              [](const EXNOTE& a, const EXNOTE& b) { return a.displacement < b.displacement; });
  ASSERT_TRUE(document->SetEntries(first, gathered));
}

// Answers a note written as a later note of a chord.
std::string ChordNote(const std::string& pitch, int duration, const char* type, int voice = 1,
                      const std::string& extra = std::string(), int staff = 0) {
  std::string note = Note(pitch, duration, type, voice, extra, staff);
  // Puts `<chord/>` straight after the opening tag, so it relies on Note's text starting exactly
  // with `<note>`.
  return note.insert(std::string("<note>").size(), "<chord/>");
}

// Answers what the tool writes for a score it reads and leaves as it is.
std::string WrittenUnchanged(const std::string& document) {
  MxScore score;
  EXPECT_TRUE(musicxml::MxReader::ReadMemory(document, "chords.musicxml", &score));
  simhost::Document host;
  musicxml::MxHostBinding binding;
  EXPECT_TRUE(musicxml::MxHostImport::Import(score, 4, &host, &binding));
  EXPECT_TRUE(musicxml::MxHostExport::Export(host, binding, &score));
  std::string text;
  EXPECT_TRUE(musicxml::MxWriter::WriteText(score, &text));
  return text;
}

TEST(MxHostExport, WritesASplitChordAsVoicesWithItsMarkingsOnLayerOne) {
  const std::string measure =
      "<direction><direction-type><words>dolce</words></direction-type></direction>" +
      Chord("<notations><slur type=\"start\"/><articulations><staccato/></articulations></notations>"
            "<lyric><text>la</text></lyric>") +
      "<direction><direction-type><dynamics><p/></dynamics></direction-type></direction>" +
      Note("D5", 4, "quarter", 1, "<notations><slur type=\"stop\"/></notations>") + Note("rest", 8, "half");
  MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadMemory(testsupport::ScoreWith(measure), "split.musicxml", &score));
  // Notes are compared without their layers, since the split changes the layers but must keep the
  // pitches and times.
  const std::vector<std::string> notesBefore = MxEventList::NotesWithoutLayers(score);
  simhost::Document document;
  musicxml::MxHostBinding binding;
  ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
  SplitLayerOne(&document, 1, 1, 3);
  // Layer 1 of staff 1, measure 1 was rewritten, so the export must not treat it as unchanged.
  EXPECT_FALSE(musicxml::MxHostExport::IsUnchanged(document, binding, 1, 1));
  ASSERT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
  std::string text;
  ASSERT_TRUE(musicxml::MxWriter::WriteText(score, &text));
  MxScore after;
  // The written text is read back, so the checks below look at the score a reader would get.
  ASSERT_TRUE(musicxml::MxReader::ReadMemory(text, "after.musicxml", &after));
  EXPECT_EQ("", MxEventList::Compare(notesBefore, MxEventList::NotesWithoutLayers(after)));

  const auto& events = after.parts[0].measures[0].events;
  std::vector<std::string> layers(3);
  for (const auto& event : events) {
    ASSERT_GE(event.layer, 1);
    ASSERT_LE(event.layer, 3);
    EXPECT_EQ(event.layer, event.voice) << "layer L of staff 1 is voice L";
    std::string& line = layers[std::size_t(event.layer - 1)];
    // Each event adds "r " for a rest, or its first note's step letter, to its layer's line.
    line += event.rest ? "r " : std::string(1, event.notes[0].pitch.step) + " ";
    // Only layer 1 may carry the chord's lyric, slur or articulations.
    if (event.layer != 1)
      for (const auto& note : event.notes) {
        EXPECT_FALSE(note.source.child("lyric"));
        for (pugi::xml_node notations : note.source.children("notations")) {
          EXPECT_FALSE(notations.child("slur"));
          EXPECT_FALSE(notations.child("articulations"));
        }
      }
  }
  // Layer 1 keeps the top note G, then D, then the half rest; the lower layers get rests wherever
  // the split had no note for them.
  EXPECT_EQ("G D r ", layers[0]);
  EXPECT_EQ("E r r ", layers[1]);
  EXPECT_EQ("C r r ", layers[2]);
  // Layer 1's G carries the chord's slur, staccato, lyric, and the accent that was on E; E keeps no accent.
  EXPECT_NE(std::string::npos, text.find("<staccato />"));
  // Takes the G note's text from its step to its `</note>`; the markings checked below are written
  // after the pitch.
  const std::size_t g = text.find("<step>G</step>");
  const std::size_t nextNote = text.find("</note>", g);
  const std::string gNote = text.substr(g, nextNote - g);
  EXPECT_NE(std::string::npos, gNote.find("<slur type=\"start\" />")) << gNote;
  EXPECT_NE(std::string::npos, gNote.find("<accent />")) << gNote;
  EXPECT_NE(std::string::npos, gNote.find("<text>la</text>")) << gNote;
  EXPECT_NE(std::string::npos, gNote.find("<accidental>natural</accidental>")) << gNote;
  // find equals rfind only when the accent occurs once; the line above has already shown that it
  // is there.
  EXPECT_EQ(text.find("<accent />"), text.rfind("<accent />")) << "the accent is written once";
  // The directions keep their positions.
  std::vector<std::string> elements;
  for (const auto& line : MxEventList::Of(after))
    if (line.find("<direction>") != std::string::npos) elements.push_back(line.substr(0, line.find(" <")));
  // "dolce" stays at the start and the "p" stays one quarter later, after the chord.
  EXPECT_EQ((std::vector<std::string>{"P1 m1 @0", "P1 m1 @1"}), elements);
}

TEST(MxHostExport, WritesPlaceholderRestsBackWhereTheirLayerIsStillEmpty) {
  // Voice 2 holds only unprinted rests in both measures; the command fills layer 2 of measure 1 only.
  const std::string placeholder = "<note print-object=\"no\"><rest/><duration>16</duration><voice>2</voice>"
                                  "<type>whole</type></note>";
  // A two-note chord filling the measure, then a backup of 16 so voice 2's rest starts at the
  // measure's beginning.
  const std::string chord = Note("C4", 16, "whole") +
                            "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>16</duration>"
                            "<voice>1</voice><type>whole</type></note><backup><duration>16</duration></backup>";
  MxScore score;
  ASSERT_TRUE(musicxml::MxReader::ReadMemory(testsupport::ScoreWith(chord + placeholder, chord + placeholder),
                                             "placeholders.musicxml", &score));
  simhost::Document document;
  musicxml::MxHostBinding binding;
  ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
  // The host's layer 2 is empty: the placeholders are kept aside.
  for (std::int16_t measure = 1; measure <= 2; ++measure) {
    EXPECT_TRUE(document.Entries(simhost::LayerPlace{1, measure, 1}).empty()) << measure;
    // The unprinted rests are kept in the binding's placeholder map, keyed by the layer they stood
    // for.
    EXPECT_EQ(1u, binding.placeholders.count(simhost::LayerPlace{1, measure, 1})) << measure;
  }
  // Splitting measure 1 into 2 layers moves C4, the lower note, into layer 2, so that layer is no
  // longer empty.
  SplitLayerOne(&document, 1, 1, 2);
  ASSERT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
  std::string text;
  ASSERT_TRUE(musicxml::MxWriter::WriteText(score, &text));
  const std::size_t second = text.find("<measure number=\"2\"");
  ASSERT_NE(std::string::npos, second);
  const std::string first = text.substr(0, second);
  // In measure 1 the layer now holds music, so the placeholder rest must not come back.
  EXPECT_EQ(std::string::npos, first.find("print-object")) << first;
  EXPECT_NE(std::string::npos, first.find("<step>C</step>")) << first;
  const std::string written = text.substr(second);
  // Measure 2's layer 2 is still empty, so its unprinted rest is written again, in the writer's
  // indented layout.
  EXPECT_NE(std::string::npos, written.find("<note print-object=\"no\">\n        <rest />")) << written;
  EXPECT_EQ(written.find("print-object"), written.rfind("print-object")) << "written back once";
}

TEST(MxHostExport, WritesLayersGatheredIntoChordsAsTheChordsAreWritten) {
  // Each case: the music written as chords, and as a split writes it: layer 1
  // the upper notes with the chord's markings, the lower ones in a voice of
  // their own, the elements among the notes after both voices.
  const std::string p = "<direction><direction-type><dynamics><p/></dynamics></direction-type></direction>";
  const std::string pedal = "<direction><direction-type><pedal type=\"start\"/></direction-type>"
                            "<staff>2</staff></direction>";
  const std::string lyric = "<lyric><text>la</text></lyric>";
  const std::string ornament = "<notations><ornaments><tremolo type=\"single\">2</tremolo></ornaments></notations>";
  const std::string top = "<notations><non-arpeggiate type=\"top\"/></notations>";
  const std::string bottom = "<notations><non-arpeggiate type=\"bottom\"/></notations>";
  struct Case {
    const char* name;
    std::string chords;
    std::string layers;
    int staves;
    std::string second;  // a measure left as it is, in both
  };
  const Case cases[] = {
      {"a direction between two chords, a lyric and an ornament on the first note",
       Note("C4", 4, "quarter", 1, ornament + lyric) + ChordNote("E4", 4, "quarter") + p + Note("D4", 4, "quarter") +
           ChordNote("F4", 4, "quarter") + Note("rest", 8, "half"),
       Note("E4", 4, "quarter", 1, ornament + lyric) + Note("F4", 4, "quarter") + Note("rest", 8, "half") +
           "<backup><duration>16</duration></backup>" + Note("C4", 4, "quarter", 2) + Note("D4", 4, "quarter", 2) +
           Note("rest", 8, "half", 2) + "<backup><duration>12</duration></backup>" + p,
       1, ""},
      {"a non-arpeggiate mark goes to the end of the chord it names",
       Note("C4", 16, "whole", 1, bottom) + ChordNote("E4", 16, "whole", 1, top),
       Note("E4", 16, "whole", 1, top + bottom) + "<backup><duration>16</duration></backup>" +
           Note("C4", 16, "whole", 2),
       1, ""},
      {"voices with lyrics of their own keep them on their notes",
       Note("C4", 16, "whole", 1, "<lyric><text>lo</text></lyric>") + ChordNote("E4", 16, "whole", 1, lyric),
       Note("E4", 16, "whole", 1, lyric) + "<backup><duration>16</duration></backup>" +
           Note("C4", 16, "whole", 2, "<lyric><text>lo</text></lyric>"),
       1, ""},
      {"a score that writes its chords downwards gets its gathered chords written so",
       Note("E4", 16, "whole", 1, lyric) + ChordNote("C4", 16, "whole"),
       Note("E4", 16, "whole", 1, lyric) + "<backup><duration>16</duration></backup>" + Note("C4", 16, "whole", 2),
       1, Note("G4", 16, "whole") + ChordNote("E4", 16, "whole") + ChordNote("C4", 16, "whole")},
      {"a direction of the other staff stays with that staff's music",
       Note("C4", 8, "half", 1, "", 1) + ChordNote("G4", 8, "half", 1, "", 1) + p +
           Note("A4", 8, "half", 1, "", 1) + ChordNote("C5", 8, "half", 1, "", 1) +
           "<backup><duration>16</duration></backup>" + pedal + Note("C3", 16, "whole", 5, "", 2),
       Note("G4", 8, "half", 1, "", 1) + Note("C5", 8, "half", 1, "", 1) +
           "<backup><duration>16</duration></backup>" + Note("C4", 8, "half", 2, "", 1) +
           Note("A4", 8, "half", 2, "", 1) + "<backup><duration>8</duration></backup>" + p +
           "<backup><duration>8</duration></backup>" + pedal + Note("C3", 16, "whole", 5, "", 2),
       2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chord form gets the same second measure and staff count as the layered form, so the two
    // outputs can differ only in measure 1.
    const std::string chords = testsupport::ScoreWith(c.chords, c.second, c.staves);
    MxScore score;
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(testsupport::ScoreWith(c.layers, c.second, c.staves),
                                               "layers.musicxml", &score));
    simhost::Document document;
    musicxml::MxHostBinding binding;
    ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
    // Gathers layer 2 of staff 1, measure 1 into layer 1, the reverse of a split.
    GatherIntoLayerOne(&document, 1, 1, 2);
    ASSERT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
    std::string text;
    ASSERT_TRUE(musicxml::MxWriter::WriteText(score, &text));
    // Compares with the chord form after its own round trip through the tool, so formatting the
    // tool adds is present on both sides.
    EXPECT_EQ(WrittenUnchanged(chords), text);
  }
}

}  // namespace
