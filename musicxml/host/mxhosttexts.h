// Texts between the score and the substitute host: credits become page texts
// (a text block and its raw text each), part names the full names of their
// parts' first staves, each with its font attributes as style tags; the export
// writes back what the host holds. Also the text helpers the directions use.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"
#include "simhost/texts.h"

namespace musicxml {

class MxHostTexts {
 public:
  // Stores the score's credit words and part names in the document.
  static void Import(const MxScore& score, simhost::Document* document, MxHostBinding* binding);
  // Rewrites the credit words and part names the import stored from the
  // document.
  static void Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score);

  // Answers the font attributes of an element as a style.
  static simhost::TextStyle StyleOf(pugi::xml_node element);
  // Gives the element the style's font attributes, removing those the style
  // does not give; only what differs is changed.
  static void ApplyStyle(const simhost::TextStyle& style, pugi::xml_node element);
  // Gives the element the style's font attributes and the text, changing only
  // what differs.
  static void Apply(const simhost::TextStyle& style, const std::string& text, pugi::xml_node element);
  // Answers the raw text of an element's text and font attributes.
  static std::string RawTextOf(pugi::xml_node element);
  // Applies a raw text (style tags and text) to an element; false when the tags
  // are malformed.
  static bool ApplyRawText(const std::string& raw, pugi::xml_node element);
};

}  // namespace musicxml
