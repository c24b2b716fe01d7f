#include "musicxml/mxvoicenumbers.h"

#include <algorithm>

#include "musicxml/mxvoicelayout.h"

namespace musicxml {
namespace {

// Answers, per staff (index 0: staff 1), the voices a reader puts on it.
std::vector<std::vector<std::int32_t>> VoicesPerStaff(const MxPart& part) {
  std::vector<std::vector<std::int32_t>> voices(std::size_t(part.staves));
  for (const auto& home : MxVoiceLayout::PartHomes(part)) {
    if (home.second < 1 || home.second > part.staves) continue;
    voices[std::size_t(home.second - 1)].push_back(home.first);
  }
  return voices;
}

}  // namespace

MxVoiceNumbers::MxVoiceNumbers(const MxPart& part) : _ownVoices(VoicesPerStaff(part)) {
  std::set<std::int32_t> used;
  for (const MxMeasure& measure : part.measures)
    for (const MxEvent& event : measure.events) used.insert(event.voice);
  // Each staff's own block of four numbers first (1-4 for staff 1, 5-8 for
  // staff 2, as most writers number them), then numbers above every one in use.
  std::int32_t above = std::max(used.empty() ? 0 : *used.rbegin(), part.staves * kLayersPerStaff);
  _unused.resize(std::size_t(part.staves));
  for (std::int32_t s = 0; s < part.staves; ++s) {
    for (std::int32_t k = 1; k <= kLayersPerStaff; ++k)
      if (used.count(s * kLayersPerStaff + k) == 0) _unused[std::size_t(s)].push_back(s * kLayersPerStaff + k);
    while (std::int32_t(_unused[std::size_t(s)].size()) < kLayersPerStaff) _unused[std::size_t(s)].push_back(++above);
  }
}

std::vector<std::int32_t> MxVoiceNumbers::Candidates(std::int32_t staff) const {
  std::vector<std::int32_t> candidates = _ownVoices[std::size_t(staff - 1)];
  const std::vector<std::int32_t>& unused = _unused[std::size_t(staff - 1)];
  candidates.insert(candidates.end(), unused.begin(), unused.end());
  return candidates;
}

void MxVoiceNumbers::Number(const MxMeasure& original, const std::vector<bool>& changed, MxMeasure* measure) const {
  // Every voice read in this measure stays reserved: an unchanged staff writes
  // it, a changed staff gives it to the layers that came from it.
  std::set<std::int32_t> taken;
  for (const MxEvent& event : original.events) taken.insert(event.voice);
  for (std::size_t s = 0; s < changed.size(); ++s) {
    if (!changed[s]) continue;
    const std::int32_t staff = std::int32_t(s + 1);
    std::set<std::int32_t> layers;
    for (const MxEvent& event : measure->events)
      if (event.staff == staff) layers.insert(event.layer);
    std::set<std::int32_t> sources;
    for (const MxEvent& event : original.events)
      if (event.staff == staff) sources.insert(event.voice);
    std::vector<std::int32_t> numbers(sources.begin(), sources.end());
    for (std::int32_t candidate : Candidates(staff)) {
      if (numbers.size() >= layers.size()) break;
      if (taken.insert(candidate).second) numbers.push_back(candidate);
    }
    // A host of more layers than a staff shows: numbers above all others.
    for (std::int32_t extra = taken.empty() ? 1 : *taken.rbegin() + 1; numbers.size() < layers.size(); ++extra)
      if (taken.insert(extra).second) numbers.push_back(extra);
    numbers.resize(layers.size());
    std::sort(numbers.begin(), numbers.end());
    // The layers in order take the numbers in order: layer 1 the lowest, whose stems go up.
    std::map<std::int32_t, std::int32_t> voiceOfLayer;
    std::size_t next = 0;
    for (std::int32_t layer : layers) voiceOfLayer[layer] = numbers[next++];
    for (MxEvent& event : measure->events)
      if (event.staff == staff) event.voice = voiceOfLayer[event.layer];
  }
}

std::string MxVoiceNumbers::Check(const MxPart& written) const {
  const std::vector<std::vector<std::int32_t>> voices = VoicesPerStaff(written);
  for (std::size_t s = 0; s < voices.size() && s < _ownVoices.size(); ++s) {
    const std::size_t allowed = std::max<std::size_t>(kLayersPerStaff, _ownVoices[s].size());
    if (voices[s].size() <= allowed) continue;
    std::string list;
    for (std::int32_t voice : voices[s]) list += (list.empty() ? "" : ", ") + std::to_string(voice);
    return "after the command, staff " + std::to_string(s + 1) + " of part \"" + written.id + "\" would show " +
           std::to_string(voices[s].size()) + " voices (" + list + "), and readers show at most " +
           std::to_string(kLayersPerStaff) + " on a staff: they would lose notes (select fewer measures or staves)";
  }
  return std::string();
}

}  // namespace musicxml
