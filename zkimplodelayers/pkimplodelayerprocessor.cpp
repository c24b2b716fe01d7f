#include "zkimplodelayers/pkimplodelayerprocessor.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "tonaropdk/exentry.h"
#include "tonaropdk/hkservices.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/entries/pkentryflags.h"
#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/entries/pknoteentrylayer.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/smartshapes/pksmartshape.h"
#include "zkexplodelayers/zkregionwalk.h"
#include "zkimplodelayers/pkimplodestaffundo.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;

static_assert(PKImplodeLayerProcessor::kMostNotes == kMaxEntryNotes, "a chord holds the host's most notes");

// The explode gives its copies of slurs a type of their own; a copy repeats
// the shape it was made from, so both count as one kind.
struct ShapeKind {
  std::int16_t type;
  std::int16_t kind;
};
constexpr ShapeKind kShapeKinds[] = {{0, 15}, {1, 15}, {8, 16}, {9, 16}};

std::int16_t KindOf(std::int16_t type) {
  for (const ShapeKind& entry : kShapeKinds)
    if (entry.type == type) return entry.kind;
  return type;
}

bool SamePitch(const EXNOTE& a, const EXNOTE& b) {
  return a.displacement == b.displacement && a.raiseLower == b.raiseLower;
}

bool LowerPitch(const EXNOTE& a, const EXNOTE& b) {
  return a.displacement != b.displacement ? a.displacement < b.displacement : a.raiseLower < b.raiseLower;
}

int NoteCount(const EXENTRY* record) { return std::clamp<int>(record->noteCount, 0, kMaxEntryNotes); }

// Answers whether a list of `count` records read for `owner` really ends
// there: the host answers a refused read as it answers a missing record.
template <class Record, class Owner>
bool ConfirmedEnd(Owner owner, int count) {
  Record next;
  return !next.Load(owner, std::int16_t(count));
}

// Deletes a record the command knows is there; a refused deletion is asked
// once more, as the staff's music is complete by then and nothing is undone.
bool DeleteKnown(__PKBaseData* record) { return record->DeleteData() || record->DeleteData(); }

// Deletes every record of `tag` keyed by an entry that no longer exists.
void DeleteEntryRecords(EXTAG tag, std::int32_t entryNumber) {
  auto deleteAt = [tag, entryNumber](std::int16_t inci) {
    std::uint8_t key[__PKBaseData::kKeySize];
    __PKEntryDetail::_MakeKey(entryNumber, inci, key);
    return HK_DeleteEData(tag, key, kVersion) != 0 || HK_DeleteEData(tag, key, kVersion) != 0;
  };
  // Hosts that close the gap a deletion leaves move the next record to inci
  // 0; others leave it where it was.
  constexpr int kMostRecords = 0x7FFF;
  int deleted = 0;
  while (deleted < kMostRecords && deleteAt(0)) ++deleted;
  for (std::int16_t inci = 1; deleted < kMostRecords && deleteAt(inci); ++inci) ++deleted;
}

// Reads records of `Record` for `owner` into `list` with `load`; a list the
// host cut short by refusing a read is read once more.
template <class Record, class Owner, class List, class Load>
void LoadWhole(Owner owner, List* list, Load load) {
  load(list);
  if (!ConfirmedEnd<Record>(owner, list->GetCount())) load(list);
}

// Takes the marks of `shapes` out of a measure's marks. Readers stop at the
// first inci missing, so the marks that stay move down to close the gaps.
void RemoveMeasureMarks(std::uint16_t measure, const std::set<std::uint16_t>& shapes) {
  PKSmartShapeMeasureMarks marks;
  LoadWhole<PKSmartShapeMeasureMark>(measure, &marks, [measure](PKSmartShapeMeasureMarks* list) { list->LoadAllForItem(measure); });
  std::vector<PKSmartShapeMeasureMark*> kept;
  for (int i = 0; i < marks.GetCount(); ++i)
    if (shapes.count(marks.GetMarkAt(i)->GetShapeNumber()) == 0) kept.push_back(marks.GetMarkAt(i));
  if (int(kept.size()) == marks.GetCount()) return;
  for (std::size_t inci = 0; inci < kept.size(); ++inci) {
    if (kept[inci]->GetInci() == std::int16_t(inci)) continue;
    kept[inci]->_SetInci(std::int16_t(inci));
    if (!kept[inci]->Save()) kept[inci]->Save();
  }
  for (int inci = marks.GetCount() - 1; inci >= int(kept.size()); --inci) {
    PKSmartShapeMeasureMark last;
    if (last.Load(measure, std::int16_t(inci)) || last.Load(measure, std::int16_t(inci))) DeleteKnown(&last);
  }
}

