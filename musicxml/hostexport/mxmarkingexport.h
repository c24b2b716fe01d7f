// Gives the events the export builds the markings their entries hold in the
// host: the articulation records and the slurs that start or end there.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"

namespace musicxml {

class MxMarkingExport {
 public:
  // Reads the host's slurs once for the whole export.
  MxMarkingExport(const simhost::Document& document, const MxHostBinding& binding);

  // Gives an event built from a stored entry its markings from the host. An
  // event written as it was read (`origin` its own, the same notes) whose
  // entry holds what the import gave it is left as it is; any other takes its
  // articulations and slurs from the entry's records only, the elements read
  // where the import made the record, new elements (slurs without placement)
  // where the host made it.
  void Fill(const EXENTRY& entry, const MxEvent* origin, bool ownLayer, MxEvent* event) const;

  // Numbers the slurs the host made, in every part: apart from the numbers
  // the part's elements use, and from each other where they overlap in time.
  static void NumberSlurs(MxScore* score);

 private:
  struct SlurEnd {
    std::uint16_t shape = 0;
    std::int16_t type = 0;
    bool start = false;           // the shape starts (not ends) at the entry
    std::int32_t startEntry = 0;  // the shape's two entries
    std::int32_t endEntry = 0;
  };

  bool HoldsWhatWasImported(std::int32_t entry, const std::vector<std::int16_t>& definitions) const;
  void AddArticulations(std::int32_t entry, const std::vector<std::int16_t>& definitions, MxEvent* event) const;
  void AddSlurs(std::int32_t entry, MxEvent* event) const;

  const simhost::Document& _document;
  const MxHostBinding& _binding;
  // Asked about every entry written: hashed, as their order does not matter.
  std::unordered_map<std::int32_t, std::vector<SlurEnd>> _slurEnds;  // by entry number, in the host
  std::unordered_map<std::int32_t, std::int32_t> _importedSlurEnds;  // by entry number, as imported
};

}  // namespace musicxml
