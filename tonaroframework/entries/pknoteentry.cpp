/*
 * Keeps a collection of PKNote objects in step with the note records of one entry record inside a
 * loaded frame, and edits that record directly. It adds, deletes, copies and moves notes, makes
 * the entry a note or a rest, and answers questions about ties, tuplets and articulations. Most
 * changes to the note records end in _UpdateNoteCollection, which rebuilds the note objects over
 * the record unless they are still deferred; while deferred, CountNotes and MoveLowestNote read
 * the raw records. Tuplet queries scan the frame's tuplet list, matching entries by record address
 * or entry number, and articulations come through PKArticulations, optionally from a cache the
 * entry owns.
 */
#include "tonaroframework/entries/pknoteentry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/entries/pkentryflags.h"
#include "tonaroframework/entries/pknotepitches.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaropdk/hkservices.h"

namespace {

// Passed as the last argument of every host service call in this file.
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;

// The flags MakeRest clears: a rest has no notes and so no note-level details.
constexpr std::uint32_t kRestClearedFlags =
    kEntryNoteFlag | kEntryNoteDetailFlag | kEntrySpecialAltsFlag | kEntryArticulationFlag;

// The undotted note values, from the longest (8192) down to 4.
constexpr std::int16_t kUndottedDurations[] = {8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 4};

// The note records in use; a corrupt count never reaches past the twelve slots.
int UsableNoteCount(const EXENTRY* record) {
  // A noteCount of 20 reads as kMaxEntryNotes, and -1 as 0.
  return std::clamp<int>(record->noteCount, 0, kMaxEntryNotes);
}

// Answers whether the element is a PKNote itself, not a derived class or another object.
bool IsPlainNote(__PKBase* element) { return element != nullptr && typeid(*element) == typeid(PKNote); }

// A frame without an entries array counts as empty, and a negative count as 0.
int UsableEntryCount(const EXTGF2005a* frame) {
  return (frame == nullptr || frame->entries == nullptr) ? 0 : std::max<int>(frame->entryCount, 0);
}

}  // namespace

PKNoteEntry::PKNoteEntry(EXENTRY* record, EXTGF2005a* frame, std::int16_t staff)
    : _record(record), _frame(frame), _measure(frame != nullptr ? frame->measure : 0), _staff(staff) {
  // Most entries of a layer are never asked for their notes (copies a command
  // only saves, entries it only moves): their note objects wait until they are.
  if (record != nullptr) _DeferElements();
}

// The entry owns its articulation cache, which CacheArticulations replaces.
PKNoteEntry::~PKNoteEntry() { delete _articulationCache; }

std::int16_t PKNoteEntry::_CalcFrameStaff(const EXTGF2005a* frame) {
  if (frame == nullptr) return 0;
  return HK_SlotToInst(frame->slot, frame->staffList, kVersion);
}

PKNote* PKNoteEntry::_NoteAt(int index) const {
  return static_cast<PKNote*>(GetItemAt(index));
}

// The frame must not be null: its measure is read unconditionally. The notes are then rebuilt so
// that they view the new record.
void PKNoteEntry::_Rebind(EXTGF2005a* frame, EXENTRY* record) {
  _frame = frame;
  _record = record;
  _measure = frame->measure;
  _UpdateNoteCollection();
}

void PKNoteEntry::_MakeElements() { _UpdateNoteCollection(); }

void PKNoteEntry::_UpdateNoteCollection() {
  if (_ElementsDeferred()) return;
  // Example: with three plain notes and a record now holding two, remade is 2, the third object is
  // cleared, and the first two are rebuilt over notes[0] and notes[1]. If object 1 were of a
  // derived class, remade would stop at 1 and a fresh PKNote would be added for index 1.
  const int wanted = _record == nullptr ? 0 : UsableNoteCount(_record);
  // Plain note objects at the front are made again in their own memory: the
  // result is the same as destroying them and making new ones, without the
  // allocation, and entries are rebuilt after every reload and note change.
  int remade = 0;
  while (remade < wanted && remade < GetCount() && IsPlainNote(GetItemAt(remade))) ++remade;
  _ClearFrom(remade);
  for (int i = 0; i < remade; ++i) {
    PKNote* note = _NoteAt(i);
    // The exact-type check above is what lets a new PKNote be built in this object's own storage
    // after its own destructor has run.
    note->PKNote::~PKNote();
    new (note) PKNote(&_record->notes[i], i, this);
  }
  _RequireElement(wanted - remade);
  for (int i = remade; i < wanted; ++i) Add(new PKNote(&_record->notes[i], i, this));
}