// Deletes a smart shape with its centre shapes and entry marks; its measure
// marks are taken out by RemoveMeasureMarks.
void DeleteShape(std::uint16_t number) {
  PKSmartShape shape;
  if (!shape.Load(number) && !shape.Load(number)) return;
  if (shape.IsEntryAttached()) {
    for (std::int32_t entry : {shape.GetStartSegment()->GetEntryNumber(), shape.GetEndSegment()->GetEntryNumber()}) {
      PKSmartShapeEntryMarks marks;
      LoadWhole<PKSmartShapeEntryMark>(entry, &marks, [entry](PKSmartShapeEntryMarks* list) { list->LoadAllForENTNUM(entry); });
      for (int i = marks.GetCount() - 1; i >= 0; --i)
        if (marks.GetMarkAt(i)->GetShapeNumber() == number) DeleteKnown(marks.GetMarkAt(i));
    }
  }
  const int span = shape.GetEndSegment()->GetMeasure() - shape.GetStartSegment()->GetMeasure();
  for (int inci = 1; inci <= span; ++inci) {
    PKCenterSmartShape centre;
    if (centre.Load(number, std::uint16_t(inci)) || centre.Load(number, std::uint16_t(inci))) DeleteKnown(&centre);
  }
  DeleteKnown(&shape);
}

}  // namespace

PKImplodeLayerProcessor::PKImplodeLayerProcessor(PKMusicRegion* region) : _region(region) {}

PKImplodeLayerProcessor::~PKImplodeLayerProcessor() = default;

bool PKImplodeLayerProcessor::VerifyRegion() { return true; }

bool PKImplodeLayerProcessor::MergeLayers() {
  if (_region == nullptr || !VerifyRegion()) return true;
  ZKForEachRegionStaff(_region, [this](std::int16_t staff) { ProcessStaff(staff); });
  return true;
}

void PKImplodeLayerProcessor::ProcessStaff(std::int16_t staff) {
  // Everything read for the staff goes when it is done, shapes and details before the layers.
  struct StaffReset {
    PKImplodeLayerProcessor* processor;
    ~StaffReset() {
      processor->_shapes.clear();
      processor->_shapesToDelete.clear();
      processor->_emptied.clear();
      processor->_articulations.clear();
      processor->_byEntryNumber.clear();
      processor->_places.clear();
      processor->_bySlot.clear();
      processor->_imploding.clear();
      processor->_layers.clear();
      processor->_undo = nullptr;
    }
  } reset{this};

  const std::int16_t layerCount = HK_GetMaxLayers(kVersion);
  if (layerCount < 2 || !_LoadLayers(staff, layerCount)) return;
  bool othersHold = false;
  for (std::size_t layer = 1; layer < _layers.size(); ++layer) othersHold = othersHold || _layers[layer]->GetCount() > 0;
  // A hidden layer is never read into layer 1, nor emptied.
  if (!othersHold || _AnyHiddenLayerHolds() || !_region->IsStaffIncluded(staff)) return;

  _imploding.assign(_bySlot[0].size(), false);
  for (std::size_t slot = 0; slot < _imploding.size(); ++slot) _imploding[slot] = _CanImplode(slot);
  if (std::none_of(_imploding.begin(), _imploding.end(), [](bool b) { return b; })) return;
  if (!_ReadShapes()) return;
  _KeepShapesWhole();
  if (std::none_of(_imploding.begin(), _imploding.end(), [](bool b) { return b; })) return;
  if (!_ReadArticulations()) return;

  // From the first save on, a refused call puts the staff back as it was.
  // The other layers are emptied last: until then they keep every note.
  PKImplodeStaffUndo undo(_layers[0].get());
  _undo = &undo;
  for (std::size_t slot = 0; slot < _imploding.size(); ++slot)
    if (_imploding[slot]) _MergeNotes(slot);
  bool complete = _JoinArticulations() && _MoveShapes();
  if (complete) {
    undo.NoteSourceWritten();
    for (std::size_t slot = 0; slot < _imploding.size() && complete; ++slot)
      if (_imploding[slot]) complete = HK_SaveTGF(_layers[0]->GetFrame(int(slot)), kVersion) != 0;
  }
  if (complete) complete = _EmptyOtherLayers();
  if (!complete) {
    undo.Restore();
    return;
  }
  _DeleteLeftovers();
}

