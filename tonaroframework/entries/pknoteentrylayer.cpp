/*
 * Presents one layer of one staff over a range of measures as a single linked list of entries,
 * backed by one host frame per measure held in `_frames` by slot (slot k is measure start + k).
 * Load, _LoadRedir and CopyEntriesFromLoaded each fill or refill the frames and then call
 * _SetupEntries, which builds entry objects pointing into the frames' records. Edits that insert
 * or delete records make the host move records, so the affected entries are rebound to the new
 * addresses or the whole list is rebuilt. Save writes the frames back and reloads those that held
 * unnumbered records, rebinding their entries to the fresh frames.
 */
#include "tonaroframework/entries/pknoteentrylayer.h"

#include <algorithm>
#include <limits>

#include "tonaroframework/entries/pkentryflags.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaroframework/foundation/pkcollection.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaropdk/eregion.h"
#include "tonaropdk/hkservices.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
// Plain loads ask the host for a frame to show and edit; loads to copy into
// or to refresh after a save pass 0.
constexpr std::int16_t kPlainLoad = 1;
constexpr std::int16_t kCopyLoad = 0;

// Tolerates a null slot, which stays null when the layer was skipped as not shown.
int EntryCount(const EXTGF2005a* frame) {
  return (frame == nullptr || frame->entries == nullptr) ? 0 : frame->entryCount;
}

// A record with entry number 0 has not been saved yet; Save uses this to decide which frames to
// reload.
bool FrameHoldsUnsavedEntry(const EXTGF2005a* frame) {
  for (int j = 0; j < EntryCount(frame); ++j)
    if (frame->entries[j].entryNumber == 0) return true;
  return false;
}

// The document's last measure, from a region over the whole document; 0 for an empty document.
std::int16_t LastDocumentMeasure() {
  PKMusicRegion document(nullptr);
  document.SetFullDocument();
  EREGION region{};
  document.GetZorvanRegion(&region);
  // A region of all zeros is read as an empty document, so the range collapses and Load then
  // fails.
  if (region.startMeasure == 0 && region.endMeasure == 0) return 0;
  return region.endMeasure;
}

bool Within(PKMusicRegion* region, PKNoteEntry* entry) {
  return entry != nullptr && region->IsEntryPosWithin(entry);
}

}  // namespace

PKNoteEntryLayer::PKNoteEntryLayer(std::int16_t layer, std::int16_t staff, std::int16_t startMeasure,
                                   std::int16_t endMeasure)
    : _layer(layer), _staff(staff), _startMeasure(startMeasure > 0 ? startMeasure : 1) {
  const std::int16_t last = LastDocumentMeasure();
  _endMeasure = (endMeasure == -1 || endMeasure > last) ? last : endMeasure;
}

PKNoteEntryLayer::~PKNoteEntryLayer() {
  // Entries go first because they point into the frames' records.
  ClearAll();
  _FreeFrames();
}

EXTGF2005a* PKNoteEntryLayer::GetFrame(int index) const {
  if (index < 0 || index >= GetFrameCount()) return nullptr;
  return _frames[std::size_t(index)];
}

void PKNoteEntryLayer::_FreeFrames() {
  for (EXTGF2005a* frame : _frames)
    if (frame != nullptr) HK_FreeTGF(frame, kVersion);
  _frames.clear();
}

// Shared by every load path, so a failure leaves neither entries nor frames and GetFrameCount
// answers 0.
bool PKNoteEntryLayer::_FailLoad() {
  ClearAll();
  _FreeFrames();
  return false;
}

int PKNoteEntryLayer::_FindFrameSlot(const EXTGF2005a* frame) const {
  if (frame == nullptr) return -1;
  // The frame of measure m normally sits in slot m - start.
  const int guess = frame->measure - _startMeasure;
  // Fast path for the usual layout, measure 12 with start 10 in slot 2; the scan below covers any
  // other case.
  if (guess >= 0 && guess < GetFrameCount() && _frames[std::size_t(guess)] == frame) return guess;
  for (int k = 0; k < GetFrameCount(); ++k)
    if (_frames[std::size_t(k)] == frame) return k;
  return -1;
}

