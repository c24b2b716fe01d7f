#include "zkexplodelayers/pkexplodelayerprocessor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "tonaropdk/exentry.h"
#include "tonaropdk/hkservices.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/entries/pknoteentrylayer.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/smartshapes/pksmartshape.h"
#include "tonaroframework/utilities/pksettingspair.h"
#include "zkexplodelayers/pkexplodestaffundo.h"
#include "zkexplodelayers/zkoptions.h"
#include "zkexplodelayers/zkregionwalk.h"

namespace {

// The command never makes more layers than this, whatever the host offers.
constexpr std::int32_t kLargestChordExploded = 4;

using LayerPointer = std::unique_ptr<PKNoteEntryLayer>;

// Staff positions of centred rests: the middle line, and four steps above the
// top line for the rests that fill new layers outside the selection.
constexpr std::int16_t kCentredRestPosition = -4;
constexpr std::int16_t kFillerRestPosition = 4;

// The options' keys in the settings file; the first is spelled without the E
// after EXPLOD.
constexpr const char* kDuplicateUnisonsKey = "ZKEXPLODLAYERS_DUPLICATE_UNISONS";
constexpr const char* kCenterRestsKey = "ZKEXPLODELAYERS_CENTER_RESTS";
constexpr const char* kWherePossibleKey = "ZKEXPLODELAYERS_WHERE_POSSIBLE";

}  // namespace

PKExplodeLayerProcessor::PKExplodeLayerProcessor(PKMusicRegion* region) : _region(region) {}

bool PKExplodeLayerProcessor::VerifyRegion() { return true; }

bool PKExplodeLayerProcessor::SplitChord() {
  if (_region == nullptr || !VerifyRegion()) return true;
  ZKForEachRegionStaff(_region, [this](std::int16_t staff) { ProcessStaff(staff); });
  return true;
}

void PKExplodeLayerProcessor::ProcessStaff(std::int16_t staff) {
  const std::int16_t layerCount = HK_GetMaxLayers(kTonaroFrameworkVersion);
  if (layerCount < 2) return;
  if (_ExplodeRange(staff, layerCount) != _RangeOutcome::kPassagesMayQualify || !_wherePossible) return;

  // Each passage is exploded as if it alone were selected on the staff: the
  // region is narrowed to it for the time it is processed.
  PKMusicRegion* const selection = _region;
  for (const _Passage& passage : _FindPassages(staff, layerCount)) {
    PKMusicRegion narrowed(nullptr);
    narrowed.SetRegion(selection);
    if (passage.startMeasure != selection->GetStartMeasure()) narrowed.SetStartPos(0);
    if (passage.endMeasure != selection->GetEndMeasure()) narrowed.SetEndPos(kEndOfMeasure);
    narrowed.SetStartMeasure(passage.startMeasure);
    narrowed.SetEndMeasure(passage.endMeasure);
    _region = &narrowed;
    _ExplodeRange(staff, layerCount);
    _region = selection;
  }
}

