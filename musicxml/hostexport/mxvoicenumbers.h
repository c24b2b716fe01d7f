// The voice numbers the export writes. A reader of MusicXML puts each voice
// number of a part on one staff for the whole part (the staff that shows most
// of its events) and gives a staff at most four voices. So events of staves
// the command left alone keep the numbers they were read with, and the layers
// of a changed staff in a measure take, in order: the voices they came from
// that belong to that staff, its other voices, numbers the part does not use
// (while the staff shows fewer than four voices), and last a number of the
// staff that a voice of another staff left alone has in this measure, that
// voice taking a number of its own staff; never a number another event of the
// measure is written with.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "musicxml/score/mxscore.h"

namespace musicxml {

class MxVoiceNumbers {
 public:
  // Learns the voices of the part as it was read, before the export rewrites it.
  explicit MxVoiceNumbers(const MxPart& part);

  // Numbers the events of the changed staves (`changed`, index 0: staff 1) of
  // a rewritten measure, by their staff and layer; `original` is the measure
  // as it was read. Events of the other staves keep their numbers.
  void Number(const MxMeasure& original, const std::vector<bool>& changed, MxMeasure* measure);

  // Answers "" when the written part puts no more voices on any staff than
  // four (or than the part had there when read), else what is wrong.
  std::string Check(const MxPart& written) const;

 private:
  // Answers whether the staff may show `number` without showing more than four voices.
  bool MayIntroduce(std::int32_t staff, std::int32_t number) const;
  // Answers a number for the staff that is not taken yet (its own voices
  // first), marking it taken; 0 when there is none.
  std::int32_t Take(std::int32_t staff, std::set<std::int32_t>* taken);
  // Gives the events of `voice` on an unchanged staff of the measure a number
  // of that staff; false when there are none or no number is free.
  bool Evict(std::int32_t voice, const std::vector<bool>& changed, std::set<std::int32_t>* taken, MxMeasure* measure);
  // Answers the `count` numbers of a changed staff's layers, ascending.
  std::vector<std::int32_t> Choose(const MxMeasure& original, std::int32_t staff, std::size_t count,
                                   const std::vector<bool>& changed, std::set<std::int32_t>* taken,
                                   MxMeasure* measure);

  std::vector<std::vector<std::int32_t>> _ownVoices;  // per staff, the voices a reader puts there, ascending
  std::vector<std::vector<std::int32_t>> _unused;     // per staff, numbers the part does not use, in order
  std::vector<std::set<std::int32_t>> _introduced;    // per staff, the unused numbers the export gave it
};

}  // namespace musicxml