bool PKImplodeLayerProcessor::_LoadLayers(std::int16_t staff, std::int16_t count) {
  EREGION selection;
  _region->GetZorvanRegion(&selection);
  const bool empty = selection.startMeasure == 0 && selection.endMeasure == 0;
  const std::int16_t startMeasure = empty ? 0 : selection.startMeasure;
  const std::int16_t endMeasure = empty ? 0 : selection.endMeasure;
  for (std::int16_t index = 0; index < count; ++index) {
    std::unique_ptr<PKNoteEntryLayer> layer(new PKNoteEntryLayer(index, staff, startMeasure, endMeasure));
    // Hidden layers are read too: whether they hold music decides.
    layer->SetShownLayersOnly(false);
    if (!layer->Load()) return false;
    std::vector<Entries> slots(std::size_t(layer->GetFrameCount()));
    for (std::int32_t i = 0; i < layer->GetCount(); ++i) {
      PKNoteEntry* entry = layer->GetItemAt(i);
      // Each frame's entries learn their staff from the host; a refused lookup leaves them on none.
      const int slot = entry == nullptr ? -1 : entry->GetMeasure() - layer->GetStartMeasure();
      if (entry == nullptr || entry->GetStaff() != staff || slot < 0 || slot >= int(slots.size())) return false;
      _places[std::int32_t(entry->GetEntryNumber())] = Place{std::size_t(index), std::size_t(slot),
                                                               slots[std::size_t(slot)].size()};
      _byEntryNumber[std::int32_t(entry->GetEntryNumber())] = entry;
      slots[std::size_t(slot)].push_back(entry);
    }
    if (!_bySlot.empty() && slots.size() != _bySlot[0].size()) return false;
    _bySlot.push_back(std::move(slots));
    _layers.push_back(std::move(layer));
  }
  return true;
}

bool PKImplodeLayerProcessor::_AnyHiddenLayerHolds() const {
  for (std::size_t layer = 0; layer < _layers.size(); ++layer)
    if (_layers[layer]->GetCount() > 0 && HK_GetShowLayer(std::int16_t(layer), kVersion) == 0) return true;
  return false;
}

bool PKImplodeLayerProcessor::_CanImplode(std::size_t slot) const {
  bool othersHold = false;
  for (std::size_t layer = 1; layer < _layers.size(); ++layer) othersHold = othersHold || !_EntriesAt(layer, slot).empty();
  if (!othersHold || _EntriesAt(0, slot).empty()) return false;
  for (std::size_t layer = 0; layer < _layers.size(); ++layer) {
    // Outside the selection no note may move: there the other layers may hold
    // only rests without articulations, which leave layer 1 as it is. A shape
    // may end on such a rest (one begun inside the selection): it moves, or
    // goes when it repeats a shape of layer 1.
    for (PKNoteEntry* entry : _EntriesAt(layer, slot))
      if (layer > 0 && !_region->IsMeasurePosWithin(entry->GetMeasure(), entry->GetMeasurePos()) &&
          (entry->IsNote() || entry->GetArticulationFlag()))
        return false;
    if (layer > 0 && !_EntriesAt(layer, slot).empty() && !_SameRhythm(layer, slot)) return false;
  }
  // The chords must fit the host: count the distinct pitches at each place.
  for (std::size_t index = 0; index < _EntriesAt(0, slot).size(); ++index) {
    std::vector<EXNOTE> pitches;
    for (std::size_t layer = 0; layer < _layers.size(); ++layer) {
      const Entries& entries = _EntriesAt(layer, slot);
      if (entries.empty() || !entries[index]->IsNote()) continue;
      const EXENTRY* record = entries[index]->GetRecord();
      for (int k = 0; k < NoteCount(record); ++k)
        if (std::none_of(pitches.begin(), pitches.end(),
                         [&](const EXNOTE& held) { return SamePitch(held, record->notes[k]); }))
          pitches.push_back(record->notes[k]);
    }
    if (int(pitches.size()) > kMostNotes) return false;
  }
  return true;
}