std::vector<PKExplodeLayerProcessor::_Passage> PKExplodeLayerProcessor::_FindPassages(std::int16_t staff,
                                                                                       std::int16_t layerCount) {
  std::vector<_Passage> passages;
  if (_region->IsEmpty() || !_region->IsStaffIncluded(staff)) return passages;
  const std::int16_t first = _region->GetStartMeasure();
  const std::int16_t last = _region->GetEndMeasure();
  // Per measure of the selection: whether it may belong to a passage.
  std::vector<bool> open(std::size_t(last - first + 1), false);
  auto mark = [&open, first](PKNoteEntry* entry, bool value) {
    const std::int32_t offset = entry->GetMeasure() - first;
    if (offset >= 0 && std::size_t(offset) < open.size()) open[std::size_t(offset)] = value;
  };
  PKNoteEntryLayer source(0, staff, first, last);
  if (!source.Load() || !_AllOnStaff(&source, staff)) return passages;
  for (std::int32_t i = 0; i < source.GetCount(); ++i) mark(source.GetItemAt(i), true);
  for (std::int32_t i = 0; i < source.GetCount(); ++i) {
    PKNoteEntry* entry = source.GetItemAt(i);
    if (entry->IsNote() && entry->CountNotes() > kLargestChordExploded) mark(entry, false);
  }
  // Music in another layer closes its measure, whether the host shows that layer or not.
  for (std::int16_t index = 1; index < layerCount; ++index) {
    PKNoteEntryLayer other(index, staff, first, last);
    other.SetShownLayersOnly(false);
    if (!other.Load() || !_AllOnStaff(&other, staff)) return std::vector<_Passage>();
    for (std::int32_t i = 0; i < other.GetCount(); ++i) mark(other.GetItemAt(i), false);
  }
  for (std::int16_t measure = first; measure <= last; ++measure) {
    if (!open[std::size_t(measure - first)]) continue;
    if (!passages.empty() && passages.back().endMeasure == measure - 1)
      passages.back().endMeasure = measure;
    else
      passages.push_back(_Passage{measure, measure});
  }
  return passages;
}

PKExplodeLayerProcessor::_RangeOutcome PKExplodeLayerProcessor::_ExplodeRange(std::int16_t staff,
                                                                              std::int16_t layerCount) {
  EREGION selection;
  _region->GetZorvanRegion(&selection);
  const bool empty = selection.startMeasure == 0 && selection.endMeasure == 0;
  const std::int16_t startMeasure = empty ? 0 : selection.startMeasure;
  const std::int16_t endMeasure = empty ? 0 : selection.endMeasure;

  LayerPointer source(new PKNoteEntryLayer(0, staff, startMeasure, endMeasure));
  // A layer that cannot be loaded completely cannot be judged: leave the staff.
  if (!source->Load() || source->GetCount() == 0 || !_AllOnStaff(source.get(), staff))
    return _RangeOutcome::kLeftAlone;
  // The other layers stay loaded: the new layers are written into the very
  // frames read to check that they are empty.
  std::vector<LayerPointer> table;
  if (!_LoadOtherLayersEmpty(staff, layerCount, source->GetStartMeasure(), source->GetEndMeasure(), &table))
    return _RangeOutcome::kPassagesMayQualify;

  _sourceLayer = source.get();
  struct SourceReset {
    PKNoteEntryLayer*& field;
    ~SourceReset() { field = nullptr; }
  } resetSource{_sourceLayer};

  // Nothing of the staff lies inside the selection: nothing to explode.
  if (!_FindSourceEntriesInRegion(staff)) return _RangeOutcome::kLeftAlone;

  const std::int32_t largest = ScanLargestChord();
  if (largest > kLargestChordExploded) return _RangeOutcome::kPassagesMayQualify;
  if (std::uint32_t(largest - 2) > 2u || largest > layerCount) return _RangeOutcome::kLeftAlone;
  table.resize(std::size_t(largest));  // the layers left empty are released
  const bool secondSave = _NewLayersChangeAfterFirstSave();

  // All copies are made before anything is saved, so that a copy the host
  // could not complete leaves the staff untouched. Nothing has changed the
  // source since it was loaded: its frames are copied as they are, not loaded again.
  for (std::int32_t k = largest - 1; k >= 1; --k) {
    PKNoteEntryLayer* layer = table[std::size_t(k)].get();
    if (!layer->CopyEntriesFromLoaded(source.get()) || layer->GetCount() != source->GetCount() ||
        !_AllOnStaff(layer, staff))
      return _RangeOutcome::kLeftAlone;
  }

  // From the first save on, a refused call puts the staff back as it was.
  // Layer 1 is written last: until then the document holds all its notes,
  // and a restoration that is refused too cannot lose any of them.
  PKExplodeStaffUndo undo(source.get());
  _undo = &undo;
  struct UndoReset {
    PKExplodeStaffUndo*& field;
    ~UndoReset() { field = nullptr; }
  } resetUndo{_undo};
  // The notes of all the new layers are given in one pass over layer 1,
  // which calls no host service: nothing reaches the document before the
  // first save either way.
  _AdjustNewLayersNotes(table);
  _newLayersHaveNotes = true;
  struct NotesReset {
    bool& field;
    ~NotesReset() { field = false; }
  } resetNotes{_newLayersHaveNotes};
  bool complete = true;
  for (std::int32_t k = largest - 1; k >= 1 && complete; --k) {
    undo.NoteLayerWritten(std::int16_t(k));
    complete = PostProcessLayer(table[std::size_t(k)].get());
  }
  if (complete && _centerRests)
    for (std::int32_t k = largest - 1; k >= 0; --k) CenterRests(k == 0 ? source.get() : table[std::size_t(k)].get());
  for (std::int32_t k = 1; k < largest && complete && secondSave; ++k) complete = table[std::size_t(k)]->Save();
  if (complete) {
    undo.NoteSourceWritten();
    complete = source->Save();
  }
  if (!complete) undo.Restore();
  return _RangeOutcome::kDone;
}

