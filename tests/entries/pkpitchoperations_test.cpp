// Pitch names, MIDI keys, staff positions and pitch comparison of notes, read
// against the key of the entry's cell, the clef and the staff's transposition
// in the substitute host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "entrytestsupport.h"
#include "simhost/pitch.h"
#include "tonaroframework/entries/pknotepitches.h"

namespace {

class PitchOperations : public EntriesTest {};

// Every key from seven flats to seven sharps holds the same written pitches:
// each note answers its own letter, its whole alteration and its MIDI key,
// whatever the key makes of its record.
TEST_F(PitchOperations, LettersAlterationsAndMidiKeysInEveryKey) {
  struct Note {
    const char* text;
    char letter;
    int alteration;
    int midi;
  };
  const Note notes[] = {{"C4", 'C', 0, 60},  {"D#4", 'D', 1, 63}, {"Eb4", 'E', -1, 63}, {"F#4", 'F', 1, 66},
                        {"Gb4", 'G', -1, 66}, {"A3", 'A', 0, 57}, {"B#4", 'B', 1, 72},  {"Cb5", 'C', -1, 71}};
  std::string music;
  for (const Note& note : notes) music += std::string(music.empty() ? "" : " ") + note.text + "/8";
  score.Staves(1);
  for (std::int32_t fifths = -7; fifths <= 7; ++fifths) {
    score.Measures(1, simhost::TimeSignature(), simhost::MakeKeyValue(fifths));
    Music(1, host.document.MeasureCount(), 1, music);
  }
  LoadedEntries layer(1, 1, 15);
  ASSERT_EQ(layer.Count(), 15 * int(std::size(notes)));
  for (int i = 0; i < layer.Count(); ++i) {
    const Note& expected = notes[i % std::size(notes)];
    SCOPED_TRACE(testing::Message() << expected.text << " in " << (i / int(std::size(notes)) - 7) << " fifths");
    PKNote* note = NoteAt(layer[i], 0);
    EXPECT_EQ(note->CalcPitchChar(), expected.letter);
    EXPECT_EQ(note->CalcWrittenPitchChar(), expected.letter);  // no transposition
    EXPECT_EQ(note->CalcPitchRaiseLower(false), expected.alteration);
    EXPECT_EQ(note->CalcMIDIKey(), expected.midi);
  }
}

TEST_F(PitchOperations, LettersFollowTheRecordsDisplacementFromTheTonic) {
  // A record's displacement counts from the key's tonic; letters wrap around
  // below A and above G.
  struct Case {
    std::uint16_t key;
    std::int16_t displacement;
    char letter;
  };
  const Case cases[] = {{0x0000, -1, 'B'}, {0x0000, 9, 'E'}, {0x0100, -1, 'G'}, {0x0002, 9, 'F'},
                        {0x0100, -8, 'G'}, {0x00FF, 5, 'D'}, {0x0000, -16, 'A'}};
  score.Staves(1);
  for (const Case& c : cases) {
    score.Measures(1, simhost::TimeSignature(), c.key);
    Music(1, host.document.MeasureCount(), 1, "C4/1");
  }
  LoadedEntries layer(1, 1, std::int16_t(std::size(cases)));
  for (int i = 0; i < layer.Count(); ++i) {
    PKNote* note = NoteAt(layer[i], 0);
    note->SetDisplacement(cases[i].displacement);
    note->SetRaiseLower(0);
    EXPECT_EQ(note->CalcPitchChar(), cases[i].letter) << "case " << i;
  }
}

// Concert pitches on transposing staves, read as written. The staff word of
// either packing: bit 13 clear (interval in bits 6-11, fifths in bits 0-5)
// moves the written key; bit 13 set keeps the sounding key.
TEST_F(PitchOperations, WrittenPitchesOnBFlatAndFStaves) {
  struct Case {
    const char* name;
    std::uint16_t transposeWord;
    std::uint16_t key;
    const char* concert;  // the layer's notes as they sound
    const char* written;  // letter and whole alteration as written, per note: "F#", "C", "Bb"
  };
  const Case cases[] = {
      {"B-flat staff, F major written in G major", 0x0042, simhost::MakeKeyValue(-1), "E4/4 Eb4 Bb4 A4",
       "F# F C B"},
      {"F staff, C major written in G major", 0x0101, 0x0000, "C4/4 F4 Bb3 F#4", "G C F C#"},
      {"B-flat staff keeping the sounding key", 0x2201, simhost::MakeKeyValue(-1), "E4/4 Eb4 Bb4 A4",
       "F Fb C Bb"},
  };
  score.Staves(1);
  for (const Case& c : cases) {
    score.Measures(1, simhost::TimeSignature(), c.key);
    Music(1, host.document.MeasureCount(), 1, c.concert);
  }
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(cases[c].name);
    // The transposition belongs to the staff: each case gives it its own.
    simhost::RecordBytes* staffRecord = host.document.Records().FindMutable(simhost::tags::kStaff, simhost::ItemKey(1));
    ASSERT_NE(staffRecord, nullptr);
    std::memcpy(staffRecord->data() + simhost::kStaffTransposeOffset, &cases[c].transposeWord, 2);
    LoadedEntries layer(1, std::int16_t(c + 1), std::int16_t(c + 1));
    std::string written;
    for (int i = 0; i < layer.Count(); ++i) {
      PKNote* note = NoteAt(layer[i], 0);
      written += std::string(written.empty() ? "" : " ") + note->CalcWrittenPitchChar();
      const int alteration = note->CalcPitchRaiseLower(true);
      written += alteration > 0 ? std::string(std::size_t(alteration), '#') : std::string(std::size_t(-alteration), 'b');
    }
    EXPECT_EQ(written, cases[c].written);
  }
}

