// Tells, from the substitute host's document before and after a run of the
// implode command, which layers it gathered into layer 1 over which measures
// of each staff of the selection, and why it left the other measures alone.
// Like the explode's observer it reads only the document and the host's answers.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "simhost/host.h"
#include "simhost/snapshot.h"
#include "tonaropdk/eregion.h"
#include "tools/report/explodereport.h"

namespace tools {

class ImplodeObserver {
 public:
  // Takes the picture of every staff of the selection before the command runs.
  void Before(const simhost::Host& host, const EREGION& selection);

  // Answers, per staff of the selection in slot order, what the command did.
  // The staff fields the document does not know (part, names) stay empty.
  std::vector<StaffReport> After(const simhost::Host& host) const;

 private:
  using Layers = std::vector<std::vector<EXENTRY>>;  // index: layer index
  struct Picture {
    StaffReport report;
    simhost::StaffDigest digest;
    std::vector<Layers> measures;  // from the selection's first measure
    std::int32_t hiddenLayer = 0;  // a layer (from 1) that holds music and is hidden; 0: none
  };

  // Answers why the command leaves measure `index` of a staff alone, judged before the run.
  const char* Reason(const simhost::Document& document, const Picture& picture, std::size_t index) const;
  bool WithinSelection(std::int16_t measure, const EXENTRY& entry) const;

  EREGION _selection{};
  std::int16_t _layerCount = 0;
  std::vector<simhost::EntryShape> _shapes;
  std::vector<Picture> _pictures;
};

}  // namespace tools