bool PKExplodeLayerProcessor::_AllOnStaff(PKNoteEntryLayer* layer, std::int16_t staff) {
  // Each frame's entries learn their staff from the host; a refused lookup leaves them on none.
  for (std::int32_t i = 0; i < layer->GetCount(); ++i)
    if (layer->GetItemAt(i) == nullptr || layer->GetItemAt(i)->GetStaff() != staff) return false;
  return true;
}

bool PKExplodeLayerProcessor::_LoadOtherLayersEmpty(std::int16_t staff, std::int16_t layerCount,
                                                    std::int16_t startMeasure, std::int16_t endMeasure,
                                                    std::vector<std::unique_ptr<PKNoteEntryLayer>>* layers) {
  layers->clear();
  layers->resize(std::size_t(layerCount));
  for (std::int16_t layer = 1; layer < layerCount; ++layer) {
    auto& other = (*layers)[std::size_t(layer)];
    other.reset(new PKNoteEntryLayer(layer, staff, startMeasure, endMeasure));
    // A layer the host does not show still counts: music in a hidden layer
    // must never be written over.
    other->SetShownLayersOnly(false);
    if (!other->Load() || other->GetCount() > 0) return false;
  }
  return true;
}

bool PKExplodeLayerProcessor::_NewLayersChangeAfterFirstSave() const {
  return _centerRests || _sourceStartsTuplets || !_sourceEntriesToComplete.empty();
}

bool PKExplodeLayerProcessor::_FindSourceEntriesInRegion(std::int16_t staff) {
  // Whether an entry lies within the region asks the host for the staff's
  // slot. It is asked once for the staff: a refused answer for one entry
  // would leave that chord whole while the rest of the staff is exploded.
  _sourceInRegion.assign(std::size_t(_sourceLayer->GetCount()), false);
  _sourceIndexByEntry.clear();
  _sourceEntriesToComplete.clear();
  _sourceStartsTuplets = false;
  _shapesByMeasure.clear();
  if (!_region->IsStaffIncluded(staff)) return false;
  bool any = false;
  // The same pass notes what each new layer needs beyond its notes, so that
  // completing a layer visits only the entries that need it.
  for (std::int32_t i = 0; i < _sourceLayer->GetCount(); ++i) {
    PKNoteEntry* entry = _sourceLayer->GetItemAt(i);
    const bool within = _region->IsMeasurePosWithin(entry->GetMeasure(), entry->GetMeasurePos());
    _sourceInRegion[std::size_t(i)] = within;
    any = any || within;
    _sourceStartsTuplets = _sourceStartsTuplets || entry->GetTupletStartFlag();
    if (!within || entry->GetArticulationFlag() || entry->GetSmartShapeFlag()) _sourceEntriesToComplete.push_back(i);
  }
  return any;
}

