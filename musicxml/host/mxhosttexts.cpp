/*
 * Moves credit words and part names between the score and the host, each as one raw string holding
 * its text and its font attributes as style tags. One table of font attributes serves both
 * directions, so reading and writing cover the same four attributes. Import records in the binding
 * which page text or host staff each element went to, keyed by the element's node. Export revisits
 * only those nodes and rewrites each from what the host now holds, leaving every other element
 * alone.
 */
#include "musicxml/host/mxhosttexts.h"

#include <cstring>

namespace musicxml {
namespace {

// The font attributes and the style field each goes to.
struct FontAttribute {
  const char* name;
  // A member pointer, so one table both reads a field from and writes it to the style.
  std::string simhost::TextStyle::*field;
};
const FontAttribute kFontAttributes[] = {{"font-family", &simhost::TextStyle::font},
                                         {"font-size", &simhost::TextStyle::size},
                                         {"font-style", &simhost::TextStyle::style},
                                         {"font-weight", &simhost::TextStyle::weight}};

// Answers the part a <score-part> describes: the part with its id, else (for
// parts written without ids) the part at the same place; -1 when none.
std::int32_t PartIndex(const MxScore& score, const char* id, std::size_t place) {
  // A matching id wins over any fallback by place.
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    if (score.parts[p].id == id) return std::int32_t(p);
  // For example, the third score-part with no matching id maps to part 2 only if that part itself
  // has no id.
  return place < score.parts.size() && score.parts[place].id.empty() ? std::int32_t(place) : -1;
}

}  // namespace

simhost::TextStyle MxHostTexts::StyleOf(pugi::xml_node element) {
  simhost::TextStyle style;
  // A missing attribute reads as an empty string, so an absent attribute becomes an empty field.
  for (const FontAttribute& font : kFontAttributes) style.*font.field = element.attribute(font.name).value();
  return style;
}

void MxHostTexts::ApplyStyle(const simhost::TextStyle& style, pugi::xml_node element) {
  for (const FontAttribute& font : kFontAttributes) {
    const std::string& value = style.*font.field;
    pugi::xml_attribute attribute = element.attribute(font.name);
    // An empty field means the attribute is absent, mirroring StyleOf, so an unchanged style
    // round-trips without edits.
    if (value.empty()) {
      if (attribute) element.remove_attribute(attribute);
    } else if (!attribute) {
      element.append_attribute(font.name) = value.c_str();
    } else if (value != attribute.value()) {
      attribute.set_value(value.c_str());
    }
  }
}

void MxHostTexts::Apply(const simhost::TextStyle& style, const std::string& text, pugi::xml_node element) {
  ApplyStyle(style, element);
  // Unchanged text leaves the element's children as they are.
  if (text == element.child_value()) return;
  while (element.first_child()) element.remove_child(element.first_child());
  // The element may hold its text itself; an empty text still leaves it written as a pair of tags.
  element.text().set(text.c_str());
  if (text.empty() && !element.first_child()) element.append_child(pugi::node_pcdata);
}

std::string MxHostTexts::RawTextOf(pugi::xml_node element) {
  // Encodes style and text together, so the host keeps both in one raw string.
  return simhost::EncodeStyledText(StyleOf(element), element.child_value());
}

bool MxHostTexts::ApplyRawText(const std::string& raw, pugi::xml_node element) {
  simhost::TextStyle style;
  std::string text;
  // On malformed tags the element is left untouched.
  if (!simhost::DecodeStyledText(raw, &style, &text)) return false;
  Apply(style, text, element);
  return true;
}

void MxHostTexts::Import(const MxScore& score, simhost::Document* document, MxHostBinding* binding) {
  simhost::Texts texts(document->Records());
  for (pugi::xml_node credit : score.Root().children("credit"))
    for (pugi::xml_node words : credit.children("credit-words"))
      binding->texts.credits[words.internal_object()] = texts.AddPageText(RawTextOf(words));
  std::size_t place = 0;
  for (pugi::xml_node part : score.Root().child("part-list").children("score-part")) {
    // The counter advances for every score-part, including those without a name, so the fallback
    // pairs parts by position.
    const std::int32_t index = PartIndex(score, part.attribute("id").value(), place++);
    pugi::xml_node name = part.child("part-name");
    const std::int16_t staff = index >= 0 ? binding->HostStaff(index, 1) : 0;
    if (!name || staff == 0) continue;
    // Only names the host accepted are bound, so Export rewrites no others.
    if (texts.SetStaffFullName(staff, RawTextOf(name))) binding->texts.partNames[name.internal_object()] = staff;
  }
}

void MxHostTexts::Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score) {
  const simhost::Texts texts(document.Records());
  for (pugi::xml_node credit : score->Root().children("credit"))
    for (pugi::xml_node words : credit.children("credit-words")) {
      const auto bound = binding.texts.credits.find(words.internal_object());
      // Credit words the import did not store keep their text.
      if (bound != binding.texts.credits.end()) ApplyRawText(texts.PageText(bound->second), words);
    }
  for (pugi::xml_node part : score->Root().child("part-list").children("score-part")) {
    pugi::xml_node name = part.child("part-name");
    const auto bound = binding.texts.partNames.find(name.internal_object());
    std::string raw;
    // A staff whose full name cannot be read leaves the part name as it is.
    if (bound != binding.texts.partNames.end() && texts.StaffFullName(bound->second, &raw)) ApplyRawText(raw, name);
  }
}

}  // namespace musicxml