bool PKNoteEntryLayer::Load() {
  ClearAll();
  _FreeFrames();
  const int measures = _endMeasure - _startMeasure + 1;
  if (measures <= 0) return false;
  // Slots exist even when the layer is skipped as not shown; they stay null and the load still
  // succeeds with no entries.
  _frames.assign(std::size_t(measures), nullptr);
  if (!_shownLayersOnly || HK_GetShowLayer(_layer, kVersion) != 0) {
    const std::int16_t slot = HK_InstToSlot(_staff, 0, kVersion);
    for (int k = 0; k < measures; ++k) {
      EXTGF2005a* frame = HK_LoadTGF(0, slot, std::int16_t(_startMeasure + k), _layer, kPlainLoad, kVersion);
      // A frame that cannot be loaded empties the whole layer, including the frames already
      // loaded.
      if (frame == nullptr) return _FailLoad();
      _frames[std::size_t(k)] = frame;
    }
  }
  _SetupEntries();
  return true;
}

void PKNoteEntryLayer::_SetupEntries() {
  int total = 0;
  for (EXTGF2005a* frame : _frames) total += std::max(EntryCount(frame), 0);
  // Counting all frames first lets the list grow once rather than once per frame.
  _RequireElement(total);  // one growth for the whole layer
  PKNoteEntry* previous = nullptr;
  for (EXTGF2005a* frame : _frames)
    if (frame != nullptr) previous = _AppendFrameEntries(frame, previous);
}

bool PKNoteEntryLayer::_LoadRedir(std::int16_t layer, std::int16_t staff, std::int16_t startMeasure) {
  ClearAll();
  _FreeFrames();
  if (_endMeasure < _startMeasure) return false;
  const int measures = _endMeasure - _startMeasure + 1;
  // The target range must fit in int16: a start of 32760 over 10 measures fails here rather than
  // wrapping.
  if (startMeasure + measures - 1 > std::numeric_limits<std::int16_t>::max()) return false;
  _frames.assign(std::size_t(measures), nullptr);
  if (!_shownLayersOnly || HK_GetShowLayer(_layer, kVersion) != 0) {
    const std::int16_t targetSlot = HK_InstToSlot(staff, 0, kVersion);
    const std::int16_t sourceSlot = HK_InstToSlot(_staff, 0, kVersion);
    for (int k = 0; k < measures; ++k) {
      EXTGF2005a* target = HK_LoadTGF(0, targetSlot, std::int16_t(startMeasure + k), layer, kCopyLoad, kVersion);
      if (target == nullptr) return _FailLoad();
      // Stored before the source is loaded, so a failure below frees this target through
      // _FailLoad.
      _frames[std::size_t(k)] = target;
      // The source as the document holds it: edits in memory elsewhere are not seen.
      EXTGF2005a* source = HK_LoadTGF(0, sourceSlot, std::int16_t(_startMeasure + k), _layer, kCopyLoad, kVersion);
      if (source == nullptr) return _FailLoad();
      const bool copied = _CopyEntries(source, target);
      HK_FreeTGF(source, kVersion);
      if (!copied) return _FailLoad();
    }
  }
  // The layer takes the target's name only after every frame was filled, so a failure leaves the
  // old name with no frames.
  _staff = staff;
  _startMeasure = startMeasure;
  _endMeasure = std::int16_t(startMeasure + measures - 1);
  _layer = layer;
  _SetupEntries();
  return true;
}

bool PKNoteEntryLayer::CopyEntriesFromLoaded(const PKNoteEntryLayer* source) {
  // On any mismatch this layer is emptied as well, not only left unchanged.
  if (source == nullptr || source == this || source->GetFrameCount() != GetFrameCount()) return _FailLoad();
  // The entry objects point into the records that _CopyEntries deletes, so they must go first.
  ClearAll();
  for (int k = 0; k < GetFrameCount(); ++k) {
    EXTGF2005a* target = _frames[std::size_t(k)];
    EXTGF2005a* from = source->GetFrame(k);
    // Slots null on both sides, such as a layer skipped as not shown, are passed over.
    if (target == nullptr && from == nullptr) continue;
    // A measure loaded on one side only cannot be paired.
    if (target == nullptr || from == nullptr || !_CopyEntries(from, target)) return _FailLoad();
  }
  _SetupEntries();
  return true;
}