bool PKExplodeLayerProcessor::_IsSourceEntryInRegion(std::int32_t index) const {
  return index >= 0 && std::size_t(index) < _sourceInRegion.size() && _sourceInRegion[std::size_t(index)];
}

std::int32_t PKExplodeLayerProcessor::ScanLargestChord() {
  std::int32_t largest = 0;
  if (_sourceLayer == nullptr) return 0;
  for (std::int32_t i = 0; i < _sourceLayer->GetCount(); ++i) {
    PKNoteEntry* entry = _sourceLayer->GetItemAt(i);
    if (entry == nullptr || !entry->IsNote()) continue;
    largest = std::max<std::int32_t>(largest, entry->CountNotes());
  }
  return largest;
}

void PKExplodeLayerProcessor::AdjustLayerNotes(PKNoteEntryLayer* layer) {
  if (layer == nullptr || _sourceLayer == nullptr) return;
  const std::int32_t layerIndex = layer->GetLayer();
  for (std::int32_t i = 0; i < layer->GetCount(); ++i) {
    PKNoteEntry* target = layer->GetItemAt(i);
    PKNoteEntry* source = _sourceLayer->GetItemAt(i);
    if (target != nullptr && source != nullptr && _IsSourceEntryInRegion(i)) _GiveNote(source, target, layerIndex);
  }
}

void PKExplodeLayerProcessor::_AdjustNewLayersNotes(const std::vector<std::unique_ptr<PKNoteEntryLayer>>& layers) {
  for (std::int32_t i = 0; i < _sourceLayer->GetCount(); ++i) {
    PKNoteEntry* source = _sourceLayer->GetItemAt(i);
    if (source == nullptr || !_IsSourceEntryInRegion(i)) continue;
    for (std::int32_t k = std::int32_t(layers.size()) - 1; k >= 1; --k) {
      PKNoteEntry* target = layers[std::size_t(k)]->GetItemAt(i);
      if (target != nullptr) _GiveNote(source, target, k);
    }
  }
}

void PKExplodeLayerProcessor::_GiveNote(PKNoteEntry* source, PKNoteEntry* target, std::int32_t layerIndex) {
  if (!source->IsNote()) return;
  // The source loses a note for every layer made before this one.
  const std::int32_t notesLeft = source->CountNotes();
  if (layerIndex < notesLeft) {
    source->MoveLowestNote(target);
  } else if (_duplicateUnisons && notesLeft == 1) {
    target->CopyNotes(source);
  } else {
    target->MakeRest();
  }
}

void PKExplodeLayerProcessor::_MarkFillerRest(PKNoteEntry* entry) {
  // The record is packed: edit a copy of its flag word.
  EXENTRY* record = entry->GetRecord();
  std::uint32_t flags = record->flags;
  __PKBase::Set32BitFlag(&flags, kEntryFillerRestMark, true);
  record->flags = flags;
}

bool PKExplodeLayerProcessor::PostProcessLayer(PKNoteEntryLayer* layer) {
  if (!_newLayersHaveNotes) AdjustLayerNotes(layer);
  if (!layer->Save()) return false;
  // The save reloads frames that received entry numbers; the entries must
  // still pair one to one with the source's, and each must have its number
  // (a refused reload leaves them without).
  if (layer->GetCount() != _sourceLayer->GetCount() || layer->HoldsUnsavedEntry()) return false;
  // The new entries have numbers now: the tuplets of layer 1 can be keyed by
  // them. Without a tuplet in layer 1 there is nothing to carry.
  if (_sourceStartsTuplets && !layer->CloneTuplets(_sourceLayer)) return false;
  // The other entries have their notes and keep the flags of their copies.
  for (const std::int32_t i : _sourceEntriesToComplete) {
    PKNoteEntry* source = _sourceLayer->GetItemAt(i);
    PKNoteEntry* target = layer->GetItemAt(i);
    if (source == nullptr || target == nullptr) continue;
    if (!_IsSourceEntryInRegion(i)) {
      target->MakeRest();
      _MarkFillerRest(target);
    } else {
      // A rest made from a chord with fewer notes takes no staccato or accent.
      if (source->GetArticulationFlag() && target->IsNote() && !_CarryArticulations(source, target)) return false;
      if (source->GetSmartShapeFlag() && !_CarrySmartShapes(layer, i)) return false;
    }
  }
  return true;
}

