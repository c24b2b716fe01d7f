#include "musicxml/hostimport/mxmarkingimport.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace musicxml {
namespace {

using simhost::ArticulationKind;

// Where an event was stored: its layer and its entry number (0: not stored).
struct EntryRef {
  simhost::LayerPlace place;
  std::int32_t entry = 0;
};

// Per part, measure and event (document order), where the event was stored.
using EntryRefs = std::vector<std::vector<std::vector<EntryRef>>>;

EntryRefs StoredEvents(const MxScore& score, const simhost::Document& document, const MxHostBinding& binding) {
  EntryRefs refs(score.parts.size());
  for (std::size_t p = 0; p < score.parts.size(); ++p) {
    refs[p].resize(score.parts[p].measures.size());
    for (std::size_t m = 0; m < refs[p].size(); ++m) refs[p][m].resize(score.parts[p].measures[m].events.size());
  }
  for (const auto& layer : binding.events) {
    const simhost::LayerPlace& place = layer.first;
    const std::size_t part = std::size_t(binding.staves[std::size_t(place.staff - 1)].part);
    std::vector<EntryRef>& events = refs[part][std::size_t(place.measure - 1)];
    const std::vector<EXENTRY>& entries = document.Entries(place);
    for (std::size_t i = 0; i < layer.second.size() && i < entries.size(); ++i)
      events[std::size_t(layer.second[i])] = EntryRef{place, std::int32_t(entries[i].entryNumber)};
  }
  return refs;
}

// The articulations and fermatas of every note of the chord, in document order.
std::vector<pugi::xml_node> ArticulationElements(const MxEvent& event) {
  std::vector<pugi::xml_node> elements;
  for (const MxNote& note : event.notes)
    ForEachNotations(note, [&elements](pugi::xml_node notations) {
      for (pugi::xml_node child : notations.children()) {
        if (std::strcmp(child.name(), "fermata") == 0) elements.push_back(child);
        if (std::strcmp(child.name(), "articulations") != 0) continue;
        for (pugi::xml_node articulation : child.children())
          if (articulation.type() == pugi::node_element) elements.push_back(articulation);
      }
    });
  return elements;
}

void AddArticulations(const MxEvent& event, std::int32_t entry, simhost::Document* document, MxHeldMarkings* markings) {
  std::vector<MxHeldMarkings::Articulation> records;
  std::vector<ArticulationKind> kinds;
  for (pugi::xml_node element : ArticulationElements(event)) {
    ArticulationKind kind;
    if (!ArticulationKindOfElement(element, &kind)) continue;
    std::size_t record = 0;
    while (record < kinds.size() && kinds[record] != kind) ++record;
    // A kind met again in the chord belongs to the record already made.
    if (record == kinds.size()) {
      const std::int16_t definition = document->ArticulationDefinition(kind);
      if (document->AddArticulation(entry, definition) < 0) continue;
      kinds.push_back(kind);
      records.push_back(MxHeldMarkings::Articulation{definition, {}});
    }
    records[record].elements.push_back(element);
    markings->held.insert(element);
  }
  if (!records.empty()) markings->articulations[entry] = records;
}

// The slurs of every note of the chord, in document order.
std::vector<pugi::xml_node> SlurElements(const MxEvent& event) {
  std::vector<pugi::xml_node> slurs;
  for (const MxNote& note : event.notes)
    ForEachNotations(note, [&slurs](pugi::xml_node notations) {
      for (pugi::xml_node slur : notations.children("slur")) slurs.push_back(slur);
    });
  return slurs;
}

// The host's slur type of a start element: its placement (or orientation) and line type.
std::int16_t SlurTypeOf(pugi::xml_node start) {
  std::string placement = start.attribute("placement").value();
  const std::string orientation = start.attribute("orientation").value();
  if (placement.empty()) placement = orientation == "over" ? "above" : orientation == "under" ? "below" : "";
  const std::string line = start.attribute("line-type").value();
  const bool dashed = line == "dashed" || line == "dotted";
  if (placement == "above") return dashed ? simhost::kShapeDashedSlurUp : simhost::kShapeSlurUp;
  if (placement == "below") return dashed ? simhost::kShapeDashedSlurDown : simhost::kShapeSlurDown;
  return dashed ? simhost::kShapeDashedSlurAuto : simhost::kShapeSlurAuto;
}

std::int32_t SlurNumber(pugi::xml_node slur) {
  const int number = std::atoi(slur.attribute("number").value());
  return number > 0 ? number : 1;
}

// Pairs the slurs of one part by number in document order and gives the host those it can hold.
class SlurPairing {
 public:
  SlurPairing(simhost::Document* document, MxHeldMarkings* markings) : _document(document), _markings(markings) {}

  // Reads the slurs of an event: the stops first, as a note may end one slur and start the next of that number.
  void Event(const MxEvent& event, const EntryRef& ref) {
    static const char* const kOrder[] = {"stop", "continue", "start"};
    const std::vector<pugi::xml_node> slurs = SlurElements(event);
    for (const char* type : kOrder)
      for (pugi::xml_node slur : slurs)
        if (std::strcmp(slur.attribute("type").value(), type) == 0) Mark(slur, type, ref);
  }

 private:
  struct Open {
    pugi::xml_node start;
    EntryRef ref;
    bool holdable = true;
  };

  void Mark(pugi::xml_node slur, const std::string& type, const EntryRef& ref) {
    const std::int32_t number = SlurNumber(slur);
    const auto open = _open.find(number);
    if (type == "start") {
      // A start whose number is still open leaves the earlier start unmatched.
      _open[number] = Open{slur, ref, ref.entry != 0 && std::strcmp(slur.attribute("line-type").value(), "wavy") != 0};
    } else if (open != _open.end() && type == "continue") {
      open->second.holdable = false;
    } else if (open != _open.end()) {
      Hold(open->second, slur, ref);
      _open.erase(open);
    }
  }

  void Hold(const Open& open, pugi::xml_node stop, const EntryRef& ref) {
    const EntryRef& start = open.ref;
    if (!open.holdable || ref.entry == 0 || ref.entry == start.entry || ref.place.staff != start.place.staff ||
        ref.place.layer != start.place.layer || ref.place.measure < start.place.measure)
      return;
    const std::uint16_t shape = _document->AddSlur(start.entry, ref.entry, SlurTypeOf(open.start));
    if (shape == 0) return;
    _markings->slurs[shape] = MxHeldMarkings::Slur{start.entry, ref.entry, open.start, stop};
    _markings->held.insert(open.start);
    _markings->held.insert(stop);
  }

  simhost::Document* _document;
  MxHeldMarkings* _markings;
  std::map<std::int32_t, Open> _open;
};

}  // namespace

void MxMarkingImport::Import(const MxScore& score, simhost::Document* document, MxHostBinding* binding) {
  const EntryRefs refs = StoredEvents(score, *document, *binding);
  for (std::size_t p = 0; p < score.parts.size(); ++p) {
    SlurPairing slurs(document, &binding->markings);
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m) {
      const MxMeasure& measure = score.parts[p].measures[m];
      for (std::size_t e = 0; e < measure.events.size(); ++e) {
        const EntryRef& ref = refs[p][m][e];
        if (ref.entry != 0) AddArticulations(measure.events[e], ref.entry, document, &binding->markings);
        slurs.Event(measure.events[e], ref);
      }
    }
  }
}

}  // namespace musicxml
