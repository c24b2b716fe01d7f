/*
 * Moves the texts of <direction> elements into host expressions and back. Import collects each
 * direction's texts and asks simhost::Texts for the text expression definition of each text's
 * look. It adds one expression per text at the direction's measure, staff and position, and
 * records the returned indices under the direction element's node identity. Export finds each
 * recorded direction, collects its texts again and pairs the i-th text with the i-th index, so the
 * texts must come back in the same order and the element nodes must be the same ones the import
 * saw.
 */
#include "musicxml/host/mxhostdirections.h"

#include <cmath>
#include <cstring>

#include "musicxml/host/mxhosttexts.h"
#include "musicxml/score/mxnotevalue.h"
#include "musicxml/reading/mxtext.h"
#include "simhost/texts.h"

namespace musicxml {
namespace {

// One text of a direction that the host holds as an expression.
struct DirectionText {
  // element is the node rewritten; styled is where fonts live, the <dynamics> for a mark and the
  // text element itself otherwise.
  pugi::xml_node element;  // <words>, <rehearsal>, or a mark inside <dynamics>
  pugi::xml_node styled;   // the element whose font attributes apply
  std::int16_t category = simhost::kCategoryNone;
};

// Answers the texts of a direction in document order.
std::vector<DirectionText> TextsOf(pugi::xml_node direction) {
  // Other direction types and non-element children of <dynamics> yield no text.
  std::vector<DirectionText> texts;
  for (pugi::xml_node type : direction.children("direction-type"))
    for (pugi::xml_node child : type.children()) {
      if (std::strcmp(child.name(), "words") == 0) {
        texts.push_back({child, child, simhost::kCategoryExpressiveText});
      } else if (std::strcmp(child.name(), "rehearsal") == 0) {
        texts.push_back({child, child, simhost::kCategoryRehearsal});
      } else if (std::strcmp(child.name(), "dynamics") == 0) {
        for (pugi::xml_node mark : child.children())
          if (mark.type() == pugi::node_element)
            texts.push_back({mark, child,
                             std::strcmp(mark.name(), "other-dynamics") == 0 ? simhost::kCategoryOtherDynamics
                                                                             : simhost::kCategoryDynamics});
      }
    }
  return texts;
}

simhost::ExpressionLook LookOf(const DirectionText& text) {
  simhost::ExpressionLook look;
  look.category = text.category;
  // A named dynamic is its element name, such as ff; other kinds take pugixml's child_value, the
  // first text child.
  const std::string words =
      text.category == simhost::kCategoryDynamics ? text.element.name() : text.element.child_value();
  look.text = simhost::EncodeStyledText(MxHostTexts::StyleOf(text.styled), words);
  if (text.category == simhost::kCategoryRehearsal)
    look.enclosure = simhost::EnclosureShapeOf(text.element.attribute("enclosure").value());
  return look;
}

// Gives a direction text the look the host holds.
void ApplyLook(const simhost::ExpressionLook& look, DirectionText* text) {
  simhost::TextStyle style;
  std::string words;
  if (!simhost::DecodeStyledText(look.text, &style, &words)) return;
  // Dynamics change by element, not text: when the host's mark differs, a new mark goes in before
  // the old one, which is removed, so the marks keep their order; e.g. <f/> becomes <mf/>.
  if (look.category == simhost::kCategoryDynamics || look.category == simhost::kCategoryOtherDynamics) {
    const bool named = look.category == simhost::kCategoryDynamics;
    const char* name = named ? words.c_str() : "other-dynamics";
    if (std::strcmp(text->element.name(), name) != 0 || (!named && words != text->element.child_value())) {
      pugi::xml_node mark = text->styled.insert_child_before(name, text->element);
      if (!named) mark.text().set(words.c_str());
      text->styled.remove_child(text->element);
      text->element = mark;
    }
    // The style lands on the whole <dynamics> container, so every mark in it shares it.
    MxHostTexts::ApplyStyle(style, text->styled);
    return;
  }
  MxHostTexts::Apply(style, words, text->element);
  // A negative enclosure leaves the attribute alone; an empty shape name removes it.
  if (look.category != simhost::kCategoryRehearsal || look.enclosure < 0) return;
  const std::string shape = simhost::EnclosureShapeName(look.enclosure);
  pugi::xml_attribute enclosure = text->element.attribute("enclosure");
  if (shape.empty()) {
    if (enclosure) text->element.remove_attribute(enclosure);
  } else if (!enclosure) {
    text->element.append_attribute("enclosure") = shape.c_str();
  } else if (shape != enclosure.value()) {
    enclosure.set_value(shape.c_str());
  }
}

std::int32_t HostPosition(const MxFraction& quarters) {
  return std::int32_t(std::llround((long double)quarters.Numerator() * kHostUnitsPerQuarter / quarters.Denominator()));
}

// A missing <staff> is 1, and so is one that is no whole number in 1..32767; the part's staff
// count is not checked here.
std::int32_t StaffOf(pugi::xml_node direction) {
  std::int64_t staff = 1;
  if (direction.child("staff") && !ParseWholeNumber(direction.child_value("staff"), 1, 0x7FFF, &staff)) staff = 1;
  return std::int32_t(staff);
}

// Calls `visit` for every direction of the score (const or not), with its part
// and measure indexes.
template <class Score, class Visit>
void ForEachDirection(Score& score, Visit visit) {
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
      for (auto& item : score.parts[p].measures[m].items)
        if (item.kind == MxItem::Kind::kElement && std::strcmp(item.element.name(), "direction") == 0)
          visit(p, m, item);
}

}  // namespace

void MxHostDirections::Import(const MxScore& score, simhost::Document* document, MxHostBinding* binding) {
  simhost::Texts texts(document->Records());
  ForEachDirection(score, [&](std::size_t p, std::size_t m, const MxItem& item) {
    const std::vector<DirectionText> found = TextsOf(item.element);
    // Directions without texts get no binding entry, so Export leaves them as read.
    if (found.empty()) return;
    std::int16_t staff = binding->HostStaff(std::int32_t(p), StaffOf(item.element));
    // A staff the part has no host staff for falls back to the part's first staff.
    if (staff == 0) staff = binding->HostStaff(std::int32_t(p), 1);
    MxTextBinding::Direction bound;
    bound.measure = std::int16_t(m + 1);
    // Every text of a direction gets this same position, taken from item.position.
    bound.hostPosition = HostPosition(item.position);
    for (const DirectionText& text : found) {
      simhost::PlacedExpression expression;
      expression.definition = texts.TextExpressionDefinition(LookOf(text));
      expression.staff = staff;
      expression.position = bound.hostPosition;
      bound.incis.push_back(texts.AddExpression(bound.measure, expression));
    }
    // Keyed by the node's internal pointer, which stays the same only while the node lives in the
    // same document.
    binding->texts.directions[item.element.internal_object()] = bound;
  });
}

void MxHostDirections::Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score) {
  const simhost::Texts texts(document.Records());
  ForEachDirection(*score, [&](std::size_t, std::size_t, MxItem& item) {
    const auto bound = binding.texts.directions.find(item.element.internal_object());
    if (bound == binding.texts.directions.end()) return;
    // The indices in incis point into the list ExpressionsOf returns for the measure.
    const std::vector<simhost::PlacedExpression> placed = texts.ExpressionsOf(bound->second.measure);
    std::vector<DirectionText> found = TextsOf(item.element);
    for (std::size_t i = 0; i < found.size() && i < bound->second.incis.size(); ++i) {
      const std::int16_t inci = bound->second.incis[i];
      simhost::ExpressionLook look;
      // An index outside that list or an unreadable look leaves that text as read.
      if (inci < 0 || std::size_t(inci) >= placed.size() || !texts.LookOf(placed[std::size_t(inci)].definition, &look))
        continue;
      ApplyLook(look, &found[i]);
      // The score's own position is exact where the host's units round.
      if (i == 0 && placed[std::size_t(inci)].position != bound->second.hostPosition)
        item.position = MxFraction(placed[std::size_t(inci)].position, kHostUnitsPerQuarter);
    }
  });
}

}  // namespace musicxml