void PKNoteEntry::_PackEXENTRYNotes() {
  // Example: with three notes and the middle one marked, kept holds records 0 and 2, the count
  // becomes 2 and the objects are rebuilt. Note IDs are kept as they were.
  EXNOTE kept[kMaxEntryNotes];  // only the first keptCount are read
  int keptCount = 0;
  for (int i = 0; i < GetCount(); ++i) {
    PKNote* note = _NoteAt(i);
    if (note != nullptr && !note->_deletionMark && keptCount < kMaxEntryNotes)
      kept[keptCount++] = *note->GetNoteRecord();
  }
  // With nothing marked, the record and the objects are left untouched.
  if (keptCount == GetCount()) return;
  if (keptCount > 0) {
    std::memcpy(_record->notes, kept, sizeof(EXNOTE) * std::size_t(keptCount));
    _record->noteCount = std::int16_t(keptCount);
  } else {
    _record->flags = WithEntryFlag(_record->flags, kEntryNoteFlag, false);
    _record->noteCount = 0;
  }
  _UpdateNoteCollection();
}

PKNote* PKNoteEntry::AddNewNote() {
  const int count = GetCount();
  // Refuses a rest and a full entry. The slot index comes from the object count, so objects and
  // records must be in step.
  if (count >= kMaxEntryNotes || !IsNote()) return nullptr;
  EXNOTE* slot = &_record->notes[count];
  std::memset(slot, 0, sizeof *slot);
  auto* note = new PKNote(slot, count, this);
  slot->flags |= kNoteCreatedFlag;
  // The smallest ID from 1 that no existing note carries.
  std::int16_t id = 1;
  // The loop restarts whenever the candidate is taken. For IDs 1, 3, 2 it tries 1, 2, 3 and then
  // settles on 4.
  for (int i = 0; i < count; ++i) {
    if (_NoteAt(i)->GetNoteID() == id) {
      ++id;
      i = -1;
    }
  }
  slot->noteID = id;
  Add(note);
  _record->noteCount = std::int16_t(count + 1);
  return note;
}

bool PKNoteEntry::DeleteNote(PKNote* note) {
  // Answers true even when the note was already marked. The last unmarked note being deleted turns
  // the entry into a rest.
  if (note == nullptr || GetIndexOf(note) < 0) return false;
  note->_deletionMark = true;
  bool anyLeft = false;
  for (int i = 0; i < GetCount() && !anyLeft; ++i) anyLeft = !_NoteAt(i)->_deletionMark;
  if (anyLeft)
    _PackEXENTRYNotes();
  else
    MakeRest();
  return true;
}

void PKNoteEntry::ClearPitches() {
  ClearAll();
  // Only the count and the objects change; the entry's flags stay as they are.
  if (_record != nullptr) _record->noteCount = 0;
}

bool PKNoteEntry::AddPitch(PKNote* pitch) {
  if (pitch == nullptr || !IsNote()) return false;
  // Only the pitch is taken. The new note gets its own ID, and every other field is zero apart
  // from the created flag.
  const std::int16_t displacement = pitch->GetDisplacement();
  const std::int16_t raiseLower = pitch->GetRaiseLower();
  PKNote* note = AddNewNote();
  if (note == nullptr) return false;
  note->SetDisplacement(displacement);
  note->SetRaiseLower(raiseLower);
  return true;
}

void PKNoteEntry::CopyNotes(PKNoteEntry* source) {
  if (source == nullptr || source == this || source->_record == nullptr || _record == nullptr) return;
  // memmove, because the source may be another view of this very record. All slots are copied, but
  // the count is clamped.
  std::memmove(_record->notes, source->_record->notes, sizeof _record->notes);
  _record->noteCount = std::int16_t(UsableNoteCount(source->_record));
  _UpdateNoteCollection();
}

void PKNoteEntry::CopyNote(PKNote* note) {
  if (note == nullptr || _record == nullptr) return;
  // Copied first: the note may view one of this entry's own records.
  _SetOnlyNote(*note->GetNoteRecord());
}

