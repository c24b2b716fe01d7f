// What the import made of the score's texts, kept for the export: which host
// expressions a <direction> became, which page text a <credit-words>, which
// staff's full name a <part-name>. Elements are named by their node in the
// score's document.
#pragma once

#include <cstdint>
#include <map>
#include <pugixml.hpp>
#include <vector>

namespace musicxml {

struct MxTextBinding {
  // The expressions of one <direction>, in the order of the texts they hold.
  struct Direction {
    std::int16_t measure = 0;
    std::vector<std::int16_t> incis;
    std::int32_t hostPosition = 0;  // the direction's position as the import gave it to the host
  };

  std::map<const pugi::xml_node_struct*, Direction> directions;
  std::map<const pugi::xml_node_struct*, std::uint16_t> credits;   // <credit-words> -> page text
  std::map<const pugi::xml_node_struct*, std::int16_t> partNames;  // <part-name> -> host staff
};

}  // namespace musicxml