bool PKNoteEntryLayer::CloneTuplets(PKNoteEntryLayer* source) {
  if (source == nullptr || source->GetCount() != GetCount()) return false;
  bool complete = true;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* from = source->GetItemAt(i);
    PKNoteEntry* to = GetItemAt(i);
    // Entries whose source does not start a tuplet keep their tuplet flag as it is.
    if (from == nullptr || to == nullptr || to->GetRecord() == nullptr || !from->GetTupletStartFlag()) continue;
    bool saved = false;
    EDTTuplet2005 tuplet;
    // Reads definitions 0, 1, 2… until the source has none left; `inci >= 0` stops the loop if the
    // int16 counter wraps.
    for (std::int16_t inci = 0; inci >= 0 && from->_GetTupletDef(inci, &tuplet); ++inci) {
      std::uint8_t key[__PKBaseData::kKeySize];
      // The key uses the target entry's number, so an unsaved target (number 0) gets a key of 0.
      __PKEntryDetail::_MakeKey(std::int32_t(to->GetEntryNumber()), inci, key);
      if (HK_SaveEData(PKTuplet::kTag, key, &tuplet, PKTuplet::kRecordSize, kTonaroFrameworkVersion) != 0)
        saved = true;
      else
        complete = false;
    }
    EXENTRY* record = to->GetRecord();
    // The flag is set when at least one definition was saved and cleared when none was.
    record->flags = WithEntryFlag(record->flags, kEntryTupletFlag, saved);
  }
  return complete;
}

PKNoteEntryLayer* PKNoteEntryLayer::CreateCloneEntries(std::int16_t layer, std::int16_t staff,
                                                       std::int16_t startMeasure) {
  auto* clone = new PKNoteEntryLayer(_layer, _staff, _startMeasure, _endMeasure);
  clone->_LoadRedir(layer, staff, startMeasure);
  return clone;
}

PKNoteEntryLayer::_EntriesBySlot PKNoteEntryLayer::_GroupEntriesBySlot() {
  _EntriesBySlot groups;
  // Counting sort by slot: count per slot, prefix-sum into starts, then place. Example: slots with
  // 2, 0 and 1 entries give starts 0, 2, 2, 3, so slot 2 holds ordered[2] only.
  std::vector<int> slotOfEntry(std::size_t(std::max(GetCount(), 0)), -1);
  groups.starts.assign(_frames.size() + 1, 0);
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr) continue;
    const int slot = _FindFrameSlot(entry->GetFrame());
    slotOfEntry[std::size_t(i)] = slot;
    if (slot >= 0) ++groups.starts[std::size_t(slot) + 1];
  }
  for (std::size_t k = 1; k < groups.starts.size(); ++k) groups.starts[k] += groups.starts[k - 1];
  groups.ordered.resize(std::size_t(groups.starts.back()));
  // `next[k]` is the free position in slot k's group, advanced as entries are placed in list
  // order.
  std::vector<int> next(groups.starts.begin(), groups.starts.end() - 1);
  for (int i = 0; i < GetCount(); ++i) {
    const int slot = slotOfEntry[std::size_t(i)];
    if (slot >= 0) groups.ordered[std::size_t(next[std::size_t(slot)]++)] = GetItemAt(i);
  }
  return groups;
}