void PKNoteEntry::_SetOnlyNote(EXNOTE note) {
  // The copy always becomes note ID 1 and the only note; the entry's flags are not touched.
  note.noteID = 1;
  _record->notes[0] = note;
  _record->noteCount = 1;
  _UpdateNoteCollection();
}

int PKNoteEntry::CountNotes() const {
  // Unmade note objects would be made one per usable note record.
  if (_ElementsDeferred()) return _record == nullptr ? 0 : UsableNoteCount(_record);
  return GetCount();
}

bool PKNoteEntry::MoveLowestNote(PKNoteEntry* target) {
  if (target == nullptr || target == this || _record == nullptr || target->_record == nullptr) return false;
  // With note objects made, or a target viewing this very record, the notes
  // are moved through the objects, as the two calls do.
  if (!_ElementsDeferred() || target->_record == _record) {
    PKNote* lowest = FindLowestNote(nullptr);
    if (lowest == nullptr) return false;
    target->CopyNote(lowest);
    DeleteNote(lowest);
    return true;
  }
  // Deferred path. It works on the raw records so that no note objects are made for a move.
  const int count = UsableNoteCount(_record);
  if (count == 0) return false;
  // The same choice as FindLowestNote: the first of the lowest in note order.
  int lowest = 0;
  for (int i = 1; i < count; ++i) {
    const EXNOTE& note = _record->notes[i];
    const EXNOTE& choice = _record->notes[lowest];
    // Example: displacements -1, -1 with alterations 1, 0 choose index 1. Equal pitches keep the
    // earlier index because the test is strict.
    if (note.displacement != choice.displacement ? note.displacement < choice.displacement
                                                 : note.raiseLower < choice.raiseLower)
      lowest = i;
  }
  target->_SetOnlyNote(_record->notes[lowest]);
  if (count == 1) {
    MakeRest();
    return true;
  }
  // The notes after it close the gap, as packing the notes left does; the
  // last record stays as it was, past the count.
  std::memmove(&_record->notes[lowest], &_record->notes[lowest + 1], sizeof(EXNOTE) * std::size_t(count - 1 - lowest));
  _record->noteCount = std::int16_t(count - 1);
  return true;
}

// Expects an empty collection: the new object takes index 0.
void PKNoteEntry::_AddFirstNoteRecord() {
  std::memset(&_record->notes[0], 0, sizeof(EXNOTE));
  _record->notes[0].flags = kNoteCreatedFlag;
  Add(new PKNote(&_record->notes[0], 0, this));
  _record->noteCount = 1;
}

void PKNoteEntry::MakeNote() {
  // Sets the note flag and makes sure there is a first note. The first note's ID, displacement and
  // alteration are reset to 0 even when notes already existed; later notes are kept.
  _record->flags = WithEntryFlag(_record->flags, kEntryNoteFlag, true);
  if (GetCount() == 0) _AddFirstNoteRecord();
  EXNOTE& first = _record->notes[0];
  first.noteID = 0;
  first.displacement = 0;
  first.raiseLower = 0;
}

void PKNoteEntry::MakeRest() {
  // The count is zeroed before the rebuild so that the rebuild drops every note object; the
  // note-level flags go last.
  _record->noteCount = 0;
  _UpdateNoteCollection();
  _record->flags = WithEntryFlag(_record->flags, kRestClearedFlags, false);
}

void PKNoteEntry::MakeMovableRest() {
  if (GetCount() == 0) _AddFirstNoteRecord();
  EXNOTE& first = _record->notes[0];
  // IsRestMovable recognises a movable rest by this ID in the first record. The entry's note flag
  // is left as it was.
  first.noteID = kMovableRestNoteID;
  _record->flags = WithEntryFlag(_record->flags, kEntryRestRecordFlag, false);
  first.displacement = 0;
}

bool PKNoteEntry::IsRestMovable() const {
  return _record != nullptr && IsRest() && _record->noteCount >= 1 &&
         _record->notes[0].noteID == kMovableRestNoteID;
}