bool PKImplodeLayerProcessor::_SameRhythm(std::size_t layer, std::size_t slot) const {
  const Entries& first = _EntriesAt(0, slot);
  const Entries& other = _EntriesAt(layer, slot);
  if (first.size() != other.size()) return false;
  for (std::size_t i = 0; i < first.size(); ++i)
    if (first[i]->GetDuration() != other[i]->GetDuration() || first[i]->GetMeasurePos() != other[i]->GetMeasurePos() ||
        first[i]->IsGraceNote() != other[i]->IsGraceNote())
      return false;
  // The host hands each frame its tuplets: the same spans with the same records.
  const EXTGF2005a* a = _layers[0]->GetFrame(int(slot));
  const EXTGF2005a* b = _layers[layer]->GetFrame(int(slot));
  const int count = a->tuplets == nullptr ? 0 : a->tupletCount;
  if (count != (b->tuplets == nullptr ? 0 : b->tupletCount)) return false;
  for (int t = 0; t < count; ++t) {
    const TupletInfo& x = a->tuplets[t];
    const TupletInfo& y = b->tuplets[t];
    if (x.firstEntry != y.firstEntry || x.lastEntry != y.lastEntry ||
        std::memcmp(&x.tuplet, &y.tuplet, sizeof x.tuplet) != 0)
      return false;
  }
  return true;
}

bool PKImplodeLayerProcessor::_ReadShapes() {
  std::set<std::uint16_t> seen;
  const std::int16_t start = _layers[0]->GetStartMeasure();
  for (std::size_t slot = 0; slot < _bySlot[0].size(); ++slot) {
    const std::uint16_t measure = std::uint16_t(start + int(slot));
    PKSmartShapeMeasureMarks marks;
    marks.LoadAllForItem(measure);
    if (!ConfirmedEnd<PKSmartShapeMeasureMark>(measure, marks.GetCount())) return false;
    for (int m = 0; m < marks.GetCount(); ++m) {
      std::unique_ptr<PKSmartShape> shape(marks.GetMarkAt(m)->CreateSmartShape(false));
      if (shape == nullptr) {
        // A mark whose shape is missing is skipped; one that loads when asked
        // again was refused the first time.
        std::unique_ptr<PKSmartShape> again(marks.GetMarkAt(m)->CreateSmartShape(false));
        if (again != nullptr) return false;
        continue;
      }
      const std::int32_t first = shape->GetStartSegment()->GetEntryNumber();
      const std::int32_t last = shape->GetEndSegment()->GetEntryNumber();
      if (!shape->IsEntryAttached() || (_LoadedEntry(first) == nullptr && _LoadedEntry(last) == nullptr) ||
          !seen.insert(shape->GetItemNo()).second)
        continue;
      _shapes.push_back(Shape{shape->GetItemNo(), shape->GetShapeType(), first, last, std::move(shape)});
    }
  }
  return true;
}

PKNoteEntry* PKImplodeLayerProcessor::_LoadedEntry(std::int32_t entryNumber) const {
  auto found = _byEntryNumber.find(entryNumber);
  return found == _byEntryNumber.end() ? nullptr : found->second;
}

PKNoteEntry* PKImplodeLayerProcessor::_ImplodedPlaceOf(std::int32_t entryNumber) const {
  auto found = _places.find(entryNumber);
  if (found == _places.end()) return nullptr;
  const Place& place = found->second;
  if (place.layer == 0 || !_imploding[place.slot]) return nullptr;
  return _EntriesAt(0, place.slot)[place.index];
}

void PKImplodeLayerProcessor::_KeepShapesWhole() {
  // A shape cannot be moved without both its entries at hand: the measure
  // holding its end on the staff stays as it is, shape and all.
  for (const Shape& shape : _shapes) {
    for (std::int32_t end : {shape.start, shape.end}) {
      const std::int32_t other = end == shape.start ? shape.end : shape.start;
      auto found = _places.find(end);
      if (found != _places.end() && found->second.layer > 0 && _LoadedEntry(other) == nullptr)
        _imploding[found->second.slot] = false;
    }
  }
}

