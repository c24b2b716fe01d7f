/*
 * Chooses a staff for each voice in each measure by counting which staff displays its events, then
 * ranks the voices of each staff into layers. In Assign, PartHomes gives each voice's staff over
 * the whole part, used only to break ties, and MeasureHomes picks the staff within each measure.
 * The voices ever placed on a staff become part->layerVoices in voice-number order, and
 * AssignLayers turns rank in that list into a layer per measure. Staves and layers are 1-based.
 * Every measure's staves are set before any layer, because ranks depend on all measures.
 */
#include "musicxml/reading/mxvoicelayout.h"

#include <algorithm>
#include <set>

namespace musicxml {
namespace {

// Events of one voice counted per staff that shows them: rests and chords
// apart from grace notes, which count only where a voice has nothing else.
struct ShownCounts {
  std::map<std::int32_t, std::int32_t> events;
  std::map<std::int32_t, std::int32_t> graces;

  // Counts by the first note's displayStaff.
  void Add(const MxEvent& event) { ++(event.grace ? graces : events)[event.notes.front().displayStaff]; }

  // Answers the staves that show the most of the voice's events, lowest first.
  std::vector<std::int32_t> Leaders() const {
    // Graces count only when the voice has no other events. A std::map keeps staves ascending, so
    // with counts {1: 2, 2: 2} the leaders are [1, 2].
    const std::map<std::int32_t, std::int32_t>& counted = events.empty() ? graces : events;
    std::int32_t most = 0;
    for (const auto& staff : counted) most = std::max(most, staff.second);
    std::vector<std::int32_t> leaders;
    for (const auto& staff : counted)
      if (staff.second == most) leaders.push_back(staff.first);
    return leaders;
  }
};

void CountMeasure(const MxMeasure& measure, std::map<std::int32_t, ShownCounts>* counts) {
  // Every voice with at least one event gets an entry, so Leaders is never empty for it.
  for (const MxEvent& event : measure.events) (*counts)[event.voice].Add(event);
}

}  // namespace

std::map<std::int32_t, std::int32_t> MxVoiceLayout::PartHomes(const MxPart& part) {
  std::map<std::int32_t, ShownCounts> counts;
  for (const MxMeasure& measure : part.measures) CountMeasure(measure, &counts);
  std::map<std::int32_t, std::int32_t> homes;
  // front() takes the lowest of the tied staves.
  for (const auto& voice : counts) homes[voice.first] = voice.second.Leaders().front();
  return homes;
}

std::map<std::int32_t, std::int32_t> MxVoiceLayout::MeasureHomes(
    const MxMeasure& measure, const std::map<std::int32_t, std::int32_t>& partHomes) {
  std::map<std::int32_t, ShownCounts> counts;
  CountMeasure(measure, &counts);
  std::map<std::int32_t, std::int32_t> homes;
  for (const auto& voice : counts) {
    const std::vector<std::int32_t> leaders = voice.second.Leaders();
    const auto home = partHomes.find(voice.first);
    // For example, a voice showing two events on staff 1 and two on staff 2, with home staff 2,
    // goes to staff 2 here; with home staff 3 it goes to staff 1.
    const bool homeLeads =
        home != partHomes.end() && std::find(leaders.begin(), leaders.end(), home->second) != leaders.end();
    homes[voice.first] = homeLeads ? home->second : leaders.front();
  }
  return homes;
}

void MxVoiceLayout::AssignLayers(const std::vector<std::vector<std::int32_t>>& staffVoices, MxMeasure* measure) {
  // Per staff, the voices of this measure and the layer each takes.
  std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> layers;
  // The layer starts at 0, meaning not yet chosen.
  for (const MxEvent& event : measure->events) layers[event.staff][event.voice] = 0;
  for (auto& staff : layers) {
    const std::vector<std::int32_t>& ranked = staffVoices[std::size_t(staff.first - 1)];
    std::set<std::int32_t> taken;
    for (auto& voice : staff.second) {
      // The rank is the 1-based position in the staff's voice list, which Assign fills with every
      // voice ever placed on that staff.
      const std::int32_t rank = std::int32_t(std::find(ranked.begin(), ranked.end(), voice.first) - ranked.begin()) + 1;
      // A voice ranked past the host's layers waits for the second pass. For example, ranks 1, 2
      // and 6 in one measure give the sixth voice layer 3.
      if (rank > kLayersPerStaff) continue;
      voice.second = rank;
      taken.insert(rank);
    }
    // Voices ranked beyond the host's layers take the free layers of this measure, in voice order.
    std::int32_t next = 1;
    for (auto& voice : staff.second) {
      if (voice.second != 0) continue;
      while (taken.count(next) != 0) ++next;
      voice.second = next;
      taken.insert(next);
    }
  }
  for (MxEvent& event : measure->events) event.layer = layers[event.staff][event.voice];
}

void MxVoiceLayout::Assign(MxPart* part) {
  const std::map<std::int32_t, std::int32_t> partHomes = PartHomes(*part);
  std::vector<std::set<std::int32_t>> onStaff(std::size_t(part->staves));
  for (MxMeasure& measure : part->measures) {
    const std::map<std::int32_t, std::int32_t> homes = MeasureHomes(measure, partHomes);
    for (MxEvent& event : measure.events) {
      // at() finds every voice, because MeasureHomes counted each event of this measure.
      event.staff = homes.at(event.voice);
      onStaff[std::size_t(event.staff - 1)].insert(event.voice);
    }
  }
  // Each set is ordered, so ranks follow voice numbers.
  part->layerVoices.assign(onStaff.size(), std::vector<std::int32_t>());
  for (std::size_t s = 0; s < onStaff.size(); ++s) part->layerVoices[s].assign(onStaff[s].begin(), onStaff[s].end());
  for (MxMeasure& measure : part->measures) AssignLayers(part->layerVoices, &measure);
}

}  // namespace musicxml