void PKNoteEntry::CopyEntry(PKNoteEntry* source) {
  if (source == nullptr || source->_record == nullptr || _record == nullptr) return;
  // The source is read before MakeNote zeroes the first note: it may be this
  // entry, or another view of its record.
  const EXENTRY from = *source->_record;
  if (source->IsNote())
    MakeNote();
  else
    MakeRest();
  _record->duration = from.duration;
  std::memmove(_record->notes, from.notes, sizeof _record->notes);
  _record->noteCount = std::int16_t(UsableNoteCount(&from));
  _UpdateNoteCollection();
  _record->flags |= kEntryCopyMark;
}

void PKNoteEntry::TieAll(bool tie) {
  // Rests are left unchanged here and in SetAccidentals.
  if (!IsNote()) return;
  for (int i = 0; i < GetCount(); ++i) _NoteAt(i)->SetTie(tie);
}

void PKNoteEntry::SetAccidentals(bool show) {
  if (!IsNote()) return;
  for (int i = 0; i < GetCount(); ++i) {
    EXNOTE* record = _NoteAt(i)->GetNoteRecord();
    record->flags = WithEntryFlag(record->flags, kNoteAccidentalFlag, show);
  }
}

PKNoteEntry* PKNoteEntry::CreateShallowClone() {
  // The clone shares the record and the frame, and takes its staff from the frame's slot, which is
  // 0 without a frame, rather than this entry's staff.
  return new PKNoteEntry(_record, _frame, _CalcFrameStaff(_frame));
}

PKNotePitches* PKNoteEntry::CreateNotePitches() {
  auto* pitches = new PKNotePitches();
  pitches->AddFromEntry(this);
  return pitches;
}

int PKNoteEntry::_CalcTGFIndex() const {
  const int count = UsableEntryCount(_frame);
  // Example: a record 2 × sizeof(EXENTRY) bytes past the first entry is index 2. A record before
  // the array, at an offset that is not a whole record, or at or past the count answers -1.
  if (_record == nullptr || count == 0) return -1;
  // Pointer identity by address arithmetic: constant time, where a search of
  // the frame would make walks over a whole layer quadratic.
  const auto first = reinterpret_cast<std::uintptr_t>(_frame->entries);
  const auto here = reinterpret_cast<std::uintptr_t>(_record);
  if (here < first) return -1;
  const std::uintptr_t offset = here - first;
  if (offset % sizeof(EXENTRY) != 0 || offset / sizeof(EXENTRY) >= std::uintptr_t(count)) return -1;
  return int(offset / sizeof(EXENTRY));
}

PKNote* PKNoteEntry::FindLowestNote(PKNote* above) {
  PKNote* choice = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    PKNote* note = _NoteAt(i);
    // With `above` given, only notes higher than it compete. For displacements 0, 3, 5 and `above`
    // at 0, the answer is the note at 3. Ties keep the earliest note.
    if (note == nullptr || (above != nullptr && !note->IsHigherPitchThan(above))) continue;
    if (choice == nullptr || note->IsLowerPitchThan(choice)) choice = note;
  }
  return choice;
}

PKNote* PKNoteEntry::FindHighestNote(PKNote* below) {
  PKNote* choice = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    PKNote* note = _NoteAt(i);
    if (note == nullptr || (below != nullptr && !note->IsLowerPitchThan(below))) continue;
    if (choice == nullptr || note->IsHigherPitchThan(choice)) choice = note;
  }
  return choice;
}

// Unlike the Find calls, these answer null for a rest.
PKNote* PKNoteEntry::CalcLowestNote() { return IsRest() ? nullptr : FindLowestNote(nullptr); }

PKNote* PKNoteEntry::CalcHighestNote() { return IsRest() ? nullptr : FindHighestNote(nullptr); }

int PKNoteEntry::CalcHighestDisplacement() {
  if (GetCount() == 0) return 0;
  int highest = _NoteAt(0)->GetDisplacement();
  for (int i = 1; i < GetCount(); ++i) highest = std::max<int>(highest, _NoteAt(i)->GetDisplacement());
  return highest;
}

// Example: displacements 2, -3, 4 give 7. These read the objects whether the entry is a note or a
// rest.
int PKNoteEntry::CalcDisplacementRange() {
  if (GetCount() == 0) return 0;
  int lowest = _NoteAt(0)->GetDisplacement();
  int highest = lowest;
  for (int i = 1; i < GetCount(); ++i) {
    lowest = std::min<int>(lowest, _NoteAt(i)->GetDisplacement());
    highest = std::max<int>(highest, _NoteAt(i)->GetDisplacement());
  }
  return highest - lowest;
}

