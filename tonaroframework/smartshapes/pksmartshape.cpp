/*
 * Keeps a smart shape's group of records consistent and reads and writes their fields at fixed
 * byte offsets. Segments are views into the shape's own record, so their setters change that
 * record directly. SaveNewEverything creates the shape record first. It then creates a measure
 * mark in each spanned measure, centre shapes in the interior measures and entry marks, and flags
 * each measure. DeleteEverything removes the marks, the loaded centre shapes and finally the shape
 * record. A custom smart line picks one of two data areas at construction and uses it for loading
 * and copying.
 */
#include "tonaroframework/smartshapes/pksmartshape.h"

#include <cstring>
#include <initializer_list>

#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaropdk/exentry.h"
#include "tonaropdk/hkbinding.h"

namespace {

// A new shape record: the host assigns the shape number; the second key word is 0.
constexpr std::uint16_t kAssignShape = 0xFFFF;

// ReadAt and WriteAt use memcpy, so offsets need no alignment; bytes are in machine order and the
// offset is not range-checked.
template <class Value>
Value ReadAt(const std::uint8_t* bytes, int offset) {
  Value value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <class Value>
void WriteAt(std::uint8_t* bytes, int offset, Value value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

// End-point fields.
constexpr int kStaffOffset = 0;
// Each 30-byte end point has the staff at 0, the measure at 2 and a 32-bit entry number or measure
// position at 4.
constexpr int kMeasureOffset = 2;
constexpr int kEntryOrPositionOffset = 4;

}  // namespace

// ---- Segments -------------------------------------------------------------

std::int16_t PKSmartShapeSegment::GetStaff() const { return ReadAt<std::int16_t>(_endPoint, kStaffOffset); }
// The write goes straight into the owning shape's record, because _endPoint points inside it.
void PKSmartShapeSegment::SetStaff(std::int16_t staff) { WriteAt(_endPoint, kStaffOffset, staff); }
std::int16_t PKSmartShapeSegment::GetMeasure() const { return ReadAt<std::int16_t>(_endPoint, kMeasureOffset); }
void PKSmartShapeSegment::SetMeasure(std::int16_t measure) { WriteAt(_endPoint, kMeasureOffset, measure); }
std::int32_t PKSmartShapeSegment::_Field() const { return ReadAt<std::int32_t>(_endPoint, kEntryOrPositionOffset); }
void PKSmartShapeSegment::_SetField(std::int32_t value) { WriteAt(_endPoint, kEntryOrPositionOffset, value); }

// ---- Shapes ---------------------------------------------------------------

PKSmartShape::PKSmartShape() { _SetDataBlock(_record); }

PKSmartShape::~PKSmartShape() = default;

std::int16_t PKSmartShape::GetShapeType() const { return ReadAt<std::int16_t>(_record, kTypeOffset); }
void PKSmartShape::SetShapeType(std::int16_t type) { WriteAt(_record, kTypeOffset, type); }
std::uint16_t PKSmartShape::GetFlags() const { return ReadAt<std::uint16_t>(_record, kFlagsOffset); }

// The view is made once and reused; it stays valid while the shape lives, since it points at the
// shape's member array.
PKSmartShapeSegment* PKSmartShape::GetStartSegment() {
  if (_start == nullptr) _start = std::make_unique<PKSmartShapeSegment>(_record + kStartOffset, this);
  return _start.get();
}

PKSmartShapeSegment* PKSmartShape::GetEndSegment() {
  if (_end == nullptr) _end = std::make_unique<PKSmartShapeSegment>(_record + kEndOffset, this);
  return _end.get();
}

// Refuses before changing the key when there is nothing to save.
bool PKSmartShape::SaveNew() {
  if (DataSizeSave() <= 0) return false;
  _SetItemKey(kAssignShape, 0);
  return _CreateRecord();
}

// The collection is cleared first, so calling again does not add duplicates. For a shape spanning
// measures 3 to 6, measures 3 through 6 are scanned. Only marks naming this shape with a non-zero
// centre inci yield centre shapes, which are normally those in measures 4 and 5.
void PKSmartShape::_LoadCenterShapes() {
  _centres.ClearAll();
  for (int measure = GetStartSegment()->GetMeasure(); measure <= GetEndSegment()->GetMeasure(); ++measure) {
    PKSmartShapeMeasureMarks marks;
    marks.LoadAllForItem(std::uint16_t(measure));
    for (int i = 0; i < marks.GetCount(); ++i) {
      PKSmartShapeMeasureMark* mark = marks.GetMarkAt(i);
      if (mark->GetShapeNumber() != GetItemNo() || mark->GetCenterShapeInci() == 0) continue;
      auto* centre = new PKCenterSmartShape();
      centre->Load(GetItemNo(), mark->GetCenterShapeInci());
      _centres.Add(centre);
    }
  }
}

bool PKSmartShape::SaveNewEverything(PKNoteEntry* startEntry, PKNoteEntry* endEntry, bool* shapeCreated) {
  const bool created = SaveNew();
  // The flag is written before the early return, so the caller learns of a failed shape record
  // too.
  if (shapeCreated != nullptr) *shapeCreated = created;
  if (!created) return false;
  bool complete = true;
  const std::uint16_t shape = GetItemNo();
  const int first = GetStartSegment()->GetMeasure();
  const int last = GetEndSegment()->GetMeasure();
  // Example: first 2 and last 5 give centre shapes in measures 3 and 4 only. When first equals
  // last, there is one mark and no centre shape.
  for (int measure = first; measure <= last; ++measure) {
    PKSmartShapeMeasureMark mark;
    mark.SetShapeNumber(shape);
    if (measure > first && measure < last) {
      PKCenterSmartShape centre;
      if (centre.SaveNew(shape))
        mark.SetCenterShapeInci(centre.GetSecond());
      else
        complete = false;
    }
    // The save is written before `&& complete`, so it still runs after an earlier failure instead
    // of being skipped by short-circuiting.
    complete = mark.SaveNew(std::uint16_t(measure)) && complete;
    PKMeasure record;
    if (record.Load(std::uint16_t(measure))) {
      // Each spanned measure gets its smart-shape aux flag set and is saved again; a measure that
      // does not load makes the result false.
      record._SetAuxFlag(PKMeasure::kAuxSmartShapes, true);
      complete = record.Save() && complete;
    } else {
      complete = false;
    }
  }
  // A null entry is skipped, so a shape can be saved with one entry mark or none.
  for (PKNoteEntry* entry : {startEntry, endEntry}) {
    if (entry == nullptr) continue;
    PKSmartShapeEntryMark mark;
    mark.SetShapeNumber(shape);
    mark.SetNoteEntry(entry);
    complete = mark.SaveNew() && complete;
  }
  return complete;
}

// The measure range and entry numbers are read from this object's record, so the shape must be
// loaded.
void PKSmartShape::DeleteEverything() {
  if (GetLoadedSize() <= 0) return;
  const std::uint16_t shape = GetItemNo();
  for (int measure = GetStartSegment()->GetMeasure(); measure <= GetEndSegment()->GetMeasure(); ++measure) {
    PKSmartShapeMeasureMarks marks;
    marks.LoadAllForItem(std::uint16_t(measure));
    for (int i = marks.GetCount() - 1; i >= 0; --i)
      if (marks.GetMarkAt(i)->GetShapeNumber() == shape) marks.GetMarkAt(i)->DeleteData();
  }
  // Entry marks are looked up only for entry-attached shapes, whose end fields hold entry numbers.
  if (IsEntryAttached()) {
    for (std::int32_t entryNumber : {GetStartSegment()->GetEntryNumber(), GetEndSegment()->GetEntryNumber()}) {
      PKSmartShapeEntryMarks marks;
      marks.LoadAllForENTNUM(entryNumber);
      for (int i = marks.GetCount() - 1; i >= 0; --i)
        if (marks.GetMarkAt(i)->GetShapeNumber() == shape) marks.GetMarkAt(i)->DeleteData();
    }
  }
  // Only centre shapes already in _centres are deleted, so they must have been loaded through
  // _LoadCenterShapes; with an empty collection none are removed.
  for (int i = _centres.GetCount() - 1; i >= 0; --i) static_cast<__PKBaseData*>(_centres.GetItemAt(i))->DeleteData();
  _centres.ClearAll();
  DeleteData();
}

// The staff is narrowed to 16 bits for both end points.
void PKSmartShape::AssignToStaff(int staff) {
  GetStartSegment()->SetStaff(std::int16_t(staff));
  GetEndSegment()->SetStaff(std::int16_t(staff));
}

// Each end must lie on an included staff. For an entry-attached shape only the measure is
// compared, because the field holds an entry number: with region measures 2 to 4, an end at
// measure 4 is inside whatever its entry.
bool PKSmartShape::IsWithinRegion(PKMusicRegion* region) {
  if (region == nullptr) return false;
  PKSmartShapeSegment* ends[] = {GetStartSegment(), GetEndSegment()};
  for (PKSmartShapeSegment* end : ends) {
    if (!region->IsStaffIncluded(end->GetStaff())) return false;
    const bool within = IsEntryAttached()
                            ? end->GetMeasure() >= region->GetStartMeasure() && end->GetMeasure() <= region->GetEndMeasure()
                            : region->IsMeasurePosWithin(end->GetMeasure(), end->GetMeasurePos());
    if (!within) return false;
  }
  return true;
}

// ---- Measure marks --------------------------------------------------------

std::uint16_t PKSmartShapeMeasureMark::GetShapeNumber() const { return ReadAt<std::uint16_t>(_record, 0); }

void PKSmartShapeMeasureMark::SetShapeNumber(std::uint16_t shape) {
  WriteAt(_record, 0, shape);
  _SetDataBlock(_record);
  _SetLoadedSize(kRecordSize);
}

std::uint16_t PKSmartShapeMeasureMark::GetCenterShapeInci() const { return ReadAt<std::uint16_t>(_record, 2); }
void PKSmartShapeMeasureMark::SetCenterShapeInci(std::uint16_t inci) { WriteAt(_record, 2, inci); }

// unique_ptr frees the shape if it fails to load; release hands ownership to the caller. Without
// loadCentres, the centre collection is left empty.
PKSmartShape* PKSmartShapeMeasureMark::CreateSmartShape(bool loadCentres) {
  if (GetShapeNumber() == 0) return nullptr;
  auto shape = std::make_unique<PKSmartShape>();
  if (!shape->Load(GetShapeNumber())) return nullptr;
  if (loadCentres)
    shape->_LoadCenterShapes();
  else
    shape->GetCenterShapes()->ClearAll();
  return shape.release();
}

// Loads each measure from 1 to the browser's count under this collection's tag override. It moves
// every mark here by adding it and then detaching it from the per-measure collection. The result
// is true only when at least one mark was found.
bool PKSmartShapeMeasureMarks::LoadAll() {
  ClearAll();
  PKBrowserMeasures measures;
  const int count = measures.GetCount();
  for (int measure = 1; measure <= count; ++measure) {
    PKSmartShapeMeasureMarks ofMeasure;
    ofMeasure.SetTagOverride(GetTagOverride());
    ofMeasure.LoadAllForItem(std::uint16_t(measure));
    while (ofMeasure.GetCount() > 0) {
      Add(ofMeasure.GetItemAt(0));
      ofMeasure.DetachItemAt(0);
    }
  }
  return GetCount() > 0;
}

// ---- Entry marks ----------------------------------------------------------

std::uint16_t PKSmartShapeEntryMark::GetShapeNumber() const { return ReadAt<std::uint16_t>(_record, 0); }

void PKSmartShapeEntryMark::SetShapeNumber(std::uint16_t shape) {
  WriteAt(_record, 0, shape);
  _SetDataBlock(_record);
  _SetLoadedSize(kRecordSize);
}

// A missing entry or entry record is ignored; only kEntrySmartShapeFlag in flags2 changes.
void PKSmartShapeEntryMark::_SetEntryFlag(PKNoteEntry* entry, bool on) {
  if (entry == nullptr || entry->GetRecord() == nullptr) return;
  EXENTRY* record = entry->GetRecord();
  const std::uint16_t flags2 = record->flags2;
  record->flags2 = std::uint16_t(on ? (flags2 | kEntrySmartShapeFlag) : (flags2 & ~kEntrySmartShapeFlag));
}

// ---- Custom smart lines ---------------------------------------------------

PKCustomSmartLineDef::PKCustomSmartLineDef() : _laterHost(RunningTonaroVersion > 0x10FFFFFF) {
  _SetDataBlock(_ActiveArea());
}

// Anything that is not a custom smart line definition, or that has loaded nothing, is refused; the
// 72 bytes land in this object's active area.
bool PKCustomSmartLineDef::CloneMemoryFrom(__PKBaseData* other) {
  auto* line = dynamic_cast<PKCustomSmartLineDef*>(other);
  if (line == nullptr || line->GetLoadedSize() <= 0) return false;
  return _CloneEmbeddedFrom(other, _ActiveArea(), kRecordSize);
}
