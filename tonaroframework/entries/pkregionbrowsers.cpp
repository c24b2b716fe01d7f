/*
 * Runs one cell of each region browser's walk: it loads what the cell holds, keeps what lies
 * inside the region and hands each item to the handler, answering false to stop the walk. Note
 * entries and tuplets come from an entry cell built on the cell's measure and staff and are
 * filtered by GetRegionItemAt. Chords and MIDI expressions share one template that reads each
 * detail's position from its record bytes. Expressions are tested by their measure position. Only
 * the entry browser calls the handler's pre, start, end and post hooks, runs a second pass and
 * saves the cell.
 */
#include "tonaroframework/entries/pkregionbrowsers.h"

#include <cstring>

#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/entries/pknoteentrycell.h"
#include "tonaroframework/entries/pktuplet.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/further/pkexpression.h"
#include "tonaroframework/records/pkrecordfield.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

// Where the host keeps a detail's position in the measure.
constexpr int kChordPositionOffset = 20;
// Each offset is handed to _ReadRecordField over GetRecordBytes and read there as a 32-bit value.
constexpr int kMidiExpressionPositionOffset = 0;

// The walk shared by chords and MIDI expressions: every detail of the cell,
// inci by inci, handed to the handler when its position lies inside the region.
template <class Detail>
bool IterateCellDetails(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region, int positionOffset) {
  if (handler == nullptr) return false;
  Detail work;
  work.SetCell(cell);
  // A cell with no detail answers true, so the walk goes on to the next cell.
  if (!work.LoadFirst()) return true;
  bool result = true;
  do {
    // A detail outside the region leaves the result unchanged. A false answer ends the loop before
    // LoadNext runs.
    if (region->IsCellPosWithin(cell, _ReadRecordField<std::int32_t>(work.GetRecordBytes(), positionOffset)))
      result = handler->Iterate(&work);
  } while (result && work.LoadNext());
  return result;
}

}  // namespace

bool PKBrowserNoteEntries::RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) {
  // A refused PreIterate returns before anything is loaded, and PostIterate is not called.
  if (handler == nullptr || !handler->PreIterate()) return false;
  PKNoteEntryCell entries(cell->GetMeasure(), cell->GetStaff());
  entries.SetLayerSelection(_layerSelection);
  entries.Load();
  // StartIterate and EndIterate bracket only cells that hold entries. A refused StartIterate
  // returns at once, without PostIterate.
  const bool held = entries.GetCount() > 0;
  if (held && !handler->StartIterate()) return false;
  bool result = true;
  for (int i = 0; i < entries.GetCount() && result; ++i) {
    PKNoteEntry* entry = entries.GetRegionItemAt(i, region);
    if (entry == nullptr) continue;
    result = handler->Iterate(entry);
    // Packing follows every visit, including the one that answered false.
    entry->_PackEXENTRYNotes();
  }
  // The second pass runs whatever the first answered; its answers do not count.
  bool going = true;
  for (int i = 0; i < entries.GetCount() && going; ++i) {
    PKNoteEntry* entry = entries.GetRegionItemAt(i, region);
    if (entry == nullptr) continue;
    going = handler->IterateSecondPass(entry);
    entry->_PackEXENTRYNotes();
  }
  // The save happens whatever either pass answered.
  if (handler->SaveAfterIterate) {
    if (_deleteNullEntries) entries.DeleteAllNullEntries();
    entries.Save();
  }
  if (held) handler->EndIterate();
  handler->PostIterate();
  return result;
}

bool PKBrowserTuplets::RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) {
  if (handler == nullptr) return false;
  PKTuplet work;
  PKNoteEntryCell entries(cell->GetMeasure(), cell->GetStaff());
  // The layer selection is fixed to the shown layers; this browser has no setting for it.
  entries.SetLayerSelection(PKNoteEntryCell::kSelectShown);
  entries.Load();
  for (int i = 0; i < entries.GetCount(); ++i) {
    PKNoteEntry* entry = entries.GetRegionItemAt(i, region);
    if (entry == nullptr || !entry->GetTupletStartFlag()) continue;
    work.SetNoteEntry(entry);
    // Each tuplet starting at the entry is loaded from index 0. An entry whose load fails is
    // skipped, and a refusal ends the whole cell at once.
    if (!work.Load(std::int32_t(entry->GetEntryNumber()), 0)) continue;
    do {
      if (!handler->Iterate(&work)) return false;
    } while (work.LoadNext());
  }
  return true;
}

bool PKBrowserChords::RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) {
  return IterateCellDetails<PKChord>(cell, handler, region, kChordPositionOffset);
}

bool PKBrowserMidiExpressions::RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler,
                                                        PKMusicRegion* region) {
  return IterateCellDetails<PKMidiExpression>(cell, handler, region, kMidiExpressionPositionOffset);
}

bool PKBrowserExpressions::RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) {
  if (handler == nullptr) return false;
  PKExpressions expressions;
  expressions.LoadAllInCell(cell, PKStaffListElement::kNone);
  for (int i = 0; i < expressions.GetCount(); ++i) {
    PKExpression* expression = expressions.GetExpressionAt(i);
    // An expression outside the region is passed over. One inside that the handler refuses ends
    // the cell with false.
    if (region->IsCellPosWithin(cell, expression->GetMeasurePos()) && !handler->Iterate(expression)) return false;
  }
  return true;
}
