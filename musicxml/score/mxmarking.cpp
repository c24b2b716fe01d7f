/*
 * Maps MusicXML articulation and fermata elements to the host's ArticulationKind and back, keeps a
 * set of XML nodes, and writes or prints a chord's markings. A marking with a source element is
 * copied whole, and one without is made from its name and a few attributes. OrderMarkings sets the
 * order that WriteMarkings and PrintMarkings follow; both gather every articulation into one
 * <articulations> at the place of the first. CopyUnlessHeld copies a note's children except those
 * the host holds, thinning an <articulations> held only in part.
 */
#include "musicxml/score/mxmarking.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "musicxml/writing/mxxmltext.h"

namespace musicxml {
namespace {

using simhost::ArticulationKind;

// The children of <articulations> the host has a kind for. Other articulations
// (scoops, falls, other-articulation) stay with the chord's other markings.
struct ArticulationRow {
  const char* name;
  ArticulationKind kind;
};
// Both directions search this table linearly and take the first matching row. Fermata has no row,
// and its two kinds are handled separately.
const ArticulationRow kArticulations[] = {
    {"accent", ArticulationKind::kAccent},
    {"strong-accent", ArticulationKind::kMarcato},
    {"staccato", ArticulationKind::kStaccato},
    {"tenuto", ArticulationKind::kTenuto},
    {"detached-legato", ArticulationKind::kDetachedLegato},
    {"staccatissimo", ArticulationKind::kStaccatissimo},
    {"spiccato", ArticulationKind::kSpiccato},
    {"stress", ArticulationKind::kStress},
    {"unstress", ArticulationKind::kUnstress},
    {"soft-accent", ArticulationKind::kSoftAccent},
    {"breath-mark", ArticulationKind::kBreathMark},
    {"caesura", ArticulationKind::kCaesura},
};

}  // namespace

// Picks the first slot to probe. The mask works because the table size is always a power of two:
// 64 at first, then doubled by Grow.
std::size_t MxNodeSet::Home(const pugi::xml_node_struct* node, std::size_t mask) {
  // Nodes lie at least 8 bytes apart: mix the address so neighbours spread over the table.
  const std::uint64_t address = std::uint64_t(reinterpret_cast<std::uintptr_t>(node));
  return std::size_t(((address >> 3) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

void MxNodeSet::insert(pugi::xml_node node) {
  const pugi::xml_node_struct* key = node.internal_object();
  // Null nodes are never stored, and a node already present is left alone, so inserting twice
  // changes nothing.
  if (key == nullptr) return;
  // At most half the slots in use keeps the searches short.
  if (2 * (_size + 1) > _slots.size()) Grow();
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t at = Home(key, mask);; at = (at + 1) & mask) {
    if (_slots[at] == key) return;
    if (_slots[at] == nullptr) {
      _slots[at] = key;
      ++_size;
      return;
    }
  }
}

std::size_t MxNodeSet::count(pugi::xml_node node) const {
  const pugi::xml_node_struct* key = node.internal_object();
  if (key == nullptr || _size == 0) return 0;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t at = Home(key, mask);; at = (at + 1) & mask) {
    if (_slots[at] == key) return 1;
    // An empty slot ends the search, since insert places each key in the first gap along its probe
    // path.
    if (_slots[at] == nullptr) return 0;
  }
}

void MxNodeSet::Grow() {
  // Every stored key is placed again, because its home slot depends on the mask of the new size.
  std::vector<const pugi::xml_node_struct*> old = std::move(_slots);
  _slots.assign(old.empty() ? 64 : 2 * old.size(), nullptr);
  const std::size_t mask = _slots.size() - 1;
  for (const pugi::xml_node_struct* key : old) {
    if (key == nullptr) continue;
    std::size_t at = Home(key, mask);
    while (_slots[at] != nullptr) at = (at + 1) & mask;
    _slots[at] = key;
  }
}

bool ArticulationKindOfElement(pugi::xml_node element, ArticulationKind* kind) {
  // Fermata is checked before the table: type="inverted" gives the inverted kind and any other
  // type gives the upright one. On false, *kind is left as it was.
  if (std::strcmp(element.name(), "fermata") == 0) {
    *kind = std::strcmp(element.attribute("type").value(), "inverted") == 0 ? ArticulationKind::kInvertedFermata
                                                                            : ArticulationKind::kFermata;
    return true;
  }
  for (const ArticulationRow& row : kArticulations)
    if (std::strcmp(row.name, element.name()) == 0) {
      *kind = row.kind;
      return true;
    }
  return false;
}

bool ElementOfArticulationKind(ArticulationKind kind, MxMarking* marking) {
  // Fermatas become markings of kind kFermata rather than kArticulation, so WriteMarkings puts
  // them directly under <notations> instead of inside <articulations>. The upright one gets an
  // empty type.
  if (kind == ArticulationKind::kFermata || kind == ArticulationKind::kInvertedFermata) {
    marking->kind = MxMarking::Kind::kFermata;
    marking->name = "fermata";
    marking->type = kind == ArticulationKind::kInvertedFermata ? "inverted" : "";
    return true;
  }
  for (const ArticulationRow& row : kArticulations)
    if (row.kind == kind) {
      marking->kind = MxMarking::Kind::kArticulation;
      marking->name = row.name;
      return true;
    }
  return false;
}

}  // namespace musicxml

namespace musicxml {
namespace {

// Whether <articulations> has element children and the host holds every one of them.
bool HoldsAllItsArticulations(pugi::xml_node articulations, const std::vector<pugi::xml_node>& held) {
  // An <articulations> without element children answers false, so CopyUnlessHeld still copies it.
  bool any = false;
  for (pugi::xml_node child : articulations.children()) {
    if (child.type() != pugi::node_element) continue;
    if (!IsHeld(held, child)) return false;
    any = true;
  }
  return any;
}

// The attributes of a marking the host made (one without a source), in the
// order they are written; a slur's number is spelled into `number`, which must
// outlive them. Answers how many there are.
std::size_t MadeMarkingAttributes(const MxMarking& marking, std::string* number, MxExtraAttribute (&attributes)[4]) {
  // At most four attributes are made: type when set, and for a slur only, number (1 when not
  // positive), a dashed line-type and placement. The values point into the marking and into
  // *number, which is why number must outlive them.
  std::size_t count = 0;
  if (!marking.type.empty()) attributes[count++] = MxExtraAttribute{"type", marking.type.c_str()};
  if (marking.kind != MxMarking::Kind::kSlur) return count;
  *number = std::to_string(marking.number > 0 ? marking.number : 1);
  attributes[count++] = MxExtraAttribute{"number", number->c_str()};
  if (marking.dashed) attributes[count++] = MxExtraAttribute{"line-type", "dashed"};
  if (!marking.placement.empty()) attributes[count++] = MxExtraAttribute{"placement", marking.placement.c_str()};
  return count;
}

void WriteMarking(const MxMarking& marking, pugi::xml_node parent) {
  // A marking read from the document is copied with its whole subtree.
  if (marking.source) {
    parent.append_copy(marking.source);
    return;
  }
  pugi::xml_node element = parent.append_child(marking.name.c_str());
  std::string number;
  MxExtraAttribute attributes[4];
  const std::size_t count = MadeMarkingAttributes(marking, &number, attributes);
  for (std::size_t i = 0; i < count; ++i) element.append_attribute(attributes[i].name) = attributes[i].value;
}

// Prints a marking as WriteMarking makes it.
void PrintMarking(const MxMarking& marking, std::int32_t depth, MxXmlText* out) {
  if (marking.source) {
    out->Copy(marking.source, depth);
    return;
  }
  std::string number;
  MxExtraAttribute attributes[4];
  const std::size_t count = MadeMarkingAttributes(marking, &number, attributes);
  out->Empty(marking.name.c_str(), depth, attributes, count);
}

// Answers the <notations> a marking was read from, with the place among its
// children of the element that holds it (an articulation's <articulations>);
// none for a marking the host made.
pugi::xml_node ReadFrom(const MxMarking& marking, std::size_t* place) {
  pugi::xml_node element = marking.source;
  // An articulation's place is that of its <articulations> wrapper. A made marking, or one not
  // directly under <notations>, gives a null node.
  if (element && std::strcmp(element.parent().name(), "articulations") == 0) element = element.parent();
  const pugi::xml_node notations = element.parent();
  if (!element || std::strcmp(notations.name(), "notations") != 0) return pugi::xml_node();
  *place = 0;
  // The place counts every preceding child node, including text and comments, which is enough for
  // ordering within one <notations>.
  for (pugi::xml_node child = notations.first_child(); child != element; child = child.next_sibling()) ++*place;
  return notations;
}

}  // namespace

bool IsHeld(const std::vector<pugi::xml_node>& held, pugi::xml_node element) {
  for (pugi::xml_node node : held)
    if (node == element) return true;
  return false;
}

pugi::xml_node AppendOutline(pugi::xml_node parent, pugi::xml_node element, bool ownText) {
  pugi::xml_node outline = parent.append_child(element.name());
  for (pugi::xml_attribute attribute : element.attributes())
    outline.append_attribute(attribute.name()) = attribute.value();
  if (ownText && *element.value() != 0) outline.append_child(pugi::node_pcdata).set_value(element.value());
  return outline;
}

bool CopyUnlessHeld(pugi::xml_node child, const std::vector<pugi::xml_node>& held, pugi::xml_node parent) {
  // With nothing held the child is copied as it is; the answer tells whether anything was
  // appended.
  if (held.empty()) return bool(parent.append_copy(child));
  if (IsHeld(held, child)) return false;
  if (std::strcmp(child.name(), "articulations") != 0) return bool(parent.append_copy(child));
  if (HoldsAllItsArticulations(child, held)) return false;
  // A partly held <articulations> is rebuilt from its name, attributes and own text, followed by
  // only the children the host does not hold.
  pugi::xml_node copy = AppendOutline(parent, child, true);
  for (pugi::xml_node grandchild : child.children())
    if (!IsHeld(held, grandchild)) copy.append_copy(grandchild);
  return true;
}

void OrderMarkings(std::vector<MxMarking>* markings) {
  std::vector<std::size_t> places;
  pugi::xml_node notations;
  for (const MxMarking& marking : *markings) {
    std::size_t place = 0;
    const pugi::xml_node from = ReadFrom(marking, &place);
    // Document order is used only when every marking was read from the same <notations>. A made
    // marking or a second <notations> falls back to partitioning.
    if (!from || (notations && from != notations)) {
      places.clear();
      break;
    }
    notations = from;
    places.push_back(place);
  }
  if (places.size() < 2) {
    // The fallback keeps relative order but moves all articulations ahead of the other markings.
    std::stable_partition(markings->begin(), markings->end(),
                          [](const MxMarking& marking) { return marking.kind == MxMarking::Kind::kArticulation; });
    return;
  }
  std::vector<std::size_t> order(markings->size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices by place keeps articulations that share one <articulations> in their read
  // order, since they share a place and the sort is stable.
  std::stable_sort(order.begin(), order.end(), [&places](std::size_t a, std::size_t b) { return places[a] < places[b]; });
  std::vector<MxMarking> ordered;
  ordered.reserve(order.size());
  for (std::size_t i : order) ordered.push_back(std::move((*markings)[i]));
  markings->swap(ordered);
}

void WriteMarkings(const std::vector<MxMarking>& markings, pugi::xml_node notations) {
  pugi::xml_node articulations;
  for (const MxMarking& marking : markings) {
    if (marking.kind != MxMarking::Kind::kArticulation) {
      WriteMarking(marking, notations);
      continue;
    }
    // Later articulations are skipped because the first one already wrote all of them into one
    // <articulations>; other markings keep their own places.
    if (articulations) continue;
    articulations = notations.append_child("articulations");
    for (const MxMarking& articulation : markings)
      if (articulation.kind == MxMarking::Kind::kArticulation) WriteMarking(articulation, articulations);
  }
}

void PrintMarkings(const std::vector<MxMarking>& markings, std::int32_t depth, MxXmlText* out) {
  bool articulations = false;
  for (const MxMarking& marking : markings) {
    if (marking.kind != MxMarking::Kind::kArticulation) {
      PrintMarking(marking, depth, out);
      continue;
    }
    if (articulations) continue;
    articulations = true;
    out->Open("articulations", depth);
    for (const MxMarking& articulation : markings)
      if (articulation.kind == MxMarking::Kind::kArticulation) PrintMarking(articulation, depth + 1, out);
    out->Close("articulations", depth);
  }
}

}  // namespace musicxml
