// The markings the host holds as records of an entry: articulations (with
// fermatas, which the host keeps as articulations) and slurs between two
// entries of one layer. What the import gave the host, and what the export
// writes back from it.
#pragma once

#include <cstdint>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "simhost/hostmeaning.h"

namespace musicxml {

class MxXmlText;

// One marking an event writes from the host, into its first note's <notations>.
struct MxMarking {
  enum class Kind { kArticulation, kFermata, kSlur };
  Kind kind = Kind::kArticulation;
  pugi::xml_node source;    // the element read, written as it is; none for one the host made
  std::string name;         // the element to make when there is no source ("staccato", "fermata", "slur")
  std::string type;         // made <fermata> ("inverted") and <slur> ("start", "stop")
  std::string placement;    // made <slur>: "above", "below" or "" (left to the reader)
  bool dashed = false;      // made <slur>
  std::uint16_t shape = 0;  // made <slur>: the host's shape number, for its number in the part
  std::int32_t number = 0;  // made <slur>: its number in the part, given once the part is built
};

// Answers the host's kind of an element inside <articulations> (or of a
// <fermata>); false when the host has no kind for it.
bool ArticulationKindOfElement(pugi::xml_node element, simhost::ArticulationKind* kind);

// Answers the element that writes a kind: its name, and for an inverted fermata its type; false for kOther.
bool ElementOfArticulationKind(simhost::ArticulationKind kind, MxMarking* marking);

// A set of nodes, asked about every element of the markings: the nodes'
// addresses in one open-addressed table, so that a question mostly reads one
// slot instead of following a bucket's chain.
class MxNodeSet {
 public:
  void insert(pugi::xml_node node);
  std::size_t count(pugi::xml_node node) const;
  bool empty() const { return _size == 0; }
  std::size_t size() const { return _size; }

 private:
  // The slot where the node's search starts, in a table of `mask + 1` slots.
  static std::size_t Home(const pugi::xml_node_struct* node, std::size_t mask);
  void Grow();

  std::vector<const pugi::xml_node_struct*> _slots;  // null: free
  std::size_t _size = 0;
};

// What the import gave the host, kept for the export.
struct MxHeldMarkings {
  struct Articulation {
    std::int16_t definition = 0;           // the definition's item number
    std::vector<pugi::xml_node> elements;  // the elements of that kind in the chord; the first is written
  };
  struct Slur {
    std::int32_t startEntry = 0;
    std::int32_t endEntry = 0;
    pugi::xml_node start;  // the <slur type="start"> element
    pugi::xml_node stop;   // the <slur type="stop"> element
  };

  std::map<std::int32_t, std::vector<Articulation>> articulations;  // by entry number, in inci order
  std::map<std::uint16_t, Slur> slurs;                              // by shape number
  MxNodeSet held;  // every element the host holds: written from the host, never copied
};

}  // namespace musicxml

namespace musicxml {

// Answers whether an element is among `held` (elements the host holds).
bool IsHeld(const std::vector<pugi::xml_node>& held, pugi::xml_node element);

// Appends to `parent` an element of the same name and attributes as
// `element`, without its children; with `ownText`, also the text read into
// `element` itself (the text before its first child), as a text node.
pugi::xml_node AppendOutline(pugi::xml_node parent, pugi::xml_node element, bool ownText);

// Copies a child of <notations> into `parent` without the elements the host
// holds (an <articulations> keeps its other children); answers whether anything was copied.
bool CopyUnlessHeld(pugi::xml_node child, const std::vector<pugi::xml_node>& held, pugi::xml_node parent);

// Puts markings in the order they are written: as the file had them when
// every one was read from the same <notations>, otherwise the articulations
// first and the others as they were listed.
void OrderMarkings(std::vector<MxMarking>* markings);

// Writes the markings into a <notations> element in their order, the
// articulations into one <articulations> where the first of them stands.
void WriteMarkings(const std::vector<MxMarking>& markings, pugi::xml_node notations);

// Prints the markings as the children of a <notations> at `depth` - 1, as
// WriteMarkings puts them into an empty one and pugixml prints them.
void PrintMarkings(const std::vector<MxMarking>& markings, std::int32_t depth, MxXmlText* out);

}  // namespace musicxml