bool PKNoteEntryLayer::Save() {
  bool saved = true;
  // Reloads swap a slot's frame but not which entries belong to it, so groups made once stay valid
  // for later slots.
  _EntriesBySlot groups;  // made on the first reload
  for (int k = 0; k < GetFrameCount(); ++k) {
    EXTGF2005a* frame = _frames[std::size_t(k)];
    if (frame == nullptr) continue;
    // Decided from the frame as it stands before the save is attempted.
    const bool reload = FrameHoldsUnsavedEntry(frame);
    if (HK_SaveTGF(frame, kVersion) == 0) {
      // Nothing was stored, so there are no new entry numbers to fetch; a
      // reload would only throw away the edits still in memory.
      saved = false;
      continue;
    }
    // A frame without unsaved records keeps its frame and entry bindings.
    if (!reload) continue;
    if (groups.starts.empty()) groups = _GroupEntriesBySlot();
    const int first = groups.starts[std::size_t(k)];
    _ReloadFrame(k, groups.ordered.data() + first, groups.starts[std::size_t(k) + 1] - first);
  }
  return saved;
}

bool PKNoteEntryLayer::HoldsUnsavedEntry() const {
  return std::any_of(_frames.begin(), _frames.end(), FrameHoldsUnsavedEntry);
}

EXTGF2005a* PKNoteEntryLayer::_SilentTGFUpdate(EXTGF2005a* frame) {
  const int slot = _FindFrameSlot(frame);
  // A frame not held by this layer is answered back unchanged.
  if (slot < 0) return frame;
  std::vector<PKNoteEntry*> entries;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (entry != nullptr && entry->GetFrame() == frame) entries.push_back(entry);
  }
  return _ReloadFrame(slot, entries.data(), int(entries.size()));
}

EXTGF2005a* PKNoteEntryLayer::_ReloadFrame(int slot, PKNoteEntry* const* entries, int count) {
  EXTGF2005a* old = _frames[std::size_t(slot)];
  // Reloaded with the old frame's own staff list, slot, measure and layer.
  EXTGF2005a* fresh = HK_LoadTGF(old->staffList, old->slot, old->measure, old->layer, kCopyLoad, kVersion);
  if (fresh == nullptr) return old;
  // Entries are rebound by index: a fresh frame of another size would leave
  // some of them pointing past its records.
  if (EntryCount(fresh) != EntryCount(old)) {
    HK_FreeTGF(fresh, kVersion);
    return old;
  }
  for (int i = 0; i < count; ++i) {
    // Each entry's index in the old frame picks the record in the fresh one; an entry that answers
    // -1 is left bound as it was.
    const int index = entries[i]->_CalcTGFIndex();
    if (index >= 0) entries[i]->_Rebind(fresh, &fresh->entries[index]);
  }
  _frames[std::size_t(slot)] = fresh;
  // Freed only after every entry was moved off its records.
  HK_FreeTGF(old, kVersion);
  return fresh;
}

bool PKNoteEntryLayer::DeleteAllNullEntries() {
  std::vector<_PKNoteEntryErase> erasures;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr) continue;
    // Any unsaved entry aborts before a record is deleted, since deletions are matched by entry
    // number.
    if (entry->GetRecord() == nullptr || entry->GetEntryNumber() == 0) return false;
    // The entry's frame is recorded now: the work items keep it and the entry object is not used
    // during deletion.
    if (entry->GetDuration() == 0) erasures.emplace_back(entry, entry->GetFrame(), entry->GetEntryNumber());
  }
  // Work items of one frame come in record order, and each deletion moves the
  // later records down by one: the next search starts where the last one hit.
  const EXTGF2005a* searched = nullptr;
  int from = 0;
  for (const _PKNoteEntryErase& erasure : erasures) {
    EXTGF2005a* frame = erasure.frame;
    if (frame != searched) from = 0;
    searched = frame;
    int found = -1;
    // First pass searches from the last hit to the end, second from 0 up to it. Example: erasures
    // at records 2 and 5 delete 2, then find the old 5 at 4 on the first pass.
    for (int pass = 0; pass < 2 && found < 0; ++pass) {
      const int begin = pass == 0 ? from : 0;
      const int end = pass == 0 ? EntryCount(frame) : from;
      for (int j = begin; j < end && found < 0; ++j)
        if (frame->entries[j].entryNumber == erasure.entryNumber) found = j;
    }
    // A number no longer found is skipped, not treated as a failure.
    if (found < 0) continue;
    HK_DeleteEXENTRY(frame, std::int16_t(found), 1, kVersion);
    from = found;
  }
  // Every entry object is rebuilt from the frames below, the erased ones
  // with the rest, so they are not removed one by one.
  ClearAll();
  _SetupEntries();
  return true;
}

