/*
 * Finishes a part once its measures are read. MxVoiceLayout::Assign runs first and sets each
 * event's staff and layer. Then, measure by measure, every event gets the clef in effect where it
 * sits, each layer of each staff is checked for events that overlap in time, and each layer's
 * events are grouped into tuplets. LayerStreams serves both the overlap check and the tuplet
 * grouping, and it relies on the staff and layer that Assign has just set, so Assign must come
 * first.
 */
#include "musicxml/reading/mxpartlayout.h"

#include <algorithm>

#include "musicxml/reading/mxtupletreader.h"
#include "musicxml/reading/mxvoicelayout.h"

namespace musicxml {
namespace {

// Starts from the clef the measure opens with on the event's staff and applies every change on
// that staff that comes before the event. A change at the event's own position counts only when
// its item comes earlier in the measure, so a clef written just before a note applies to that
// note. When several changes qualify, the last one in `changes` order wins.
MxClef ClefAt(const MxMeasure& measure, const std::vector<MxClefChange>& changes, const MxEvent& event,
              std::int32_t item) {
  MxClef clef = measure.clefs[std::size_t(event.staff - 1)];
  for (const MxClefChange& change : changes)
    if (change.staff == event.staff &&
        (change.position < event.position || (change.position == event.position && change.item < item)))
      clef = change.clef;
  return clef;
}

}  // namespace

// Layers are 1-based, and the list grows to the highest layer seen, so a layer number that has no
// events on this staff yields an empty stream.
std::vector<std::vector<std::int32_t>> MxPartLayout::LayerStreams(const MxMeasure& measure, std::int32_t staff) {
  std::vector<std::vector<std::int32_t>> streams;
  for (std::size_t i = 0; i < measure.events.size(); ++i) {
    const MxEvent& event = measure.events[i];
    if (event.staff != staff) continue;
    if (std::int32_t(streams.size()) < event.layer) streams.resize(std::size_t(event.layer));
    streams[std::size_t(event.layer - 1)].push_back(std::int32_t(i));
  }
  // A stable sort by position keeps events at the same position in their measure order.
  for (std::vector<std::int32_t>& stream : streams)
    std::stable_sort(stream.begin(), stream.end(), [&measure](std::int32_t a, std::int32_t b) {
      return measure.events[std::size_t(a)].position < measure.events[std::size_t(b)].position;
    });
  return streams;
}

MxResult MxPartLayout::Arrange(const MxScore& score, MxPart* part,
                               const std::vector<std::vector<MxClefChange>>& clefChanges) {
  MxVoiceLayout::Assign(part);
  for (std::size_t m = 0; m < part->measures.size(); ++m) {
    MxMeasure& measure = part->measures[m];
    // Maps each event to its index in the measure's items, which ClefAt uses to order a clef
    // change against an event at the same position. An event not listed among the items keeps 0.
    std::vector<std::int32_t> itemOfEvent(measure.events.size(), 0);
    for (std::size_t i = 0; i < measure.items.size(); ++i)
      if (measure.items[i].kind == MxItem::Kind::kEvent) itemOfEvent[std::size_t(measure.items[i].event)] = std::int32_t(i);
    for (std::size_t e = 0; e < measure.events.size(); ++e) {
      MxEvent& event = measure.events[e];
      event.clef = ClefAt(measure, clefChanges[m], event, itemOfEvent[e]);
    }
    // One reader per measure. Group clears its open levels for each stream, so brackets never
    // carry across layers or measures.
    MxTupletReader tuplets(score);
    for (std::int32_t staff = 1; staff <= part->staves; ++staff) {
      for (const std::vector<std::int32_t>& stream : LayerStreams(measure, staff)) {
        for (std::size_t i = 1; i < stream.size(); ++i) {
          const MxEvent& before = measure.events[std::size_t(stream[i - 1])];
          const MxEvent& event = measure.events[std::size_t(stream[i])];
          // The stream is sorted by start, so comparing each event with the one before it finds
          // any overlap. For example, an event at 2 after one ending at 4 fails.
          if (event.position < before.End())
            return MxResult::Fail(MxStatus::kUnsupported,
                                  "voice " + std::to_string(event.voice) +
                                      " has notes that overlap in time; a layer cannot hold them",
                                  score.fileName, event.notes.front().line);
        }
        MxResult result = tuplets.Group(&measure, stream);
        if (!result) return result;
      }
    }
  }
  return MxResult();
}

}  // namespace musicxml