TEST_F(PitchOperations, LedgerLinesInTrebleAndBass) {
  score.Staves(2).Measures(1);
  ASSERT_TRUE(host.document.SetClef(2, 1, simhost::kClefBass));
  Music(1, 1, 1, "C4/8 D4 E4 F5 G5 A5 B3 A3");
  Music(2, 1, 1, "E2/8 G2 A3 B3 C4 E4 r/4");
  const bool treble[] = {true, false, false, false, false, true, false, true};
  const bool bass[] = {true, false, false, false, true, true, false};
  LoadedEntries trebleLayer(1, 1, 1);
  LoadedEntries bassLayer(2, 1, 1);
  for (int i = 0; i < trebleLayer.Count(); ++i)
    EXPECT_EQ(NoteAt(trebleLayer[i], 0)->CalcOnLedgerLine(), treble[i]) << "treble entry " << i;
  for (int i = 0; i < bassLayer.Count() - 1; ++i)
    EXPECT_EQ(NoteAt(bassLayer[i], 0)->CalcOnLedgerLine(), bass[i]) << "bass entry " << i;
  // An entry the host exempts never counts as on a ledger line.
  EXPECT_TRUE(NoteAt(trebleLayer[0], 0)->CalcOnLedgerLine());
  trebleLayer[0]->GetRecord()->flags2 = std::uint16_t(trebleLayer[0]->GetRecord()->flags2 | kEntryLedgerExemption);
  EXPECT_FALSE(NoteAt(trebleLayer[0], 0)->CalcOnLedgerLine());
}

TEST_F(PitchOperations, ActualDisplacementAddsClefOffsetAndKeyTonic) {
  score.Staves(2).Measures(1).Measures(1, simhost::TimeSignature(), simhost::MakeKeyValue(1));
  ASSERT_TRUE(host.document.SetClef(2, 1, simhost::kClefBass));
  Music(1, 1, 1, "C4/1");
  Music(1, 2, 1, "G4/1");
  Music(2, 1, 1, "C4/1");
  Music(2, 2, 1, "G4/1");
  LoadedEntries treble(1, 1, 2);
  LoadedEntries bass(2, 1, 2);
  // Displacement 0 in C major and in G major: the tonic sits at the clef offset plus the key's steps.
  EXPECT_EQ(NoteAt(treble[0], 0)->CalcActualDisplacement(), -10);
  EXPECT_EQ(NoteAt(treble[1], 0)->CalcActualDisplacement(), -6);
  EXPECT_EQ(NoteAt(bass[0], 0)->CalcActualDisplacement(), 2);
  EXPECT_EQ(NoteAt(bass[1], 0)->CalcActualDisplacement(), 6);
  // A transposing staff adds its interval: concert E4 in G major on a B-flat
  // staff stands where F4 does.
  ASSERT_TRUE(score.Transposition(2, 1, 2));
  NoteAt(bass[1], 0)->SetDisplacement(-2);
  EXPECT_EQ(NoteAt(bass[1], 0)->CalcActualDisplacement(), 5);
  // A clef without definition adds nothing.
  treble[0]->GetRecord()->clefIndex = 99;
  EXPECT_EQ(NoteAt(treble[0], 0)->CalcActualDisplacement(), 0);
}