PKNoteEntry* PKNoteEntryLayer::_InsertNewEntries(EXTGF2005a* frame, int first, int count, int listIndex,
                                                 PKNoteEntry* previous) {
  const std::int16_t staff = PKNoteEntry::_CalcFrameStaff(frame);
  // Reserves room for the new items before they are inserted one by one.
  _RequireElement(count);
  PKNoteEntry* firstNew = nullptr;
  for (int i = 0; i < count; ++i) {
    auto* entry = new PKNoteEntry(&frame->entries[first + i], frame, staff);
    entry->_SetPrevious(previous);
    if (previous != nullptr) previous->_SetNext(entry);
    // Items are inserted at consecutive list positions, so the new entries keep record order in
    // the list.
    InsertItemAt(entry, listIndex + i);
    if (firstNew == nullptr) firstNew = entry;
    previous = entry;
  }
  return firstNew;
}

PKNoteEntry* PKNoteEntryLayer::InsertEntriesBefore(PKNoteEntry* entry, int count) {
  // The count must fit the host's int16 insertion count.
  if (count <= 0 || count > std::numeric_limits<std::int16_t>::max() || _frames.empty() || entry == nullptr)
    return nullptr;
  const int listIndex = GetIndexOf(entry);
  if (listIndex < 0) return nullptr;
  const int at = entry->_CalcTGFIndex();
  if (at < 0) return nullptr;
  EXTGF2005a* frame = entry->GetFrame();
  const std::int16_t measure = entry->GetMeasure();
  if (HK_InsertEXENTRY(frame, std::int16_t(at), std::int16_t(count), kVersion) == 0) return nullptr;

  // The new entries take over the old entry's predecessor; the old entry is linked after the last
  // of them below.
  PKNoteEntry* firstNew = _InsertNewEntries(frame, at, count, listIndex, entry->GetPrevious());
  PKNoteEntry* lastNew = GetItemAt(listIndex + count - 1);
  lastNew->_SetNext(entry);
  entry->_SetPrevious(lastNew);

  // The host may have moved the records: bind the measure's entries to them again, in order.
  PKNoteEntry* measureStart = firstNew;
  // Walks back to the first entry of the measure, which is bound to record 0.
  while (measureStart->GetPrevious() != nullptr && measureStart->GetPrevious()->GetMeasure() == measure)
    measureStart = measureStart->GetPrevious();
  int record = 0;
  // Example: A B C at records 0..2, inserting 2 before B, gives A n1 n2 B C bound to records 0..4
  // in list order.
  for (PKNoteEntry* e = measureStart; e != nullptr && e->GetMeasure() == measure && record < EntryCount(frame);
       e = e->GetNext())
    e->_Rebind(frame, &frame->entries[record++]);
  return firstNew;
}