void PKImplodeLayerProcessor::_MergeNotes(std::size_t slot) {
  const Entries& first = _EntriesAt(0, slot);
  for (std::size_t index = 0; index < first.size(); ++index) {
    PKNoteEntry* target = first[index];
    EXENTRY* record = target->GetRecord();
    std::vector<EXNOTE> notes;
    if (target->IsNote()) notes.assign(record->notes, record->notes + NoteCount(record));
    const std::size_t own = notes.size();
    bool tiesJoined = false;
    for (std::size_t layer = 1; layer < _layers.size(); ++layer) {
      const Entries& entries = _EntriesAt(layer, slot);
      if (entries.empty() || !entries[index]->IsNote()) continue;
      const EXENTRY* other = entries[index]->GetRecord();
      for (int k = 0; k < NoteCount(other); ++k) {
        const EXNOTE& note = other->notes[k];
        auto same = std::find_if(notes.begin(), notes.end(), [&](const EXNOTE& held) { return SamePitch(held, note); });
        if (same == notes.end()) {
          notes.push_back(note);
        } else if ((note.flags & kNoteTieFlag) != 0 && (same->flags & kNoteTieFlag) == 0) {
          // A pitch held twice keeps the tie either of them had.
          same->flags |= kNoteTieFlag;
          tiesJoined = true;
        }
      }
    }
    if (notes.size() == own && !tiesJoined) continue;
    // The added notes take the smallest IDs the entry's own notes leave
    // free, rising with their pitch, and the chord is kept in rising order.
    std::stable_sort(notes.begin() + std::ptrdiff_t(own), notes.end(), LowerPitch);
    std::int16_t id = 1;
    for (std::size_t k = own; k < notes.size(); ++k, ++id) {
      while (std::any_of(notes.begin(), notes.begin() + std::ptrdiff_t(own),
                          [id](const EXNOTE& held) { return held.noteID == id; }))
        ++id;
      notes[k].noteID = id;
    }
    std::stable_sort(notes.begin(), notes.end(), LowerPitch);
    if (!target->IsNote()) {
      target->MakeNote();
      record->flags = WithEntryFlag(record->flags, kEntryRestRecordFlag, false);
    }
    std::memcpy(record->notes, notes.data(), notes.size() * sizeof(EXNOTE));
    record->noteCount = std::int16_t(notes.size());
    target->_UpdateNoteCollection();
  }
}

bool PKImplodeLayerProcessor::_ReadArticulations() {
  for (std::size_t slot = 0; slot < _imploding.size(); ++slot) {
    if (!_imploding[slot]) continue;
    for (std::size_t layer = 0; layer < _layers.size(); ++layer) {
      for (PKNoteEntry* entry : _EntriesAt(layer, slot)) {
        if (!entry->GetArticulationFlag()) continue;
        auto read = std::make_unique<PKArticulations>();
        read->SetNoteEntry(entry);
        read->LoadAll();
        if (!ConfirmedEnd<PKArticulation>(std::int32_t(entry->GetEntryNumber()), read->GetCount())) return false;
        _articulations[std::int32_t(entry->GetEntryNumber())] = std::move(read);
      }
    }
  }
  return true;
}

bool PKImplodeLayerProcessor::_JoinArticulations() {
  for (std::size_t slot = 0; slot < _imploding.size(); ++slot) {
    if (!_imploding[slot]) continue;
    const Entries& first = _EntriesAt(0, slot);
    for (std::size_t index = 0; index < first.size(); ++index) {
      PKNoteEntry* target = first[index];
      const std::int32_t number = std::int32_t(target->GetEntryNumber());
      std::set<std::int16_t> present;
      std::int16_t inci = 0;
      auto own = _articulations.find(number);
      if (own != _articulations.end()) {
        for (int i = 0; i < own->second->GetCount(); ++i) present.insert(own->second->GetArticulationAt(i)->GetArticulationDefID());
        inci = std::int16_t(own->second->GetCount());
      }
      for (std::size_t layer = 1; layer < _layers.size(); ++layer) {
        const Entries& entries = _EntriesAt(layer, slot);
        auto read = entries.empty() ? _articulations.end()
                                    : _articulations.find(std::int32_t(entries[index]->GetEntryNumber()));
        if (read == _articulations.end()) continue;
        for (int i = 0; i < read->second->GetCount(); ++i) {
          PKArticulation* articulation = read->second->GetArticulationAt(i);
          if (!present.insert(articulation->GetArticulationDefID()).second) continue;
          std::unique_ptr<PKArticulation> copy(static_cast<PKArticulation*>(articulation->CreateClone()));
          copy->SetNoteEntry(target);
          _undo->NoteArticulation(number, inci);
          if (!copy->SaveAs(number, inci)) return false;
          ++inci;
          target->GetRecord()->flags = WithEntryFlag(target->GetRecord()->flags, kEntryArticulationFlag, true);
        }
      }
    }
  }
  return true;
}

