#include "musicxml/hostexport/mxvoicenumbers.h"

#include <algorithm>

#include "musicxml/reading/mxvoicelayout.h"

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
  _introduced.resize(std::size_t(part.staves));
  for (std::int32_t s = 0; s < part.staves; ++s) {
    for (std::int32_t k = 1; k <= kLayersPerStaff; ++k)
      if (used.count(s * kLayersPerStaff + k) == 0) _unused[std::size_t(s)].push_back(s * kLayersPerStaff + k);
    while (std::int32_t(_unused[std::size_t(s)].size()) < kLayersPerStaff) _unused[std::size_t(s)].push_back(++above);
  }
}

bool MxVoiceNumbers::MayIntroduce(std::int32_t staff, std::int32_t number) const {
  const std::set<std::int32_t>& introduced = _introduced[std::size_t(staff - 1)];
  return introduced.count(number) != 0 ||
         _ownVoices[std::size_t(staff - 1)].size() + introduced.size() < std::size_t(kLayersPerStaff);
}

std::int32_t MxVoiceNumbers::Take(std::int32_t staff, std::set<std::int32_t>* taken) {
  for (std::int32_t own : _ownVoices[std::size_t(staff - 1)])
    if (taken->insert(own).second) return own;
  for (std::int32_t number : _unused[std::size_t(staff - 1)])
    if (MayIntroduce(staff, number) && taken->count(number) == 0) {
      taken->insert(number);
      _introduced[std::size_t(staff - 1)].insert(number);
      return number;
    }
  return 0;
}

bool MxVoiceNumbers::Evict(std::int32_t voice, const std::vector<bool>& changed, std::set<std::int32_t>* taken,
                           MxMeasure* measure) {
  // Changed staves' events still have numbers of no meaning: only the others count.
  std::int32_t elsewhere = 0;
  for (const MxEvent& event : measure->events)
    if (event.voice == voice && !changed[std::size_t(event.staff - 1)]) elsewhere = event.staff;
  if (elsewhere == 0) return false;
  const std::int32_t number = Take(elsewhere, taken);
  if (number == 0) return false;
  for (MxEvent& event : measure->events)
    if (event.voice == voice && event.staff == elsewhere) event.voice = number;
  return true;
}

std::vector<std::int32_t> MxVoiceNumbers::Choose(const MxMeasure& original, std::int32_t staff, std::size_t count,
                                                 const std::vector<bool>& changed, std::set<std::int32_t>* taken,
                                                 MxMeasure* measure) {
  // The voices the layers came from keep their numbers where readers put them
  // on this staff; the others (a voice of another staff that crossed here
  // alone) are free for their own staff.
  const std::vector<std::int32_t>& own = _ownVoices[std::size_t(staff - 1)];
  std::set<std::int32_t> sources;
  for (const MxEvent& event : original.events)
    if (event.staff == staff) sources.insert(event.voice);
  std::vector<std::int32_t> numbers;
  for (std::int32_t source : sources) {
    if (std::find(own.begin(), own.end(), source) != own.end()) {
      numbers.push_back(source);
    } else {
      taken->erase(source);
    }
  }
  // Then the staff's own voices free in this measure, then numbers new to the
  // staff while it shows fewer than four voices.
  for (std::int32_t number = -1; numbers.size() < count && number != 0;) {
    number = Take(staff, taken);
    if (number != 0) numbers.push_back(number);
  }
  // Then a voice of the staff that this measure shows on a staff left alone
  // moves to a number of that staff, making room.
  for (std::int32_t voice : own) {
    if (numbers.size() >= count) break;
    if (std::find(numbers.begin(), numbers.end(), voice) == numbers.end() && Evict(voice, changed, taken, measure))
      numbers.push_back(voice);
  }
  // Else numbers above all others (the written part is then refused as too crowded).
  for (std::int32_t extra = taken->empty() ? 1 : *taken->rbegin() + 1; numbers.size() < count; ++extra)
    if (taken->insert(extra).second) numbers.push_back(extra);
  numbers.resize(count);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

void MxVoiceNumbers::Number(const MxMeasure& original, const std::vector<bool>& changed, MxMeasure* measure) {
  // Every voice read in this measure stays reserved: an unchanged staff writes
  // it, a changed staff gives it to the layers that came from it.
  std::set<std::int32_t> taken;
  for (const MxEvent& event : original.events) taken.insert(event.voice);
  for (std::size_t s = 0; s < changed.size(); ++s) {
    if (!changed[s]) continue;
    const std::int32_t staff = std::int32_t(s + 1);
    // The staff's layers, ascending (a handful: a sorted vector serves).
    std::vector<std::int32_t> layers;
    for (const MxEvent& event : measure->events)
      if (event.staff == staff) layers.push_back(event.layer);
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    const std::vector<std::int32_t> numbers = Choose(original, staff, layers.size(), changed, &taken, measure);
    // The layers in order take the numbers in order: layer 1 the lowest, whose stems go up.
    for (MxEvent& event : measure->events)
      if (event.staff == staff) {
        const auto layer = std::lower_bound(layers.begin(), layers.end(), event.layer);
        event.voice = numbers[std::size_t(layer - layers.begin())];
      }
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
