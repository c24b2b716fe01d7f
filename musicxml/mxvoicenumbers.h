// The voice numbers the export writes. A reader of MusicXML puts each voice
// number of a part on one staff for the whole part (the staff that shows most
// of its events) and gives a staff at most four voices. So events of staves
// the command left alone keep the numbers they were read with, and the layers
// of a changed staff in a measure take, in order: the voices they came from,
// the other voices that belong to that staff, then numbers the part does not
// use; never a number another event of the measure is written with.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "musicxml/mxscore.h"

namespace musicxml {

class MxVoiceNumbers {
 public:
  // Learns the voices of the part as it was read, before the export rewrites it.
  explicit MxVoiceNumbers(const MxPart& part);

  // Numbers the events of the changed staves (`changed`, index 0: staff 1) of
  // a rewritten measure, by their staff and layer; `original` is the measure
  // as it was read. Events of the other staves keep their numbers.
  void Number(const MxMeasure& original, const std::vector<bool>& changed, MxMeasure* measure) const;

  // Answers "" when the written part puts no more voices on any staff than
  // four (or than the part had there when read), else what is wrong.
  std::string Check(const MxPart& written) const;

 private:
  // Answers the numbers a changed staff may take beyond its own voices, in order of preference.
  std::vector<std::int32_t> Candidates(std::int32_t staff) const;

  std::vector<std::vector<std::int32_t>> _ownVoices;  // per staff, the voices a reader puts there, ascending
  std::vector<std::vector<std::int32_t>> _unused;     // per staff, numbers the part does not use, in order
};

}  // namespace musicxml