bool PKImplodeLayerProcessor::_MoveShapes() {
  // The shapes that stay where they are, and then those moved, by their
  // ends and kind: a shape that would repeat one of them is dropped.
  std::set<std::tuple<std::int32_t, std::int32_t, std::int16_t>> present;
  for (const Shape& shape : _shapes)
    if (_ImplodedPlaceOf(shape.start) == nullptr && _ImplodedPlaceOf(shape.end) == nullptr)
      present.emplace(shape.start, shape.end, KindOf(shape.type));
  for (Shape& shape : _shapes) {
    PKNoteEntry* start = _ImplodedPlaceOf(shape.start);
    PKNoteEntry* end = _ImplodedPlaceOf(shape.end);
    if (start == nullptr && end == nullptr) continue;
    if (start == nullptr) start = _LoadedEntry(shape.start);
    if (end == nullptr) end = _LoadedEntry(shape.end);
    _shapesToDelete.push_back(shape.number);
    const auto ends = std::make_tuple(std::int32_t(start->GetEntryNumber()), std::int32_t(end->GetEntryNumber()),
                                      KindOf(shape.type));
    if (!present.insert(ends).second) continue;
    PKSmartShape* copy = shape.loaded.get();
    copy->GetStartSegment()->SetEntryNumber(std::get<0>(ends));
    copy->GetEndSegment()->SetEntryNumber(std::get<1>(ends));
    bool created = false;
    const bool saved = copy->SaveNewEverything(start, end, &created);
    if (created) _undo->NoteShape(copy->GetItemNo());
    if (!saved) return false;
  }
  return true;
}

bool PKImplodeLayerProcessor::_EmptyOtherLayers() {
  const std::int16_t start = _layers[0]->GetStartMeasure();
  for (std::size_t slot = 0; slot < _imploding.size(); ++slot) {
    if (!_imploding[slot]) continue;
    for (std::size_t layer = 1; layer < _layers.size(); ++layer) {
      EXTGF2005a* frame = _layers[layer]->GetFrame(int(slot));
      const int count = frame->entries == nullptr ? 0 : frame->entryCount;
      if (count <= 0) continue;
      for (int i = 0; i < count; ++i) _emptied.push_back(frame->entries[i]);
      _undo->NoteFrameEmptied(std::int16_t(layer), std::int16_t(start + int(slot)), frame->entries, count);
      // The layer's entry objects view records that go now: nothing reads them again.
      if (HK_DeleteEXENTRY(frame, 0, std::int16_t(count), kVersion) == 0 || HK_SaveTGF(frame, kVersion) == 0)
        return false;
    }
  }
  return true;
}

void PKImplodeLayerProcessor::_DeleteLeftovers() {
  const std::set<std::uint16_t> shapes(_shapesToDelete.begin(), _shapesToDelete.end());
  // The shapes moved or dropped have both ends among the loaded measures.
  for (std::size_t slot = 0; slot < _imploding.size() && !shapes.empty(); ++slot)
    RemoveMeasureMarks(std::uint16_t(_layers[0]->GetStartMeasure() + int(slot)), shapes);
  for (std::uint16_t shape : shapes) DeleteShape(shape);
  // Only the records an entry's flags announce are looked for.
  for (const EXENTRY& record : _emptied) {
    const std::int32_t number = std::int32_t(record.entryNumber);
    if ((record.flags & kEntryTupletFlag) != 0) DeleteEntryRecords(PKTuplet::kTag, number);
    if ((record.flags & kEntryArticulationFlag) != 0) DeleteEntryRecords(PKArticulation::kTag, number);
    if ((record.flags2 & kEntrySmartShapeFlag) != 0) DeleteEntryRecords(PKSmartShapeEntryMark::kTag, number);
  }
  _emptied.clear();
}
