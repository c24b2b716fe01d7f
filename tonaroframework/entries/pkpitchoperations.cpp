// The operations of PKNote and PKNoteEntry that rest on the key in effect,
// the staff and the host's engraving metrics: pitch names, MIDI keys, staff
// positions, pitch comparison and the metrics queries.
#include <cstdlib>
#include <memory>

#include "tonaropdk/hkservices.h"
#include "tonaroframework/entries/pkentrymetrics.h"
#include "tonaroframework/entries/pknote.h"
#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/entries/pknotepitches.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkclefdef.h"
#include "tonaroframework/score/pkkeysignature.h"
#include "tonaroframework/score/pkstaff.h"

bool PKNoteEntry::_entrymetricsshouldupdate = true;

namespace {

// Bit of the staff's transposition word that keeps the key of the written
// music as it sounds: the transposition then shifts letters only.
constexpr std::uint16_t kTransposeKeepsKey = 0x2000;
// Bit of the staff's signature flags: the staff's notes are read without key.
constexpr std::uint16_t kStaffWithoutKey = 0x0001;
// A notehead width the host reports as 0 is the standard width.
constexpr std::int16_t kStandardNoteheadWidth = 24;
// How far a head may stand from the entry's reference and still count as placed on the right.
constexpr std::int32_t kRightsideTolerance = 3;

// Sets `key` to the key in effect in the entry's cell; C major without an entry.
void LoadCellKey(PKNoteEntry* entry, PKKeySignature* key) {
  if (entry == nullptr) return;
  PKCell cell(entry->GetMeasure(), entry->GetStaff());
  key->CloneMemoryFrom(cell.GetKeySignature());
}

// Loads the staff spec at the entry; a spec that cannot be loaded stays zeroed.
void LoadStaffSpec(PKNoteEntry* entry, PKCurrentStaffSpec* spec) {
  if (entry != nullptr) spec->Load(entry);
}

bool IsRestNote(const PKNote* note) { return note->GetEntry() != nullptr && note->GetEntry()->IsRest(); }

// Answers the letter `steps` diatonic steps above the tonic index `root` (0 for A).
char LetterOf(int root, int steps) {
  int r = (root + steps) % 7;
  if (r < 0) r += 7;
  return char('A' + r);
}

// Answers how many of the first `count` letters of an order of accidentals
// (each the letter `first` + `stride` x i, modulo 7, from 'A') are `letter`.
int CountInOrder(char letter, int count, int first, int stride) {
  int matches = 0;
  for (int i = 0; i < count; ++i)
    if (letter == char('A' + (first + stride * i) % 7)) ++matches;
  return matches;
}

}  // namespace

// ---- PKNote: pitch names --------------------------------------------------

char PKNote::CalcPitchChar() {
  if (IsRestNote(this)) return 0;
  PKKeySignature key;
  LoadCellKey(_entry, &key);
  return LetterOf(key.CalcScaleRootIndex(), GetDisplacement());
}

char PKNote::CalcWrittenPitchChar() {
  if (IsRestNote(this)) return 0;
  PKKeySignature key;
  LoadCellKey(_entry, &key);
  PKCurrentStaffSpec spec;
  LoadStaffSpec(_entry, &spec);
  return LetterOf(key.CalcScaleRootIndex(), GetDisplacement() + spec.GetTransposeInterval());
}

int PKNote::CalcPitchRaiseLower(bool written) {
  if (IsRestNote(this)) return 0;
  PKKeySignature key;
  LoadCellKey(_entry, &key);
  if (key.CalcSharps() < 0) return 0;  // not a standard key
  int fifths = key.CalcSharps() - key.CalcFlats();
  if (written) {
    PKCurrentStaffSpec spec;
    LoadStaffSpec(_entry, &spec);
    // The written key is the sounding key moved by the transposition's
    // fifths, in either direction: a B-flat staff writes F major as G major.
    if ((spec.GetTransposeWord() & kTransposeKeepsKey) == 0) fifths += spec.GetTransposeAlteration();
  }
  const char letter = written ? CalcWrittenPitchChar() : CalcPitchChar();
  if (letter == 0) return 0;
  // Sharps come in the order F C G D A E B, flats in the order B E A D G C F.
  const int keyPart = fifths > 0 ? CountInOrder(letter, fifths, 5, 4) : -CountInOrder(letter, -fifths, 1, 3);
  return keyPart + GetRaiseLower();
}

int PKNote::CalcMIDIKey() {
  if (IsRestNote(this)) return 0;
  PKCurrentStaffSpec spec;
  LoadStaffSpec(_entry, &spec);
  PKKeySignature key;
  LoadCellKey(_entry, &key);
  const std::uint16_t keyValue = (spec.GetSignatureFlags() & kStaffWithoutKey) != 0 ? 0 : key.GetKeyValue();
  return HK_NoteToMidi(_record, std::int16_t(keyValue), kTonaroFrameworkVersion);
}

bool PKNote::CalcOnLedgerLine() {
  if (IsRestNote(this)) return false;
  if (_entry != nullptr && (_entry->GetRecord()->flags2 & kEntryLedgerExemption) != 0) return false;
  const int position = CalcActualDisplacement();
  if (position >= -8 && position <= 0) return false;
  return position % 2 == 0;
}

