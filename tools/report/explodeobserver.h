// Tells, from the substitute host's document before and after a run of the
// command, what the command did to each staff of the selection and, for a
// staff it left alone, why. It watches from the host's side only: it reads
// the document and the host's answers, never the plug-in.
#pragma once

#include <cstdint>
#include <vector>

#include "simhost/host.h"
#include "simhost/snapshot.h"
#include "tonaropdk/eregion.h"
#include "tools/report/explodereport.h"

namespace tools {

class ExplodeObserver {
 public:
  // Takes the picture of every staff of the selection before the command
  // runs; `wherePossible` tells whether the command runs with the option
  // that explodes the passages of a staff that does not qualify as a whole.
  void Before(const simhost::Host& host, const EREGION& selection, bool wherePossible = false);

  // Answers, per staff of the selection in slot order, what the command did
  // (compared with the picture Before took) or why it left the staff alone.
  // The staff fields the document does not know (part, names) stay empty.
  std::vector<StaffReport> After(const simhost::Host& host) const;

 private:
  struct Picture {
    StaffReport expected;             // what the command should do, judged before the run
    simhost::StaffDigest digest;      // the staff's bytes before the run, as a digest
    // A staff split into passages: its layers' entries per measure of the
    // selection before the run, layer by layer (measure offset * layers + layer).
    std::vector<std::vector<EXENTRY>> entries;
  };

  StaffReport Judge(const simhost::Host& host, std::int16_t staff, const EREGION& selection) const;
  // Fills in the passages of a staff that does not qualify as a whole, and
  // the measures outside them, each passage judged as if it alone were selected.
  void FindPassages(const simhost::Host& host, StaffReport* report) const;
  // Answers what became of a split staff's passages, from the entries before the run.
  void JudgePassagesAfter(const simhost::Document& document, const Picture& picture, StaffReport* report) const;
  // Answers the staves pictured, in order.
  std::vector<std::int16_t> Staves() const;
  void DescribeExplosion(const simhost::Document& document, StaffReport* report) const;
  static bool EntryWithinSelection(const EREGION& selection, std::int16_t measure, const EXENTRY& entry);

  EREGION _selection{};
  bool _wherePossible = false;
  std::int16_t _layerCount = 0;
  std::vector<Picture> _pictures;
};

}  // namespace tools