bool PKExplodeLayerProcessor::_CarryArticulations(PKNoteEntry* source, PKNoteEntry* target) {
  // Read once for all the new layers. The copy is fresh and has no
  // articulations of its own, so the copies keep the source's incis.
  if (source->GetArticulationCache() == nullptr) {
    source->CacheArticulations();
    const PKArticulations* read = source->GetArticulationCache();
    if (!_ConfirmedEnd<PKArticulation>(std::int32_t(source->GetEntryNumber()), read ? read->GetCount() : 0))
      return false;
  }
  const PKArticulations* articulations = source->GetArticulationCache();
  const int expected = articulations != nullptr ? articulations->GetCount() : 0;
  return expected == 0 || target->AddArticulations(source, true) == expected;
}

namespace {

// The type a copied smart shape takes in a new layer.
struct ShapeTypeChange {
  std::int16_t from;
  std::int16_t to;
};
constexpr ShapeTypeChange kCopiedShapeTypes[] = {{0, 15}, {1, 15}, {8, 16}, {9, 16}};

std::int16_t CopiedShapeType(std::int16_t type) {
  for (const ShapeTypeChange& change : kCopiedShapeTypes)
    if (change.from == type) return change.to;
  return type;
}

}  // namespace

std::int32_t PKExplodeLayerProcessor::_FindSourceEntry(std::int32_t entryNumber) {
  if (_sourceIndexByEntry.empty())
    for (std::int32_t i = 0; i < _sourceLayer->GetCount(); ++i)
      _sourceIndexByEntry.emplace(std::int32_t(_sourceLayer->GetItemAt(i)->GetEntryNumber()), i);
  auto found = _sourceIndexByEntry.find(entryNumber);
  return found == _sourceIndexByEntry.end() ? -1 : found->second;
}

const std::vector<PKExplodeLayerProcessor::_ShapeStart>* PKExplodeLayerProcessor::_ReadMeasureShapes(
    std::uint16_t measure) {
  auto known = _shapesByMeasure.find(measure);
  if (known != _shapesByMeasure.end()) return &known->second;
  PKSmartShapeMeasureMarks marks;
  marks.LoadAllForItem(measure);
  if (!_ConfirmedEnd<PKSmartShapeMeasureMark>(measure, marks.GetCount())) return nullptr;
  std::vector<_ShapeStart> starts;
  // Neither shape needs its centre shapes: the copy gets new ones from
  // SaveNewEverything, so they are not loaded.
  for (int m = 0; m < marks.GetCount(); ++m) {
    std::unique_ptr<PKSmartShape> shape(marks.GetMarkAt(m)->CreateSmartShape(false));
    if (shape == nullptr) {
      // A mark whose shape is missing is skipped; one that loads when asked
      // again was refused the first time.
      std::unique_ptr<PKSmartShape> again(marks.GetMarkAt(m)->CreateSmartShape(false));
      if (again != nullptr) return nullptr;
      continue;
    }
    if (shape->IsEntryAttached())
      starts.push_back(_ShapeStart{marks.GetMarkAt(m)->GetShapeNumber(), shape->GetStartSegment()->GetEntryNumber(),
                                   shape->GetEndSegment()->GetEntryNumber()});
  }
  return &_shapesByMeasure.emplace(measure, std::move(starts)).first->second;
}

