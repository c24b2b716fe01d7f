/*
 * Resolves the key and time signature in effect for one staff in one measure. It prefers the
 * staff's independent cell detail when the staff allows it and otherwise uses the measure's
 * record. It also writes the cell's signature objects back into that detail and asks the host for
 * the longest layer frame. PKCells builds the cells of a region and filters them by measure or
 * staff for an iterator handler.
 */
#include "tonaroframework/score/pkcell.h"

#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkkeysignature.h"
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/score/pkstaff.h"
#include "tonaroframework/score/pktimesignature.h"
#include "tonaropdk/hkservices.h"

namespace {

// Passed to every host call in this file.
constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
// A cell's frames are loaded as for showing and editing.
constexpr std::int16_t kPlainLoad = 1;

}  // namespace

PKCell::PKCell(std::int32_t measure, std::int32_t staff) : _measure(measure), _staff(staff) {}

PKCell::~PKCell() = default;

bool PKCell::_LoadIndependentDetail(std::uint16_t staffFlag, PKIndependentCellDetail* detail) {
  // The staff's settings at the start of the cell; a spec that does not load reads as no flags.
  PKCurrentStaffSpec spec;
  spec.Load(this, 0);
  // When the staff does not allow this kind of independent signature, the caller falls back to the
  // measure, even if a detail record exists.
  if ((spec.GetSignatureFlags() & staffFlag) == 0) return false;
  detail->SetCell(this);
  return detail->LoadFirst();
}

PKKeySignature* PKCell::GetKeySignature() {
  // Made once and reused: each call overwrites its value, so a pointer handed out earlier sees the
  // latest refresh.
  if (_key == nullptr) _key = std::make_unique<PKKeySignature>();
  PKIndependentCellDetail detail;
  if (_LoadIndependentDetail(PKStaff::kIndependentKeys, &detail) && detail.HasKey()) {
    _key->SetKeyValue(detail.GetKeyValue());
    return _key.get();
  }
  PKMeasure measure;
  // The measure number is narrowed to 16 bits for the host; when the measure does not load, the
  // key from the last successful call stays.
  if (measure.Load(std::uint16_t(_measure))) _key->SetKeyValue(measure.GetKeySignature()->GetKeyValue());
  return _key.get();
}

PKTimeSignature* PKCell::GetTimeSignature() {
  if (_time == nullptr) _time = std::make_unique<PKTimeSignature>();
  PKIndependentCellDetail detail;
  if (_LoadIndependentDetail(PKStaff::kIndependentTimes, &detail) && detail.HasTime()) {
    _time->SetBeats(detail.GetBeats());
    _time->SetBeatDuration(detail.GetBeatDuration());
    _time->SetCompositeBeats(detail.GetCompositeBeats());
    _time->SetCompositeBeatDuration(detail.GetCompositeBeatDuration());
    return _time.get();
  }
  PKMeasure measure;
  if (measure.Load(std::uint16_t(_measure))) {
    const PKTimeSignature* own = measure.GetTimeSignature();
    _time->SetBeats(own->GetBeats());
    _time->SetBeatDuration(own->GetBeatDuration());
    _time->SetCompositeBeats(own->GetCompositeBeats());
    _time->SetCompositeBeatDuration(own->GetCompositeBeatDuration());
  }
  return _time.get();
}

bool PKCell::HasIndependentTimeSig() {
  PKIndependentCellDetail detail;
  return _LoadIndependentDetail(PKStaff::kIndependentTimes, &detail);
}

bool PKCell::Save() {
  PKIndependentCellDetail detail;
  detail.SetCell(this);
  // Without a loaded detail the block stays unloaded and the save below refuses.
  if (!detail.LoadFirst()) return false;
  // Only signature objects already made are written. A field whose object was never requested
  // keeps the value just loaded, and the has-key and has-time flags stay as loaded.
  if (_key != nullptr) detail.SetKeyValue(_key->GetKeyValue());
  if (_time != nullptr) {
    detail.SetCompositeBeats(_time->GetCompositeBeats());
    detail.SetCompositeBeatDuration(_time->GetCompositeBeatDuration());
    detail.SetBeats(_time->GetBeats());
    detail.SetBeatDuration(_time->GetBeatDuration());
  }
  return detail.Save();
}

int PKCell::CalcEntryDuration(int layer) {
  int longest = 0;
  // Example: layer 2 takes only i == 1, and layer 0 takes each i that the host reports as shown.
  for (int i = 0; i < HK_GetMaxLayers(kVersion); ++i) {
    const bool taken = layer == -1 || (layer == 0 && HK_GetShowLayer(std::int16_t(i), kVersion) != 0) ||
                       layer == i + 1;
    if (!taken) continue;
    EXTGF2005a* frame = HK_LoadTGF(0, HK_InstToSlot(std::int16_t(_staff), 0, kVersion), std::int16_t(_measure),
                                   std::int16_t(i), kPlainLoad, kVersion);
    if (frame == nullptr) continue;
    const int duration = HK_GetTGFDuration(frame, kVersion);
    // Freed before the comparison, so every loaded frame is released whichever layer turns out
    // longest.
    HK_FreeTGF(frame, kVersion);
    if (duration > longest) longest = duration;
  }
  return longest;
}

void PKCells::ApplyRegion(PKMusicRegion* region) {
  ClearAll();
  // An empty region names measure 0 and slot 0: no cell of the document.
  if (region == nullptr || region->IsEmpty()) return;
  // These counts only reserve room; a reversed range gives a non-positive count, and the loops
  // below then add nothing. Example: measures 3 to 4 and slots 1 to 2 reserve 4 cells, added as
  // (3,1), (3,2), (4,1), (4,2), with each slot turned into an instrument number through the start
  // staff list.
  const int measures = region->GetEndMeasure() - region->GetStartMeasure() + 1;
  const int slots = region->GetEndSlot() - region->GetStartSlot() + 1;
  if (measures > 0 && slots > 0) _RequireElement(measures * slots);
  for (int measure = region->GetStartMeasure(); measure <= region->GetEndMeasure(); ++measure)
    for (int slot = region->GetStartSlot(); slot <= region->GetEndSlot(); ++slot)
      Add(new PKCell(measure, HK_SlotToInst(std::int16_t(slot), region->GetStartStaffList(), kVersion)));
}

template <class Match>
int PKCells::_ForEachWhere(Match match, PKIteratorHandler* handler) {
  if (handler == nullptr) return 0;
  int accepted = 0;
  for (int index = 0; index < GetCount(); ++index) {
    PKCell* cell = GetCellAt(index);
    // Null and non-matching cells are skipped without counting; the cell whose Iterate answers
    // false ends the walk and is not counted.
    if (cell == nullptr || !match(*cell)) continue;
    if (!handler->Iterate(cell)) break;
    ++accepted;
  }
  return accepted;
}

int PKCells::ForEachAtMeasure(int measure, PKIteratorHandler* handler) {
  return _ForEachWhere([measure](const PKCell& cell) { return cell.GetMeasure() == measure; }, handler);
}

int PKCells::ForEachAtStaff(int staff, PKIteratorHandler* handler) {
  return _ForEachWhere([staff](const PKCell& cell) { return cell.GetStaff() == staff; }, handler);
}