PKNoteEntry* PKNoteEntryLayer::InsertEntriesAfter(PKNoteEntry* entry, int count, bool nextMeasure) {
  if (count <= 0 || count > std::numeric_limits<std::int16_t>::max() || _frames.empty()) return nullptr;
  EXTGF2005a* frame = nullptr;
  int at = 0;
  int listIndex = 0;
  std::int16_t measure = 0;
  PKNoteEntry* following = nullptr;
  // Only a layer with no entries at all may insert without an entry, and only into the first slot.
  if (entry == nullptr && GetCount() == 0 && !nextMeasure) {
    frame = _frames.front();
    if (frame == nullptr) return nullptr;
    measure = frame->measure;
  } else {
    if (entry == nullptr) return nullptr;
    const int entryIndex = GetIndexOf(entry);
    const int recordIndex = entry->_CalcTGFIndex();
    if (entryIndex < 0 || recordIndex < 0) return nullptr;
    listIndex = entryIndex + 1;
    at = recordIndex + 1;
    frame = entry->GetFrame();
    measure = entry->GetMeasure();
    following = entry->GetNext();
    if (nextMeasure) {
      const int slot = _FindFrameSlot(frame);
      // The next slot must be loaded, and the entry must be the last of its measure.
      if (slot < 0 || slot + 1 >= GetFrameCount() || _frames[std::size_t(slot + 1)] == nullptr) return nullptr;
      if (following != nullptr && following->GetMeasure() == measure) return nullptr;
      frame = _frames[std::size_t(slot + 1)];
      // Records go to the front of the next measure's frame, and the neighbours below are rebound
      // against that frame.
      at = 0;
      measure = std::int16_t(measure + 1);
    }
  }
  if (HK_InsertEXENTRY(frame, std::int16_t(at), std::int16_t(count), kVersion) == 0) return nullptr;

  // Linked after `entry`; when `entry` is null this first entry has no predecessor.
  PKNoteEntry* firstNew = _InsertNewEntries(frame, at, count, listIndex, entry);
  PKNoteEntry* lastNew = GetItemAt(listIndex + count - 1);
  lastNew->_SetNext(following);
  if (following != nullptr) following->_SetPrevious(lastNew);

  // The host may have moved the records: bind the neighbours in the measure to them again.
  int record = at + count;
  // Example: entry at record 2 with count 3 puts the new records at 3..5 and rebinds the following
  // entries from 6.
  for (PKNoteEntry* e = following; e != nullptr && e->GetMeasure() == measure && record < EntryCount(frame);
       e = e->GetNext())
    e->_Rebind(frame, &frame->entries[record++]);
  // With `nextMeasure` this starts at -1 and rebinds nothing, since `entry` lies in the previous
  // measure.
  record = at - 1;
  for (PKNoteEntry* e = entry; e != nullptr && e->GetMeasure() == measure && record >= 0; e = e->GetPrevious())
    e->_Rebind(frame, &frame->entries[record--]);
  return firstNew;
}

int PKNoteEntryLayer::CalcFrameDuration(int measure) {
  if (measure < _startMeasure || measure > _endMeasure) return 0;
  // The slot is the measure less the start: measure 12 with start 10 reads slot 2.
  EXTGF2005a* frame = GetFrame(measure - _startMeasure);
  return frame != nullptr ? HK_GetTGFDuration(frame, kVersion) : 0;
}

int PKNoteEntryLayer::CalcRegionCount(PKMusicRegion* region) {
  if (region == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (Within(region, GetItemAt(i))) ++count;
  return count;
}

PKNoteEntry* PKNoteEntryLayer::GetRegionItemAt(int index, PKMusicRegion* region) {
  if (region == nullptr || index < 0) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    // The index counts down only on entries within the region, so 0 answers the first one inside
    // it.
    if (Within(region, entry) && index-- == 0) return entry;
  }
  return nullptr;
}

int PKNoteEntryLayer::ForEachInRegion(PKIteratorHandler* handler, PKMusicRegion* region) {
  if (handler == nullptr || region == nullptr) return 0;
  int accepted = 0;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (!Within(region, entry)) continue;
    // The entry that answers false is not counted.
    if (!handler->Iterate(entry)) break;
    ++accepted;
  }
  return accepted;
}

PKNoteEntries* PKNoteEntryLayer::CreateRegionEntries(PKMusicRegion* region) {
  auto* entries = new PKNoteEntries();
  if (region == nullptr) return entries;
  std::vector<PKNoteEntry*> within;
  for (int i = 0; i < GetCount(); ++i)
    if (Within(region, GetItemAt(i))) within.push_back(GetItemAt(i));
  entries->_RequireElement(int(within.size()));
  PKNoteEntry* previous = nullptr;
  for (PKNoteEntry* original : within) {
    // Clones are linked only to each other: the first has no predecessor and the last no
    // successor.
    PKNoteEntry* clone = original->CreateShallowClone();
    clone->_SetPrevious(previous);
    if (previous != nullptr) previous->_SetNext(clone);
    entries->Add(clone);
    previous = clone;
  }
  return entries;
}