bool PKExplodeLayerProcessor::_CarrySmartShapes(PKNoteEntryLayer* layer, std::int32_t index) {
  PKNoteEntry* source = _sourceLayer->GetItemAt(index);
  PKNoteEntry* target = layer->GetItemAt(index);
  const std::vector<_ShapeStart>* starts = _ReadMeasureShapes(std::uint16_t(source->GetMeasure()));
  if (starts == nullptr) return false;
  for (const _ShapeStart& start : *starts) {
    // Shapes are copied from their start entry only, and only when their end
    // entry is among the loaded entries.
    if (start.startEntry != std::int32_t(source->GetEntryNumber())) continue;
    const std::int32_t end = _FindSourceEntry(start.endEntry);
    if (end < 0) continue;
    PKNoteEntry* endTarget = layer->GetItemAt(end);
    // The copy is loaded afresh from the shape's record, as its mark loads it.
    PKSmartShapeMeasureMark mark;
    mark.SetShapeNumber(start.shape);
    std::unique_ptr<PKSmartShape> copy(mark.CreateSmartShape(false));
    if (copy == nullptr || endTarget == nullptr) return false;
    copy->GetStartSegment()->SetEntryNumber(std::int32_t(target->GetEntryNumber()));
    copy->GetEndSegment()->SetEntryNumber(std::int32_t(endTarget->GetEntryNumber()));
    copy->SetShapeType(CopiedShapeType(copy->GetShapeType()));
    bool created = false;
    const bool saved = copy->SaveNewEverything(target, endTarget, &created);
    if (created && _undo != nullptr) _undo->NoteShape(copy->GetItemNo());
    if (!saved) return false;
  }
  return true;
}

void PKExplodeLayerProcessor::LoadUserOptions() {
  _duplicateUnisons = false;
  _duplicateUnisons = _ReadOption(kDuplicateUnisonsKey);
  _centerRests = false;
  _centerRests = _ReadOption(kCenterRestsKey);
  _wherePossible = false;
  _wherePossible = _ReadOption(kWherePossibleKey);
}

bool PKExplodeLayerProcessor::_ReadOption(const char* key) {
  std::unique_ptr<PKSettingsPairs> pairs(LoadAllZKOptionsPairs(false));
  if (!pairs) return false;
  // The first occurrence of the key decides.
  for (int i = 0; i < pairs->GetCount(); ++i) {
    PKSettingsPair* pair = pairs->GetPairAt(i);
    if (pair == nullptr || !ZKEqualIgnoringCase(pair->GetKey()->GetCString(), key)) continue;
    PKString value;
    value.SetString(pair->GetValue());
    value.TrimWhitespace();
    return value.IsEqual("1");
  }
  return false;
}

void PKExplodeLayerProcessor::CenterRests(PKNoteEntryLayer* layer) {
  if (layer == nullptr) return;
  for (std::int32_t i = 0; i < layer->GetCount(); ++i) {
    PKNoteEntry* entry = layer->GetItemAt(i);
    if (entry == nullptr || entry->IsNote()) continue;
    // Entry i of every layer is the copy of source entry i: the region's
    // answer for the source is the answer for it.
    const bool filler = !_IsSourceEntryInRegion(i) && (entry->GetRecord()->flags & kEntryFillerRestMark) != 0;
    const std::int16_t target = filler ? kFillerRestPosition : kCentredRestPosition;
    entry->MakeMovableRest();
    auto* rest = static_cast<PKNote*>(entry->GetItemAt(0));
    if (rest == nullptr) continue;
    rest->SetDisplacement(target);
    // The staff position is the displacement plus an offset fixed by the
    // entry's clef, key and transposition: one correction places the rest.
    const std::int16_t actual = rest->CalcActualDisplacement();
    if (actual != target) rest->SetDisplacement(std::int16_t(2 * target - actual));
  }
}
