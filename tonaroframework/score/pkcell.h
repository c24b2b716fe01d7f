// A cell: one staff in one measure. It finds the key and time signature in
// effect there (the measure's, or the staff's own independent ones), writes
// independent signatures back, and measures how long its music lasts. The
// cells of a region are a PKCells list.
#pragma once

#include <cstdint>
#include <memory>

#include "tonaroframework/foundation/pkbase.h"
#include "tonaroframework/foundation/pkcollection.h"

class PKIndependentCellDetail;
class PKIteratorHandler;
class PKKeySignature;
class PKMusicRegion;
class PKTimeSignature;

class PKCell : public __PKBase {
 public:
  // Names staff `staff` (instrument number) in measure `measure`; no signature objects yet.
  PKCell(std::int32_t measure, std::int32_t staff);
  // Destroys the signature objects the cell holds.
  ~PKCell() override;
  PKCell(const PKCell&) = delete;
  PKCell& operator=(const PKCell&) = delete;

  // Answers "PKCell".
  const char* ClassName() override { return "PKCell"; }

  std::int32_t GetMeasure() const { return _measure; }
  std::int32_t GetStaff() const { return _staff; }
  // Points the cell at another measure and staff; its signature objects stay.
  void SetCell(std::int32_t measure, std::int32_t staff) {
    _measure = measure;
    _staff = staff;
  }

  // Answers the key signature in effect (the staff's own when it has one for
  // this measure, else the measure's), refreshed on every call; the cell keeps
  // it. When nothing can be loaded it keeps its previous value (C major at first).
  PKKeySignature* GetKeySignature();
  // Answers the time signature in effect, as GetKeySignature answers the key
  // (4 beats of 1024 at first when nothing can be loaded).
  PKTimeSignature* GetTimeSignature();
  // Answers whether the staff allows independent time signatures here and the
  // cell has an independent cell detail (whatever the detail carries).
  bool HasIndependentTimeSig();
  // Writes the signature objects the cell holds into its existing independent
  // cell detail; false, writing nothing, when the cell has none.
  bool Save();
  // Answers the longest duration among the layers' frames in host time units:
  // all layers for -1, the shown layers for 0, layer n (from 1) for n; 0 when
  // no taken layer has a frame.
  int CalcEntryDuration(int layer);

  // Answers the signature objects made so far, or null.
  PKKeySignature* GetKeySignatureObject() const { return _key.get(); }
  PKTimeSignature* GetTimeSignatureObject() const { return _time.get(); }

 private:
  // Loads the cell's independent cell detail when the staff, at the start of
  // the cell, allows independent signatures of the kind `staffFlag` names.
  bool _LoadIndependentDetail(std::uint16_t staffFlag, PKIndependentCellDetail* detail);

  std::int32_t _measure;
  std::int32_t _staff;
  std::unique_ptr<PKKeySignature> _key;
  std::unique_ptr<PKTimeSignature> _time;
};

// The cells of a region: an owning list of PKCell.
class PKCells : public __PKCollection {
 public:
  const char* ClassName() override { return "PKCells"; }
  // Replaces the cells by those of the region: measure by measure, and within
  // a measure slot by slot. An empty or missing region leaves the list empty.
  void ApplyRegion(PKMusicRegion* region);
  // Calls Iterate for each cell of the measure, in list order, until one
  // answers false; answers the number of calls that answered true.
  int ForEachAtMeasure(int measure, PKIteratorHandler* handler);
  // The same for the cells of one staff.
  int ForEachAtStaff(int staff, PKIteratorHandler* handler);
  // Answers cell i, or null.
  PKCell* GetCellAt(int index) const { return static_cast<PKCell*>(GetItemAt(index)); }

 private:
  template <class Match>
  int _ForEachWhere(Match match, PKIteratorHandler* handler);
};