std::int16_t PKNote::CalcActualDisplacement() {
  int clefOffset = 0;
  int interval = 0;
  if (_entry != nullptr) {
    PKClefDef clef;
    if (clef.Load(_entry->GetClefIndex())) clefOffset = clef.GetClefOffset();
    PKCurrentStaffSpec spec;
    LoadStaffSpec(_entry, &spec);
    interval = spec.GetTransposeInterval();
  }
  PKKeySignature key;
  LoadCellKey(_entry, &key);
  const int position = GetDisplacement() + clefOffset + interval + key.CalcRootRelationAbsoluteIndex();
  return std::int16_t(std::uint16_t(position & 0xFFFF));
}

bool PKNote::IsIdenticalPitch(PKNote* other) {
  if (other == nullptr) return false;
  bool sameKey = true;
  if (_entry != nullptr && other->_entry != nullptr) {
    PKKeySignature mine;
    PKKeySignature theirs;
    LoadCellKey(_entry, &mine);
    LoadCellKey(other->_entry, &theirs);
    sameKey = mine.IsIdentical(&theirs);
  }
  if (sameKey) return GetDisplacement() == other->GetDisplacement() && GetRaiseLower() == other->GetRaiseLower();
  return CalcMIDIKey() == other->CalcMIDIKey();
}

// ---- PKNote: engraving metrics --------------------------------------------

int PKNote::CalcNoteheadWidth() {
  if (_entry == nullptr || !_entry->IsNote()) return -1;
  PKEntryMetrics metrics;
  if (!metrics.LoadEntryAndMeasure(_entry)) return -1;
  int found = -1;
  for (int i = 0; i < metrics.GetNoteItemCount(); ++i)
    if (metrics.GetItemNoteID(i) == GetNoteID()) found = i;  // the last item of this note counts
  if (found < 0) return -1;
  return PKEntryMetrics::Scale(metrics.GetItemWidth(found), metrics.GetHorizontalDivisor());
}

bool PKNote::CalcRightsidePlacement() {
  if (_entry == nullptr || !_entry->IsNote()) return false;
  PKEntryMetrics metrics;
  if (!metrics.LoadEntry(_entry)) return false;
  for (int i = 0; i < metrics.GetNoteItemCount(); ++i)
    if (metrics.GetItemNoteID(i) == GetNoteID())
      return std::abs(metrics.GetReferencePosition() - metrics.GetItemPosition(i)) <= kRightsideTolerance;
  return false;
}

// ---- PKNoteEntry: pitches ---------------------------------------------------

PKNote* PKNoteEntry::FindPitch(PKNote* pitch) {
  if (pitch == nullptr || !IsNote()) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    PKNote* note = _NoteAt(i);
    if (note != nullptr && note->IsIdenticalPitch(pitch)) return note;
  }
  return nullptr;
}

int PKNoteEntry::AddPitches(PKNotePitches* pitches, bool skipExisting) {
  if (pitches == nullptr || !IsNote()) return 0;
  int added = 0;
  for (int i = 0; i < pitches->GetCount(); ++i) {
    auto* pitch = static_cast<PKNote*>(pitches->GetItemAt(i));
    if (pitch == nullptr || (skipExisting && FindPitch(pitch) != nullptr)) continue;
    if (!AddPitch(pitch)) break;
    ++added;
  }
  return added;
}

int PKNoteEntry::AddPitches(PKNoteEntry* source, bool skipExisting) {
  if (source == nullptr || !IsNote() || !source->IsNote()) return 0;
  // The copies are what is added: the source may be this entry, whose notes
  // the additions change. Whether a pitch is skipped is asked with the
  // source's own note, which knows its entry's key, so that entries in
  // different keys compare by the pitch they sound. Notes are only appended,
  // so the source's first notes stay where they were.
  std::unique_ptr<PKNotePitches> pitches(source->CreateNotePitches());
  int added = 0;
  for (int i = 0; i < pitches->GetCount(); ++i) {
    if (skipExisting && FindPitch(source->_NoteAt(i)) != nullptr) continue;
    if (!AddPitch(static_cast<PKNote*>(pitches->GetItemAt(i)))) break;
    ++added;
  }
  return added;
}

// ---- PKNoteEntry: engraving metrics -----------------------------------------

bool PKNoteEntry::CalcStemUp() {
  if (!IsNote()) return false;
  PKEntryMetrics metrics;
  return metrics.LoadEntry(this) && metrics.IsStemUp();
}

int PKNoteEntry::CalcStemLength() {
  if (!IsNote()) return -1;
  PKEntryMetrics metrics;
  if (!metrics.LoadEntryAndMeasure(this) || metrics.GetVerticalDivisor() == 0) return -1;
  return PKEntryMetrics::Scale(metrics.GetStemTop() - metrics.GetStemBottom() + 1, metrics.GetVerticalDivisor()) + 1;
}

int PKNoteEntry::CalcWidestNoteheadWidth() {
  if (!IsNote()) return -1;
  PKEntryMetrics metrics;
  if (!metrics.LoadEntryAndMeasure(this)) return -1;
  if (metrics.GetNoteItemCount() == 0) return kStandardNoteheadWidth;
  std::int16_t widest = 0;
  for (int i = 0; i < metrics.GetNoteItemCount(); ++i) {
    const std::int16_t width = metrics.GetItemWidth(i) == 0 ? kStandardNoteheadWidth : metrics.GetItemWidth(i);
    if (width > widest) widest = width;
  }
  return PKEntryMetrics::Scale(widest, metrics.GetHorizontalDivisor());
}