TEST_F(PitchOperations, IdenticalPitchAcrossKeysEnharmonicsAndOctaves) {
  score.Staves(1).Measures(1).Measures(1, simhost::TimeSignature(), simhost::MakeKeyValue(-5));
  Music(1, 1, 1, "C#4/4 Db4 C4 F#4");
  Music(1, 2, 1, "Db4/4 C#4 C5 F#4");
  LoadedEntries layer(1, 1, 2);
  auto note = [&](int entry) { return NoteAt(layer[entry], 0); };
  struct Case {
    int first, second;
    bool identical;
  };
  const Case cases[] = {
      {0, 1, false},  // same key: C#4 and Db4 differ in displacement
      {0, 0, true},
      {0, 4, true},   // keys differ: C#4 and Db4 sound alike
      {0, 5, true},   // C#4 in both keys
      {2, 6, false},  // C4 and C5: an octave apart
      {3, 7, true},   // F#4 in both keys
  };
  for (const Case& c : cases)
    EXPECT_EQ(note(c.first)->IsIdenticalPitch(note(c.second)), c.identical) << c.first << " vs " << c.second;
  EXPECT_FALSE(note(0)->IsIdenticalPitch(nullptr));

  // A detached pitch compares by displacement and alteration, whatever the key.
  PKNotePitch copy(note(4));
  EXPECT_TRUE(copy.IsIdenticalPitch(note(4)));
  EXPECT_TRUE(note(4)->IsIdenticalPitch(&copy));
  EXPECT_TRUE(note(2)->IsIdenticalPitch(&copy));   // C4 in C major has the same record as Db4 in D-flat major
  EXPECT_FALSE(note(0)->IsIdenticalPitch(&copy));  // C#4 in C major: another alteration
}

TEST_F(PitchOperations, FindPitchAndAddPitches) {
  score.Staves(1).Measures(1);
  Music(1, 1, 1, "C4-E4/4 E4-G4/4 C4-D4-E4-F4-G4-A4-B4-C5-D5-E5-F5/4 r/4");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  PKNoteEntry* other = layer[1];
  PKNoteEntry* eleven = layer[2];
  PKNoteEntry* rest = layer[3];

  EXPECT_EQ(chord->FindPitch(NoteAt(other, 0)), NoteAt(chord, 1));  // E4
  EXPECT_EQ(chord->FindPitch(NoteAt(other, 1)), nullptr);           // G4
  EXPECT_EQ(rest->FindPitch(NoteAt(chord, 0)), nullptr);

  EXPECT_EQ(chord->AddPitches(other, true), 1);  // E4 is there: only G4 comes
  EXPECT_EQ(Displacements(chord), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(chord->AddPitches(other, true), 0);  // every pitch is there now
  EXPECT_EQ(chord->AddPitches(other, false), 2);
  EXPECT_EQ(Displacements(chord), (std::vector<int>{0, 2, 4, 2, 4}));

  // Twelve notes at most: the first refusal ends the additions.
  std::unique_ptr<PKNotePitches> pitches(other->CreateNotePitches());
  EXPECT_EQ(eleven->AddPitches(pitches.get(), false), 1);
  EXPECT_EQ(eleven->GetCount(), 12);

  EXPECT_EQ(rest->AddPitches(other, false), 0);
  EXPECT_EQ(other->AddPitches(rest, false), 0);
  EXPECT_EQ(rest->AddPitches(pitches.get(), false), 0);
}

// Across keys a pitch is skipped when it sounds as a note of the entry, not
// when its record matches one: the source's C4 in G major is the target's C4,
// its A4 shares the D4's displacement but not its pitch. What is added is the
// pitch as AddPitch takes it, displacement and alteration as they are.
TEST_F(PitchOperations, AddPitchesFromAnEntryInAnotherKeySkipsBySoundingPitch) {
  score.Staves(1).Measures(1).Measures(1, simhost::TimeSignature(), simhost::MakeKeyValue(1));
  Music(1, 1, 1, "C4/4 D4/4 r/4 r/4");
  Music(1, 2, 1, "C4-A4/4 r/4 r/4 r/4");
  LoadedEntries layer(1, 1, 2);
  PKNoteEntry* c4 = layer[0];
  PKNoteEntry* d4 = layer[1];
  PKNoteEntry* source = layer[4];
  ASSERT_EQ(source->GetCount(), 2);
  const int a4 = NoteAt(source, 1)->GetDisplacement();
  ASSERT_EQ(a4, NoteAt(d4, 0)->GetDisplacement()) << "the source's A4 is recorded as the target's D4";
  ASSERT_NE(NoteAt(source, 0)->GetDisplacement(), NoteAt(c4, 0)->GetDisplacement());

  EXPECT_EQ(c4->AddPitches(source, true), 1);  // C4 is there already
  EXPECT_EQ(Displacements(c4), (std::vector<int>{0, a4}));
  EXPECT_EQ(d4->AddPitches(source, true), 2);  // neither C4 nor A4 sounds as D4
}

// An entry given itself adds nothing when skipping pitches it has, and each of
// its notes once otherwise.
TEST_F(PitchOperations, AddPitchesFromTheEntryItself) {
  score.Staves(1).Measures(1);
  Music(1, 1, 1, "C4-E4-G4/4 r/4 r/4 r/4");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  EXPECT_EQ(chord->AddPitches(chord, true), 0);
  EXPECT_EQ(chord->AddPitches(chord, false), 3);
  EXPECT_EQ(Displacements(chord), (std::vector<int>{0, 2, 4, 0, 2, 4}));
}

}  // namespace