PKNote* PKNoteEntry::FindDisplacement(std::int16_t displacement) {
  // Answers the first note in note order with that displacement.
  if (IsRest()) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (_NoteAt(i)->GetDisplacement() == displacement) return _NoteAt(i);
  return nullptr;
}

bool PKNoteEntry::IsTied() {
  if (!IsNote()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (_NoteAt(i)->GetTie()) return true;
  return false;
}

bool PKNoteEntry::IsAllTied() {
  if (!IsNote()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (!_NoteAt(i)->GetTie()) return false;
  return true;
}

bool PKNoteEntry::IsTiedToPrevious() {
  if (!IsNote() || _previous == nullptr || !_previous->IsTied()) return false;
  if (_previous->_frame == nullptr || _frame == nullptr || _previous->_frame->layer != _frame->layer) return false;
  // Example: for measure 5, a tied previous entry in the same layer counts from measure 4 or
  // later; one in measure 3 does not.
  return _previous->_measure >= _measure - 1;
}

bool PKNoteEntry::IsDotted() const {
  // Example: 1024 is undotted, while 1536 (1024 + 512) is not in the list and counts as dotted.
  return std::find(std::begin(kUndottedDurations), std::end(kUndottedDurations), _record->duration) ==
         std::end(kUndottedDurations);
}

// The first grace note of a run answers 0. The count stops at the first entry that is not a grace
// note or lies in another measure, and an entry that is not a grace note answers -1.
int PKNoteEntry::CalcGraceNoteIndex() const {
  if (!IsGraceNote()) return -1;
  int count = 0;
  for (const PKNoteEntry* entry = _previous; entry != nullptr && entry->_measure == _measure && entry->IsGraceNote();
       entry = entry->_previous)
    ++count;
  return count;
}

bool PKNoteEntry::CalcMultiLayeredCell() const {
  int layersWithEntries = 0;
  const std::int16_t slot = HK_InstToSlot(_staff, 0, kVersion);
  for (std::int16_t layer = 0; layer < HK_GetMaxLayers(kVersion); ++layer) {
    // Each loaded frame is freed before the next layer is tried. The scan stops at the second
    // layer that holds entries.
    EXTGF2005a* frame = HK_LoadTGF(0, slot, _measure, layer, 1, kVersion);
    if (frame == nullptr) continue;
    const bool holdsEntries = frame->entryCount > 0;
    HK_FreeTGF(frame, kVersion);
    if (holdsEntries && ++layersWithEntries == 2) return true;
  }
  return false;
}

bool PKNoteEntry::_IsSameEntry(const EXENTRY& other) const {
  // Unsaved entries all carry number 0: such an entry is only itself.
  if (&other == _record) return true;
  // Two different records match only through a shared, nonzero entry number.
  return _record->entryNumber != 0 && other.entryNumber == _record->entryNumber;
}

bool PKNoteEntry::IsStartOfTuplet(TupletInfo* info) const {
  if (_record == nullptr || !GetTupletStartFlag() || _frame->tuplets == nullptr) return false;
  const int entryCount = UsableEntryCount(_frame);
  for (int t = 0; t < _frame->tupletCount; ++t) {
    const TupletInfo& item = _frame->tuplets[t];
    if (item.firstEntry < 0 || item.firstEntry >= entryCount) continue;
    if (!_IsSameEntry(_frame->entries[item.firstEntry])) continue;
    // Answers the first tuplet that starts at this entry, copied into info when it is given.
    if (info != nullptr) *info = item;
    return true;
  }
  return false;
}

bool PKNoteEntry::_GetTupletDef(std::int16_t inci, EDTTuplet2005* out) const {
  if (_record == nullptr || _frame == nullptr || _frame->tuplets == nullptr || out == nullptr) return false;
  const int entryCount = UsableEntryCount(_frame);
  for (int t = 0; t < _frame->tupletCount; ++t) {
    const TupletInfo& item = _frame->tuplets[t];
    // Like IsStartOfTuplet, but the item's inci must also match, and its tuplet definition is
    // copied out.
    if (item.firstEntry < 0 || item.firstEntry >= entryCount || item.inci != inci) continue;
    if (!_IsSameEntry(_frame->entries[item.firstEntry])) continue;
    std::memcpy(out, &item.tuplet, sizeof(EDTTuplet2005));
    return true;
  }
  return false;
}

bool PKNoteEntry::IsPartOfTuplet(TupletInfo* info) const {
  if (_record == nullptr || _frame == nullptr || _frame->tuplets == nullptr) return false;
  const int entryCount = UsableEntryCount(_frame);
  for (int t = 0; t < _frame->tupletCount; ++t) {
    const TupletInfo& item = _frame->tuplets[t];
    if (item.firstEntry >= entryCount) continue;
    // Example: with 5 entries, an item spanning 3 to 9 checks entries 3 and 4 only; a negative
    // start begins at 0.
    const int last = std::min<int>(item.lastEntry, entryCount - 1);
    for (int e = std::max<int>(item.firstEntry, 0); e <= last; ++e) {
      if (!_IsSameEntry(_frame->entries[e])) continue;
      if (info != nullptr) *info = item;
      return true;
    }
  }
  return false;
}

PKNoteEntry* PKNoteEntry::CalcLastTupletEntry(PKTuplet* tuplet) const {
  if (tuplet == nullptr || _record == nullptr || !GetTupletStartFlag() || _frame == nullptr ||
      _frame->tuplets == nullptr)
    return nullptr;
  const int entryCount = UsableEntryCount(_frame);
  for (int t = 0; t < _frame->tupletCount; ++t) {
    const TupletInfo& item = _frame->tuplets[t];
    if (item.firstEntry < 0 || item.firstEntry >= entryCount || !_IsSameEntry(_frame->entries[item.firstEntry]) ||
        item.inci != tuplet->GetInci() || std::uint32_t(tuplet->GetEntryNumber()) != _record->entryNumber)
      continue;
    // An out-of-range last entry answers null without trying later items.
    if (item.lastEntry < 0 || item.lastEntry >= entryCount) return nullptr;
    const std::uint32_t last = _frame->entries[item.lastEntry].entryNumber;
    // The first matching item decides; a later item is not examined.
    for (PKNoteEntry* entry = const_cast<PKNoteEntry*>(this); entry != nullptr; entry = entry->GetNext())
      if (entry->GetEntryNumber() == last) return entry;
    return nullptr;
  }
  return nullptr;
}

// ---- Articulations --------------------------------------------------------

void PKNoteEntry::CacheArticulations() {
  auto loaded = std::make_unique<PKArticulations>();
  loaded->SetNoteEntry(this);
  loaded->LoadAll();
  // An empty load leaves any older cache in place.
  if (loaded->GetCount() == 0) return;
  delete _articulationCache;
  _articulationCache = loaded.release();
}

int PKNoteEntry::AddArticulations(PKNoteEntry* source, bool skipExisting) {
  // A detail cannot be keyed to an entry the document has not numbered.
  if (source == nullptr || GetEntryNumber() == 0) return 0;
  PKArticulations present;
  present.SetNoteEntry(this);
  present.LoadAll();
  const int existing = present.GetCount();

  PKArticulations loadedForSource;
  // The source's cache is used when present; otherwise its articulations are loaded just for this
  // call.
  PKArticulations* articulations = source->_articulationCache;
  if (articulations == nullptr) {
    loadedForSource.SetNoteEntry(source);
    loadedForSource.LoadAll();
    articulations = &loadedForSource;
  }

  int added = 0;
  for (int i = 0; i < articulations->GetCount(); ++i) {
    PKArticulation* articulation = articulations->GetArticulationAt(i);
    if (skipExisting && present.ContainsID(articulation->GetArticulationDefID())) continue;
    // A copy is saved, so that the source's cache keeps addressing the source.
    std::unique_ptr<PKArticulation> copy(static_cast<PKArticulation*>(articulation->CreateClone()));
    copy->SetNoteEntry(this);
    // Saved at the existing count plus the source's inci. With 2 present, sources at inci 0 and 1
    // land at 2 and 3; skipped ones leave gaps.
    if (copy->SaveAs(std::int32_t(GetEntryNumber()), std::int16_t(existing + articulation->GetInci()))) ++added;
  }
  // The entry's articulation flag is set only when at least one save succeeded.
  if (added > 0) _record->flags = WithEntryFlag(_record->flags, kEntryArticulationFlag, true);
  return added;
}
