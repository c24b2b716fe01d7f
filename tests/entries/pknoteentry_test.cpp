// Note entries over frames loaded from the substitute host.
#include "tonaroframework/entries/pknoteentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "entrytestsupport.h"
#include "tonaroframework/entries/pknotepitches.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaropdk/hkservices.h"

namespace {

using Ints = std::vector<int>;

// Each case gets two staves of four measures, so tests can reach a second staff and later
// measures.
class PKNoteEntryTest : public EntriesTest {
 protected:
  void SetUp() override { score.Staves(2).Measures(4); }
};

// The entries are a chord, a quarter rest and a half note. The half note starts at 1024 + 1024 =
// 2048 and lasts 2048. Displacements count from C4, so C4, E4 and G4 give 0, 2 and 4.
TEST_F(PKNoteEntryTest, NoteObjectsViewTheNoteRecordsInOrder) {
  Music(1, 1, 1, "C4-E4-G4/4 r/4 D4/2");
  LoadedEntries layer(1, 1, 1);
  ASSERT_EQ(layer.Count(), 3);
  PKNoteEntry* chord = layer[0];
  EXPECT_STREQ(chord->ClassName(), "PKNoteEntry");
  EXPECT_TRUE(chord->IsNote());
  // The collection's count follows the record's note count.
  EXPECT_EQ(chord->GetCount(), chord->GetRecord()->noteCount);
  EXPECT_EQ(Displacements(chord), (Ints{0, 2, 4}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(NoteAt(chord, i)->GetIndex(), i);
    EXPECT_EQ(NoteAt(chord, i)->GetEntry(), chord);
    EXPECT_EQ(NoteAt(chord, i)->GetNoteRecord(), &chord->GetRecord()->notes[i]);
  }
  // A rest has no note objects.
  EXPECT_TRUE(layer[1]->IsRest());
  EXPECT_EQ(layer[1]->GetCount(), 0);
  EXPECT_EQ(layer[2]->GetMeasurePos(), 2048);
  EXPECT_EQ(layer[2]->GetDuration(), 2048);
  EXPECT_EQ(layer[2]->GetMeasure(), 1);
  EXPECT_EQ(layer[2]->GetStaff(), 1);
  EXPECT_NE(layer[2]->GetEntryNumber(), 0u);
}

// The collection is built from the record's note count, clamped between 0 and 12. So 40 gives 12
// and -3 gives 0.
TEST_F(PKNoteEntryTest, NoteCollectionNeverReachesPastTwelveRecords) {
  Music(1, 1, 1, "C4-E4/1");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* entry = layer[0];
  entry->GetRecord()->noteCount = 40;
  entry->_UpdateNoteCollection();
  EXPECT_EQ(entry->GetCount(), 12);
  entry->GetRecord()->noteCount = -3;
  entry->_UpdateNoteCollection();
  EXPECT_EQ(entry->GetCount(), 0);
}

// Note objects are made when first asked for: edits to the record before
// that, and reloads, are what the first look sees; edits after it go through
// the objects or _UpdateNoteCollection as before.
TEST_F(PKNoteEntryTest, NotesAreMadeFromTheRecordAsItIsWhenFirstAskedFor) {
  // The single note's record is turned into two notes (displacements 5 and 7) before anyone asks
  // for its notes, so the first look builds objects from the edited record.
  Music(1, 1, 1, "C4-E4-G4/2 D4/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  PKNoteEntry* single = layer[1];
  ASSERT_TRUE(chord->_ElementsDeferred());
  single->GetRecord()->notes[0].displacement = 5;
  single->GetRecord()->notes[1] = single->GetRecord()->notes[0];
  single->GetRecord()->notes[1].displacement = 7;
  single->GetRecord()->noteCount = 2;
  // An update before the objects exist keeps them deferred.
  single->_UpdateNoteCollection();
  ASSERT_TRUE(single->_ElementsDeferred());
  EXPECT_EQ(Displacements(single), (Ints{5, 7}));
  EXPECT_EQ(Displacements(chord), (Ints{0, 2, 4}));
  // Once the chord's objects are made, a record edit alone leaves the count at 3. Only
  // _UpdateNoteCollection rebuilds them from the record's new count of 1.
  chord->GetRecord()->noteCount = 1;
  EXPECT_EQ(chord->GetCount(), 3);  // made: the objects change only with the entry's own calls
  chord->_UpdateNoteCollection();
  EXPECT_EQ(Displacements(chord), (Ints{0}));
}

// FindLowestNote / FindHighestNote over chords, with the tie rules.
struct PitchSearchCase {
  const char* chord;
  // Indices point into the chord as written, not into pitch order.
  int lowest;   // index of the note FindLowestNote(null) answers
  int highest;  // index of the note FindHighestNote(null) answers
};

TEST_F(PKNoteEntryTest, LowestAndHighestNoteFollowPitchThenAlteration) {
  // When pitches tie fully (E4-E4), both searches answer the first note. A single note is both the
  // lowest and the highest.
  const PitchSearchCase cases[] = {
      {"C4-E4-G4/1", 0, 2},
      {"G4-C4-E4/1", 1, 0},
      {"Fb4-F#4/1", 0, 1},  // same step: the lower alteration is lower
      {"F#4-Fb4/1", 1, 0},
      {"E4-E4/1", 0, 0},    // a full tie keeps the earlier note both ways
      {"D4/1", 0, 0},
  };
  // Each case rewrites measure 1 and loads it afresh, so the entry objects from one case are never
  // reused in the next.
  for (const PitchSearchCase& c : cases) {
    SCOPED_TRACE(c.chord);
    Music(1, 1, 1, c.chord);
    LoadedEntries layer(1, 1, 1);
    PKNoteEntry* entry = layer[0];
    EXPECT_EQ(entry->FindLowestNote(nullptr), NoteAt(entry, c.lowest));
    EXPECT_EQ(entry->FindHighestNote(nullptr), NoteAt(entry, c.highest));
    EXPECT_EQ(entry->CalcLowestNote(), NoteAt(entry, c.lowest));
    EXPECT_EQ(entry->CalcHighestNote(), NoteAt(entry, c.highest));
  }
}

// Given a note, FindLowestNote steps to the next note above it and FindHighestNote to the next
// below. Both answer null past the ends of the chord.
TEST_F(PKNoteEntryTest, BoundedSearchesStepThroughTheChord) {
  Music(1, 1, 1, "C4-E4-G4/2 E4-E4/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  PKNote* c = NoteAt(chord, 0);
  PKNote* e = NoteAt(chord, 1);
  PKNote* g = NoteAt(chord, 2);
  EXPECT_EQ(chord->FindLowestNote(c), e);
  EXPECT_EQ(chord->FindLowestNote(e), g);
  EXPECT_EQ(chord->FindLowestNote(g), nullptr);
  EXPECT_EQ(chord->FindHighestNote(g), e);
  EXPECT_EQ(chord->FindHighestNote(c), nullptr);

  // A pitch held twice is visited once when walking up from the bottom.
  PKNoteEntry* unison = layer[1];
  // From the first E4 the upward walk skips the second E4, since it is not higher, and ends.
  PKNote* first = unison->FindLowestNote(nullptr);
  EXPECT_EQ(first, NoteAt(unison, 0));
  EXPECT_EQ(unison->FindLowestNote(first), nullptr);
}

// A rest gives null notes and 0 for both its highest displacement and its displacement range.
TEST_F(PKNoteEntryTest, SearchesOfARestFindNothing) {
  Music(1, 1, 1, "r/1");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* rest = layer[0];
  EXPECT_EQ(rest->CalcLowestNote(), nullptr);
  EXPECT_EQ(rest->CalcHighestNote(), nullptr);
  EXPECT_EQ(rest->FindLowestNote(nullptr), nullptr);
  EXPECT_EQ(rest->FindDisplacement(0), nullptr);
  EXPECT_EQ(rest->CalcHighestDisplacement(), 0);
  EXPECT_EQ(rest->CalcDisplacementRange(), 0);
}

// The B3-E4-E4 chord has displacements -1, 2 and 2, so the highest is 2 and the range is 2 - (-1)
// = 3. The A3-B3 chord has -2 and -1, so its highest is -1.
TEST_F(PKNoteEntryTest, DisplacementQueries) {
  Music(1, 1, 1, "B3-E4-E4/2 A3-B3/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  EXPECT_EQ(chord->CalcHighestDisplacement(), 2);
  EXPECT_EQ(chord->CalcDisplacementRange(), 3);
  EXPECT_EQ(chord->FindDisplacement(2), NoteAt(chord, 1));  // the first of the two
  EXPECT_EQ(chord->FindDisplacement(5), nullptr);
  EXPECT_EQ(layer[1]->CalcHighestDisplacement(), -1);       // all below the tonic
}

TEST_F(PKNoteEntryTest, DeleteNoteOfAChordKeepsTheOthersAsTheyWere) {
  Music(1, 1, 1, "C4-E4-G4/1");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  // The accidental bit on G4 lets the test check that the moved record keeps every field byte for
  // byte.
  chord->GetRecord()->notes[2].flags |= kNoteAccidentalFlag;
  const EXNOTE lowest = chord->GetRecord()->notes[0];
  const EXNOTE highest = chord->GetRecord()->notes[2];

  // After the middle note is deleted, the later record moves down a slot unchanged, and its ID 3
  // is kept rather than renumbered.
  EXPECT_TRUE(chord->DeleteNote(NoteAt(chord, 1)));
  EXPECT_TRUE(chord->IsNote());
  EXPECT_EQ(chord->GetRecord()->noteCount, 2);
  ASSERT_EQ(chord->GetCount(), 2);
  EXPECT_EQ(std::memcmp(&chord->GetRecord()->notes[0], &lowest, sizeof(EXNOTE)), 0);
  EXPECT_EQ(std::memcmp(&chord->GetRecord()->notes[1], &highest, sizeof(EXNOTE)), 0);
  EXPECT_EQ(NoteIDs(chord), (Ints{1, 3}));
  EXPECT_EQ(NoteAt(chord, 1)->GetIndex(), 1);

  // Saving writes the changed record back, and the host then describes the measure as the two
  // remaining notes.
  ASSERT_TRUE(layer.Save());
  EXPECT_EQ(score.Describe(1, 1, 1), "C4-G4/1");
}

TEST_F(PKNoteEntryTest, DeletingTheLastNoteMakesARest) {
  Music(1, 1, 1, "D4/2 E4/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* entry = layer[0];
  // The tuplet bit is set with the others to show that deleting the last note clears only the
  // note-related flags.
  entry->GetRecord()->flags |=
      kEntryNoteDetailFlag | kEntrySpecialAltsFlag | kEntryArticulationFlag | kEntryTupletFlag;
  EXPECT_TRUE(entry->DeleteNote(NoteAt(entry, 0)));
  EXPECT_TRUE(entry->IsRest());
  EXPECT_EQ(entry->GetCount(), 0);
  EXPECT_EQ(entry->GetRecord()->noteCount, 0);
  EXPECT_EQ(entry->GetRecord()->flags & (kEntryNoteDetailFlag | kEntrySpecialAltsFlag | kEntryArticulationFlag),
            0u);
  EXPECT_NE(entry->GetRecord()->flags & kEntryTupletFlag, 0u);
  EXPECT_EQ(entry->GetDuration(), 2048);
}

// Neither a note of another entry nor null is accepted, and both entries keep their notes.
TEST_F(PKNoteEntryTest, DeleteNoteRefusesANoteOfAnotherEntry) {
  Music(1, 1, 1, "C4-E4/2 G4/2");
  LoadedEntries layer(1, 1, 1);
  EXPECT_FALSE(layer[0]->DeleteNote(NoteAt(layer[1], 0)));
  EXPECT_FALSE(layer[0]->DeleteNote(nullptr));
  EXPECT_EQ(layer[0]->GetCount(), 2);
  EXPECT_EQ(layer[1]->GetCount(), 1);
  EXPECT_TRUE(layer[1]->IsNote());
}

TEST_F(PKNoteEntryTest, AddNewNoteTakesTheSmallestFreeID) {
  Music(1, 1, 1, "C4-E4/2 C4-E4/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* entry = layer[0];
  // With IDs 1 and 3 taken, the first gap is 2.
  entry->GetRecord()->notes[1].noteID = 3;
  // The new note is appended at the end, index 2, with displacement 0 and flags holding only
  // kNoteCreatedFlag.
  PKNote* added = entry->AddNewNote();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetNoteID(), 2);
  EXPECT_EQ(added->GetIndex(), 2);
  EXPECT_EQ(added->GetDisplacement(), 0);
  EXPECT_EQ(std::uint32_t(added->GetNoteRecord()->flags), kNoteCreatedFlag);
  EXPECT_EQ(entry->GetCount(), 3);
  EXPECT_EQ(entry->GetRecord()->noteCount, 3);
  // IDs 1, 2, 3 are taken now: the next one is 4, found after restarting the search.
  layer[1]->GetRecord()->notes[0].noteID = 2;
  layer[1]->GetRecord()->notes[1].noteID = 1;
  EXPECT_EQ(layer[1]->AddNewNote()->GetNoteID(), 3);
  EXPECT_EQ(entry->AddNewNote()->GetNoteID(), 4);
}

// At twelve notes the entry refuses a new one and leaves its record untouched byte for byte. A
// rest refuses too.
TEST_F(PKNoteEntryTest, AddNewNoteStopsAtTwelveNotesAndOnRests) {
  Music(1, 1, 1, "C4-D4-E4-F4-G4-A4-B4-C5-D5-E5-F5-G5/2 r/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* full = layer[0];
  ASSERT_EQ(full->GetCount(), 12);
  const EXENTRY before = *full->GetRecord();
  EXPECT_EQ(full->AddNewNote(), nullptr);
  EXPECT_EQ(full->GetCount(), 12);
  EXPECT_EQ(std::memcmp(&before, full->GetRecord(), sizeof(EXENTRY)), 0);
  EXPECT_EQ(layer[1]->AddNewNote(), nullptr);
  EXPECT_EQ(layer[1]->GetRecord()->noteCount, 0);
}

// AddPitch appends a note carrying the source's displacement (3) and alteration (1) under the
// entry's next free ID (2). A rest or a null source is refused.
TEST_F(PKNoteEntryTest, AddPitchCopiesPitchOnlyIntoNoteEntries) {
  Music(1, 1, 1, "C4/2 r/2");
  Music(1, 2, 1, "F#4/1");
  LoadedEntries layer(1, 1, 2);
  PKNote* sharp = NoteAt(layer[2], 0);
  EXPECT_TRUE(layer[0]->AddPitch(sharp));
  ASSERT_EQ(layer[0]->GetCount(), 2);
  EXPECT_EQ(NoteAt(layer[0], 1)->GetDisplacement(), 3);
  EXPECT_EQ(NoteAt(layer[0], 1)->GetRaiseLower(), 1);
  EXPECT_EQ(NoteAt(layer[0], 1)->GetNoteID(), 2);
  EXPECT_FALSE(layer[1]->AddPitch(sharp));
  EXPECT_FALSE(layer[0]->AddPitch(nullptr));
}

// Clearing empties the notes and the note count, but the entry still counts as a note entry.
TEST_F(PKNoteEntryTest, ClearPitchesLeavesTheKindOfEntry) {
  Music(1, 1, 1, "C4-E4/1");
  LoadedEntries layer(1, 1, 1);
  layer[0]->ClearPitches();
  EXPECT_EQ(layer[0]->GetCount(), 0);
  EXPECT_EQ(layer[0]->GetRecord()->noteCount, 0);
  EXPECT_TRUE(layer[0]->IsNote());
}

// CopyNote replaces all of the target's notes with one copy of the source, keeping its
// displacement of 5 and its tie flag, under ID 1.
TEST_F(PKNoteEntryTest, CopyNoteLeavesOneNoteWithID1) {
  Music(1, 1, 1, "C4-E4-G4/2 D4-A4/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* target = layer[0];
  PKNote* source = NoteAt(layer[1], 1);  // A4, ID 2
  source->SetTie(true);
  target->CopyNote(source);
  ASSERT_EQ(target->GetCount(), 1);
  EXPECT_EQ(target->GetRecord()->noteCount, 1);
  EXPECT_EQ(NoteAt(target, 0)->GetDisplacement(), 5);
  EXPECT_EQ(NoteAt(target, 0)->GetNoteID(), 1);
  EXPECT_TRUE(NoteAt(target, 0)->GetTie());
  // The copied note may be one of the entry's own.
  layer[1]->CopyNote(NoteAt(layer[1], 1));
  EXPECT_EQ(Displacements(layer[1]), (Ints{5}));
  EXPECT_EQ(NoteIDs(layer[1]), (Ints{1}));
}

// The bytes MoveLowestNote must leave: those of the two calls it stands for.
struct NoteBytes {
  // These are the only fields compared between the two routes: the count, the entry flags and the
  // whole note array.
  std::int16_t noteCount;
  std::uint32_t flags;
  EXNOTE notes[kMaxEntryNotes];
};

NoteBytes BytesOf(const PKNoteEntry* entry) {
  NoteBytes bytes;
  // Zeroing first makes every byte of the returned value defined.
  std::memset(&bytes, 0, sizeof bytes);
  bytes.noteCount = entry->GetRecord()->noteCount;
  bytes.flags = entry->GetRecord()->flags;
  // All kMaxEntryNotes slots are copied, not only the first noteCount, so leftover slots past the
  // count must match too.
  std::memcpy(bytes.notes, entry->GetRecord()->notes, sizeof bytes.notes);
  return bytes;
}

bool SameBytes(const NoteBytes& a, const NoteBytes& b) {
  // Members are compared one at a time so that any padding between them is never compared.
  return a.noteCount == b.noteCount && a.flags == b.flags && std::memcmp(a.notes, b.notes, sizeof a.notes) == 0;
}

TEST_F(PKNoteEntryTest, MoveLowestNoteIsCopyNoteThenDeleteNoteOfTheLowest) {
  // Each chord gives its notes away from the bottom until it is a rest; staff
  // 1 through the two calls, staff 2 through MoveLowestNote, with its note
  // objects made beforehand or not.
  const char* const chords[] = {"G4-C4-E4-B4", "F#4-Fb4-F4", "E4-E4", "C5-C4-C5", "D4"};
  for (const char* chord : chords) {
    for (const bool objectsMade : {false, true}) {
      SCOPED_TRACE(std::string(chord) + (objectsMade ? ", note objects made" : ", note objects not made"));
      Music(1, 1, 1, std::string(chord) + "/2 A3/2");
      Music(2, 1, 1, std::string(chord) + "/2 A3/2");
      LoadedEntries calls(1, 1, 1);
      LoadedEntries moves(2, 1, 1);
      // Asking for the count makes the note objects, so the move then runs on made objects.
      // Without this it runs on deferred ones.
      if (objectsMade) {
        ASSERT_GT(moves[0]->GetCount(), 0);
      }
      // Each turn removes one note from both routes. The loop ends when staff 1's entry becomes a
      // rest, and the staff-2 entry must match it after every step.
      while (calls[0]->IsNote()) {
        PKNote* lowest = calls[0]->FindLowestNote(nullptr);
        calls[1]->CopyNote(lowest);
        calls[0]->DeleteNote(lowest);
        ASSERT_TRUE(moves[0]->MoveLowestNote(moves[1]));
        EXPECT_TRUE(SameBytes(BytesOf(calls[0]), BytesOf(moves[0])));
        EXPECT_TRUE(SameBytes(BytesOf(calls[1]), BytesOf(moves[1])));
        EXPECT_EQ(Displacements(moves[0]), Displacements(calls[0]));
        EXPECT_EQ(NoteIDs(moves[1]), NoteIDs(calls[1]));
      }
      EXPECT_TRUE(moves[0]->IsRest());
      EXPECT_FALSE(moves[0]->MoveLowestNote(moves[1])) << "a rest has no note to give";
    }
  }
}

// The entry itself and null are both refused with the bytes unchanged. A shallow clone is a
// different object, so it is accepted, and afterwards the entry reads only E4.
TEST_F(PKNoteEntryTest, MoveLowestNoteRefusesItselfAndNoTarget) {
  Music(1, 1, 1, "C4-E4/2 r/2");
  LoadedEntries layer(1, 1, 1);
  const NoteBytes before = BytesOf(layer[0]);
  EXPECT_FALSE(layer[0]->MoveLowestNote(layer[0]));
  EXPECT_FALSE(layer[0]->MoveLowestNote(nullptr));
  EXPECT_TRUE(SameBytes(before, BytesOf(layer[0])));
  // Another view of the same record goes through the note objects.
  std::unique_ptr<PKNoteEntry> view(layer[0]->CreateShallowClone());
  EXPECT_TRUE(layer[0]->MoveLowestNote(view.get()));
  EXPECT_EQ(Displacements(layer[0]), (Ints{2}));
}

// CountNotes answers from the record, so the objects stay deferred both before and after it.
// GetCount then makes them.
TEST_F(PKNoteEntryTest, CountNotesAnswersTheCountWithoutMakingTheNotes) {
  Music(1, 1, 1, "C4-E4-G4/4 r/4 D4/2");
  LoadedEntries layer(1, 1, 1);
  const int expected[] = {3, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(layer[i]->CountNotes(), expected[i]);
    EXPECT_TRUE(layer[i]->_ElementsDeferred());
    EXPECT_EQ(layer[i]->GetCount(), expected[i]);
    EXPECT_EQ(layer[i]->CountNotes(), expected[i]);
  }
  // Once made, the objects are what is counted.
  layer[0]->DeleteNote(NoteAt(layer[0], 1));
  EXPECT_EQ(layer[0]->CountNotes(), 2);
}

TEST_F(PKNoteEntryTest, CopyNotesAndCopyEntry) {
  Music(1, 1, 1, "C4-E4-G4/2 r/4 D4/4");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* chord = layer[0];
  PKNoteEntry* rest = layer[1];
  PKNoteEntry* single = layer[2];
  // A note ID of 7 shows that CopyNotes copies IDs exactly rather than renumbering them.
  chord->GetRecord()->notes[1].noteID = 7;

  // CopyNotes copies the note count and records but leaves the target's quarter-note duration of
  // 1024.
  single->CopyNotes(chord);
  EXPECT_EQ(single->GetRecord()->noteCount, 3);
  EXPECT_EQ(std::memcmp(single->GetRecord()->notes, chord->GetRecord()->notes, 3 * sizeof(EXNOTE)), 0);
  EXPECT_EQ(NoteIDs(single), (Ints{1, 7, 3}));
  EXPECT_EQ(single->GetDuration(), 1024);  // duration untouched

  // CopyEntry also carries the kind of entry and the duration (2048), and it sets the copy mark.
  rest->CopyEntry(chord);
  EXPECT_TRUE(rest->IsNote());
  EXPECT_EQ(rest->GetDuration(), 2048);
  EXPECT_EQ(Displacements(rest), (Ints{0, 2, 4}));
  EXPECT_NE(rest->GetRecord()->flags & kEntryCopyMark, 0u);

  Music(1, 2, 1, "r/1");
  // This loads only measure 2, whose whole rest lasts 4096. Copying it turns the chord into a rest
  // of that length.
  LoadedEntries other(1, 2, 2);
  chord->CopyEntry(other[0]);
  EXPECT_TRUE(chord->IsRest());
  EXPECT_EQ(chord->GetCount(), 0);
  EXPECT_EQ(chord->GetDuration(), 4096);
}

// Copied onto itself, or onto another view of its record, an entry keeps its
// notes and duration and only gains the copy mark.
TEST_F(PKNoteEntryTest, CopyNotesAndCopyEntryFromTheEntryItself) {
  Music(1, 1, 1, "C4-E4-G4/2 r/2");
  LoadedEntries layer(1, 1, 1);
  // The chord and the rest are each copied onto themselves, then onto a shallow clone that shares
  // the same record.
  for (PKNoteEntry* entry : {layer[0], layer[1]}) {
    const EXENTRY before = *entry->GetRecord();
    entry->CopyNotes(entry);
    entry->CopyEntry(entry);
    std::unique_ptr<PKNoteEntry> view(entry->CreateShallowClone());
    entry->CopyEntry(view.get());
    const EXENTRY& after = *entry->GetRecord();
    EXPECT_EQ(before.noteCount, after.noteCount);
    EXPECT_EQ(0, std::memcmp(before.notes, after.notes, sizeof before.notes));
    EXPECT_EQ(before.duration, after.duration);
    EXPECT_NE(0u, after.flags & kEntryCopyMark);
  }
  EXPECT_TRUE(layer[0]->IsNote());
  EXPECT_EQ(Displacements(layer[0]), (Ints{0, 2, 4}));
  EXPECT_TRUE(layer[1]->IsRest());
}

TEST_F(PKNoteEntryTest, MakeRestKeepsDurationTupletFlagAndEntryNumber) {
  // The first entry starts a 3:2 tuplet of eighths, so its duration is 512 and it carries the
  // tuplet start flag.
  Music(1, 1, 1, "{3:2 D4-F4/8 E4 F4} G4/4 r/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* entry = layer[0];
  const std::uint32_t number = entry->GetEntryNumber();
  entry->GetRecord()->flags |= kEntryNoteDetailFlag | kEntryArticulationFlag | kEntrySpecialAltsFlag;
  // MakeRest clears the notes, the articulation flag, the note detail flag and the special
  // alteration flag. It keeps the tuplet flag, the duration and the entry number.
  entry->MakeRest();
  EXPECT_TRUE(entry->IsRest());
  EXPECT_EQ(entry->GetCount(), 0);
  EXPECT_EQ(entry->GetRecord()->noteCount, 0);
  EXPECT_TRUE(entry->GetTupletStartFlag());
  EXPECT_FALSE(entry->GetArticulationFlag());
  EXPECT_EQ(entry->GetRecord()->flags & (kEntryNoteDetailFlag | kEntrySpecialAltsFlag), 0u);
  EXPECT_EQ(entry->GetDuration(), 512);
  EXPECT_EQ(entry->GetEntryNumber(), number);
}

// On a rest, MakeNote makes one zeroed note with only the created flag.
TEST_F(PKNoteEntryTest, MakeNoteZeroesTheFirstNote) {
  Music(1, 1, 1, "r/2 E4-G4/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* rest = layer[0];
  rest->MakeNote();
  EXPECT_TRUE(rest->IsNote());
  ASSERT_EQ(rest->GetCount(), 1);
  EXPECT_EQ(rest->GetRecord()->noteCount, 1);
  EXPECT_EQ(std::uint32_t(NoteAt(rest, 0)->GetNoteRecord()->flags), kNoteCreatedFlag);
  EXPECT_EQ(NoteAt(rest, 0)->GetDisplacement(), 0);

  // On a chord, only the first record is zeroed (displacement 0, ID 0). The second keeps its
  // displacement 4 and ID 2.
  PKNoteEntry* chord = layer[1];
  chord->MakeNote();
  EXPECT_EQ(Displacements(chord), (Ints{0, 4}));
  EXPECT_EQ(NoteIDs(chord), (Ints{0, 2}));
}

// A bare rest gains one note record with the movable-rest ID, displacement 0 and only the created
// flag, and it is still a rest.
TEST_F(PKNoteEntryTest, MakeMovableRestGivesARestItsMovableRecord) {
  Music(1, 1, 1, "r/2 r/2");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* bare = layer[0];
  EXPECT_FALSE(bare->IsRestMovable());
  bare->MakeMovableRest();
  ASSERT_EQ(bare->GetCount(), 1);
  EXPECT_EQ(bare->GetRecord()->noteCount, 1);
  const EXNOTE& record = bare->GetRecord()->notes[0];
  EXPECT_EQ(record.noteID, kMovableRestNoteID);
  EXPECT_EQ(record.displacement, 0);
  EXPECT_EQ(std::uint32_t(record.flags), kNoteCreatedFlag);
  EXPECT_TRUE(bare->IsRest());
  EXPECT_TRUE(bare->IsRestMovable());

  // A rest that already has its note record keeps it, alteration included.
  PKNoteEntry* normalised = layer[1];
  EXENTRY* rest = normalised->GetRecord();
  rest->noteCount = 1;
  // The alteration here is 2, which the test expects to survive the conversion.
  rest->notes[0] = EXNOTE{-4, 2, 1, 0x80010000u};
  // The rest-record bit is set so the test can show that MakeMovableRest clears it.
  rest->flags |= kEntryRestRecordFlag;
  normalised->_UpdateNoteCollection();
  normalised->MakeMovableRest();
  EXPECT_EQ(rest->noteCount, 1);
  EXPECT_EQ(rest->notes[0].noteID, kMovableRestNoteID);
  EXPECT_EQ(rest->notes[0].displacement, 0);
  EXPECT_EQ(rest->notes[0].raiseLower, 2);
  EXPECT_EQ(rest->flags & kEntryRestRecordFlag, 0u);
  EXPECT_TRUE(normalised->IsRestMovable());
}

// The movable-rest ID counts only on rests, so a note carrying it is not a movable rest.
TEST_F(PKNoteEntryTest, ANoteEntryIsNeverAMovableRest) {
  Music(1, 1, 1, "C4/1");
  LoadedEntries layer(1, 1, 1);
  layer[0]->GetRecord()->notes[0].noteID = kMovableRestNoteID;
  EXPECT_FALSE(layer[0]->IsRestMovable());
}

// Only durations in this table's undotted list count as undotted. Anything else, including 0, 2
// and 1000, answers dotted.
TEST_F(PKNoteEntryTest, IsDottedKnowsTheTwelveUndottedValues) {
  Music(1, 1, 1, "C4/1");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* entry = layer[0];
  const struct {
    std::int16_t duration;
    bool dotted;
  } cases[] = {{8192, false}, {4096, false}, {1024, false}, {8, false}, {4, false},
               {1536, true},  {0, true},     {2, true},     {3072, true}, {1000, true}};
  for (const auto& c : cases) {
    entry->SetDuration(c.duration);
    EXPECT_EQ(entry->IsDotted(), c.dotted) << c.duration;
  }
}

TEST_F(PKNoteEntryTest, GraceNoteIndexCountsGraceNotesBeforeItInItsMeasure) {
  // Measure 1 holds entries 0 to 3, with grace notes at 2 and 3. Measure 2 holds entries 4 to 7,
  // with grace notes at 4, 5 and 6.
  Music(1, 1, 1, "C4/2 C4/4. gD5/8 gE5/8");
  Music(1, 2, 1, "gC5/8 gD5/8 gE5/8 F4/1");
  LoadedEntries layer(1, 1, 2);
  ASSERT_EQ(layer.Count(), 8);
  // A non-grace entry answers -1.
  EXPECT_EQ(layer[1]->CalcGraceNoteIndex(), -1);
  EXPECT_EQ(layer[2]->CalcGraceNoteIndex(), 0);
  EXPECT_EQ(layer[3]->CalcGraceNoteIndex(), 1);
  EXPECT_EQ(layer[4]->CalcGraceNoteIndex(), 0);  // the grace note before it is in measure 1
  EXPECT_EQ(layer[6]->CalcGraceNoteIndex(), 2);
  EXPECT_EQ(layer[7]->CalcGraceNoteIndex(), -1);
}

// The first chord ties only E4, the second ties both notes into measure 2, and measure 4's C4
// follows an empty measure 3.
TEST_F(PKNoteEntryTest, TieQueries) {
  Music(1, 1, 1, "C4-E4~/2 C4~-E4~/2");
  Music(1, 2, 1, "C4~-E4/1");
  Music(1, 4, 1, "C4/1");
  LoadedEntries layer(1, 1, 4);
  ASSERT_EQ(layer.Count(), 4);
  EXPECT_TRUE(layer[0]->IsTied());
  EXPECT_FALSE(layer[0]->IsAllTied());
  EXPECT_TRUE(layer[1]->IsAllTied());
  EXPECT_TRUE(layer[1]->IsTiedToPrevious());
  EXPECT_TRUE(layer[2]->IsTiedToPrevious());   // across the bar line
  EXPECT_FALSE(layer[3]->IsTiedToPrevious());  // the previous entry is two measures back

  // Untying every note of the second chord also ends the tie that the next entry saw from it.
  layer[1]->TieAll(false);
  EXPECT_FALSE(layer[1]->IsTied());
  EXPECT_FALSE(layer[2]->IsTiedToPrevious());
  layer[0]->TieAll(true);
  EXPECT_TRUE(layer[0]->IsAllTied());
}

// A rest never counts as tied, even when its note record carries the tie bit.
TEST_F(PKNoteEntryTest, TiesNeverConcernRestsOrOtherLayers) {
  Music(1, 1, 1, "C4~/2 r/2");
  Music(1, 1, 2, "C4/1");
  LoadedEntries first(1, 1, 1, 0);
  LoadedEntries second(1, 1, 1, 1);
  // A rest with a note record (as the host gives rests) whose tie bit is set.
  PKNoteEntry* rest = first[1];
  rest->GetRecord()->noteCount = 1;
  rest->GetRecord()->notes[0] = EXNOTE{0, 0, 1, kNoteCreatedFlag | kNoteTieFlag};
  rest->_UpdateNoteCollection();
  EXPECT_FALSE(rest->IsTied());
  EXPECT_FALSE(rest->IsAllTied());
  EXPECT_FALSE(rest->IsTiedToPrevious());
  // TieAll on a rest leaves that bit as it was.
  rest->TieAll(false);
  EXPECT_NE(rest->GetRecord()->notes[0].flags & kNoteTieFlag, 0u);

  ASSERT_TRUE(first[0]->IsTied());
  // Even when linked directly as its previous entry, a tied entry in another layer gives no tie to
  // the previous entry.
  second[0]->_SetPrevious(first[0]);
  EXPECT_FALSE(second[0]->IsTiedToPrevious());
}

TEST_F(PKNoteEntryTest, SetAccidentalsTouchesOnlyTheAccidentalBit) {
  Music(1, 1, 1, "C4-E4/1");
  LoadedEntries layer(1, 1, 1);
  PKNoteEntry* entry = layer[0];
  // Only the second note's flags are checked, against their own value before the call.
  const std::uint32_t before = entry->GetRecord()->notes[1].flags;
  entry->SetAccidentals(true);
  EXPECT_EQ(std::uint32_t(entry->GetRecord()->notes[1].flags), before | kNoteAccidentalFlag);
  entry->SetAccidentals(false);
  EXPECT_EQ(std::uint32_t(entry->GetRecord()->notes[1].flags), before & ~kNoteAccidentalFlag);
}

// The clone shares the record and frame with layer[1] but has no neighbour links. It builds its
// own note objects, and those point back to the clone.
TEST_F(PKNoteEntryTest, ShallowCloneSharesTheRecordWithoutNeighbours) {
  Music(2, 3, 1, "C4/4 D4-F4/4 E4/2");
  LoadedEntries layer(2, 3, 3);
  std::unique_ptr<PKNoteEntry> clone(layer[1]->CreateShallowClone());
  EXPECT_EQ(clone->GetRecord(), layer[1]->GetRecord());
  EXPECT_EQ(clone->GetFrame(), layer[1]->GetFrame());
  EXPECT_EQ(clone->GetMeasure(), 3);
  EXPECT_EQ(clone->GetStaff(), 2);
  EXPECT_EQ(clone->GetPrevious(), nullptr);
  EXPECT_EQ(clone->GetNext(), nullptr);
  ASSERT_EQ(clone->GetCount(), 2);
  EXPECT_EQ(NoteAt(clone.get(), 1)->GetEntry(), clone.get());
  // The clone finds the record at place 1 of the shared frame.
  EXPECT_EQ(clone->_CalcTGFIndex(), 1);
}

TEST_F(PKNoteEntryTest, TGFIndexIsThePlaceOfTheRecordInItsFrame) {
  Music(1, 1, 1, "C4/4 D4/4 E4/2");
  Music(1, 2, 1, "C4/1");
  LoadedEntries layer(1, 1, 2);
  // Indices restart at 0 in each measure's frame.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layer[i]->_CalcTGFIndex(), i);
  EXPECT_EQ(layer[3]->_CalcTGFIndex(), 0);
  // A record that is not in the entry's frame.
  PKNoteEntry stray(layer[3]->GetRecord(), layer[0]->GetFrame(), 1);
  EXPECT_EQ(stray._CalcTGFIndex(), -1);
  // A default entry has no frame, so it answers -1, and it has entry number 0.
  PKNoteEntry none;
  EXPECT_EQ(none._CalcTGFIndex(), -1);
  EXPECT_EQ(none.GetEntryNumber(), 0u);
}

// Measure 1 has entries in layer 1 only. Measure 2 has entries in layers 1 and 3.
TEST_F(PKNoteEntryTest, MultiLayeredCellNeedsTwoLayersWithEntries) {
  Music(1, 1, 1, "C4/1");
  Music(1, 2, 1, "C4/1");
  Music(1, 2, 3, "E4/1");
  LoadedEntries layer(1, 1, 2);
  EXPECT_FALSE(layer[0]->CalcMultiLayeredCell());
  EXPECT_TRUE(layer[1]->CalcMultiLayeredCell());
  // The frames loaded to check the other layers are released again.
  EXPECT_EQ(host.OutstandingFrames(), 2);  // only the two frames of `layer`
  host.settings.maxLayersAnswer = 2;       // layer index 2 is out of reach now
  EXPECT_FALSE(layer[1]->CalcMultiLayeredCell());
}

TEST_F(PKNoteEntryTest, MultiLayeredCellCountsAFrameThatCannotBeLoadedAsEmpty) {
  Music(1, 1, 1, "C4/1");
  Music(1, 1, 2, "E4/1");
  LoadedEntries layer(1, 1, 1);
  // When another layer's frame fails to load, that layer counts as empty, so layer 1's entry is
  // alone.
  host.FailCall("HK_LoadTGF", 3);  // the frame of layer index 1
  EXPECT_FALSE(layer[0]->CalcMultiLayeredCell());
}

// Entries 0 to 2 and 4 to 6 are triplets, 3 is G4 and 7 is the rest. The frame lists one tuplet
// item for each triplet.
TEST_F(PKNoteEntryTest, TupletQueriesReadTheFramesTupletItems) {
  Music(1, 1, 1, "{3:2 D4/8 E4 F4} G4/4 {3:2 A4/8 B4 C5} r/4");
  LoadedEntries layer(1, 1, 1);
  ASSERT_EQ(layer.Count(), 8);
  ASSERT_EQ(layer[0]->GetFrame()->tupletCount, 2);

  // The frame's item for the first triplet is copied into info, covering entries 0 to 2 at inci 0.
  TupletInfo info{};
  EXPECT_TRUE(layer[0]->IsStartOfTuplet(&info));
  EXPECT_EQ(info.firstEntry, 0);
  EXPECT_EQ(info.lastEntry, 2);
  EXPECT_EQ(info.inci, 0);
  EXPECT_TRUE(layer[4]->IsStartOfTuplet(nullptr));
  EXPECT_FALSE(layer[1]->IsStartOfTuplet(nullptr));
  EXPECT_FALSE(layer[3]->IsStartOfTuplet(nullptr));

  const bool part[] = {true, true, true, false, true, true, true, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(layer[i]->IsPartOfTuplet(nullptr), part[i]) << i;
  info = TupletInfo{};
  EXPECT_TRUE(layer[6]->IsPartOfTuplet(&info));
  EXPECT_EQ(info.firstEntry, 4);
  EXPECT_EQ(info.lastEntry, 6);

  // Without its tuplet flag an entry starts no tuplet, but it still belongs to one.
  layer[0]->GetRecord()->flags &= ~kEntryTupletFlag;
  EXPECT_FALSE(layer[0]->IsStartOfTuplet(nullptr));
  EXPECT_TRUE(layer[0]->IsPartOfTuplet(nullptr));
}

TEST_F(PKNoteEntryTest, TupletQueriesDoNotConfuseUnsavedEntries) {
  Music(1, 1, 1, "{3:2 D4/8 E4 F4} G4/4 r/2");
  LoadedEntries layer(1, 1, 1);
  // Entries inserted and not yet saved all carry entry number 0.
  layer[0]->GetRecord()->entryNumber = 0;
  layer[3]->GetRecord()->entryNumber = 0;
  layer[3]->GetRecord()->flags |= kEntryTupletFlag;
  EXPECT_TRUE(layer[0]->IsStartOfTuplet(nullptr));
  EXPECT_TRUE(layer[0]->IsPartOfTuplet(nullptr));
  EXPECT_FALSE(layer[3]->IsStartOfTuplet(nullptr));
  EXPECT_FALSE(layer[3]->IsPartOfTuplet(nullptr));
}

TEST_F(PKNoteEntryTest, TupletItemsOutsideTheFrameAreIgnored) {
  Music(1, 1, 1, "{3:2 D4/8 E4 F4} G4/4 r/2");
  LoadedEntries layer(1, 1, 1);
  // The item is edited in place in the frame, so each query sees the change.
  TupletInfo& item = layer[0]->GetFrame()->tuplets[0];
  item.lastEntry = 40;  // past the frame's last entry: the walk stops at the frame's end
  EXPECT_TRUE(layer[4]->IsPartOfTuplet(nullptr));
  item.firstEntry = 5;  // not below the entry count: skipped
  EXPECT_FALSE(layer[4]->IsPartOfTuplet(nullptr));
  // Once the first entry is below zero, entry 0 still lies inside the item's range but is no
  // longer its start.
  item.firstEntry = -2;
  item.lastEntry = 0;
  EXPECT_TRUE(layer[0]->IsPartOfTuplet(nullptr));
  EXPECT_FALSE(layer[0]->IsStartOfTuplet(nullptr));
}

TEST_F(PKNoteEntryTest, CreateNotePitchesCopiesEveryNote) {
  Music(1, 1, 1, "C4-F#4/2 r/2");
  LoadedEntries layer(1, 1, 1);
  std::unique_ptr<PKNotePitches> pitches(layer[0]->CreateNotePitches());
  ASSERT_EQ(pitches->GetCount(), 2);
  auto* sharp = static_cast<PKNote*>(pitches->GetItemAt(1));
  EXPECT_EQ(sharp->GetDisplacement(), 3);
  EXPECT_EQ(sharp->GetRaiseLower(), 1);
  EXPECT_EQ(sharp->GetEntry(), nullptr);
  EXPECT_NE(sharp->GetNoteRecord(), NoteAt(layer[0], 1)->GetNoteRecord());
  std::unique_ptr<PKNotePitches> none(layer[1]->CreateNotePitches());
  EXPECT_EQ(none->GetCount(), 0);
}

}  // namespace

namespace {

// The tuplet record keyed by an entry of a loaded layer and an inci.
std::unique_ptr<PKTuplet> TupletOf(PKNoteEntry* entry, std::int16_t inci) {
  // The load is checked with EXPECT, so a failure is recorded but the caller still gets an object.
  auto tuplet = std::make_unique<PKTuplet>();
  EXPECT_TRUE(tuplet->Load(std::int32_t(entry->GetEntryNumber()), inci));
  return tuplet;
}

TEST_F(PKNoteEntryTest, LastTupletEntryOfNestedAndConsecutiveTuplets) {
  // In measure 1 an outer 3:2 of quarters holds an inner eighth triplet (entries 0 to 2), then G4
  // (3) and A4 (4). Both tuplets start at entry 0, as incis 0 and 1.
  Music(1, 1, 1, "{3:2/4 {3:2 D4/8 E4 F4} G4/4 A4/4} r/2");
  Music(1, 2, 1, "{3:2 D4/8 E4 F4} {3:2 G4/8 A4 B4} r/2");
  LoadedEntries nested(1, 1, 1);
  ASSERT_EQ(nested.Count(), 6);
  EXPECT_EQ(nested[0]->CalcLastTupletEntry(TupletOf(nested[0], 0).get()), nested[4]) << "the outer tuplet";
  EXPECT_EQ(nested[0]->CalcLastTupletEntry(TupletOf(nested[0], 1).get()), nested[2]) << "the inner tuplet";

  // Loading only measure 2 gives two triplets (0 to 2 and 3 to 5) and the rest (6).
  LoadedEntries consecutive(1, 2, 2);
  ASSERT_EQ(consecutive.Count(), 7);
  auto first = TupletOf(consecutive[0], 0);
  auto second = TupletOf(consecutive[3], 0);
  EXPECT_EQ(consecutive[0]->CalcLastTupletEntry(first.get()), consecutive[2]);
  EXPECT_EQ(consecutive[3]->CalcLastTupletEntry(second.get()), consecutive[5]);
  EXPECT_EQ(consecutive[3]->CalcLastTupletEntry(first.get()), nullptr) << "another entry's tuplet";
  EXPECT_EQ(consecutive[1]->CalcLastTupletEntry(first.get()), nullptr) << "no tuplet flag";
  EXPECT_EQ(consecutive[0]->CalcLastTupletEntry(nullptr), nullptr);
  // Cutting the link after entry 1 keeps the walk from reaching entry 2, so no last entry is
  // found.
  consecutive[1]->_SetNext(nullptr);
  EXPECT_EQ(consecutive[0]->CalcLastTupletEntry(first.get()), nullptr) << "the links end first";
}

}  // namespace
