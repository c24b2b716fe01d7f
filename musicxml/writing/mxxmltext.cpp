/*
 * Builds XML text in a growable character buffer so that elements the writer makes itself match
 * what pugixml prints with two-space indentation, character for character. StartTag, Attribute and
 * EndTag produce each element's pieces, PutEscaped escapes attribute values and text with a table
 * built once from Replacement, and MxXmlTag holds precomputed tags for elements that repeat. Copy
 * hands whole document nodes to pugixml through Appender, which writes into the same buffer, so
 * both kinds of output share one buffer in call order. Callers must pass depths that match the
 * nesting, because only the indentation shows it.
 */
#include "musicxml/writing/mxxmltext.h"

#include <algorithm>

namespace musicxml {
namespace {

// Must match kIndent and the indent string Copy passes to pugixml; otherwise elements built here
// and elements copied by Copy would be indented differently.
constexpr std::int32_t kIndentWidth = 2;  // spaces per level, as the writer asks pugixml for
constexpr const char* kIndent = "  ";

// Appends what pugixml hands to its writer.
class Appender : public pugi::xml_writer {
 public:
  // Holds a borrowed pointer; the MxXmlText must outlive the appender, which Copy guarantees by
  // keeping it on the stack.
  explicit Appender(MxXmlText* text) : _text(text) {}
  void write(const void* data, std::size_t size) override { _text->Put(static_cast<const char*>(data), size); }

 private:
  MxXmlText* _text;
};

// The text that stands for a character that cannot be written as it is, or null.
// A control character is "&#" and two decimal digits, as pugixml writes it.
const char* Replacement(unsigned char c, bool attribute, char* reference) {
  // Tab, newline and carriage return stay as they are in text but become references inside
  // attribute values, so "\t" in an attribute gives "&#09;" and in text stays a tab.
  if (c < 32 && (attribute || (c != '\t' && c != '\n' && c != '\r'))) {
    reference[0] = '&';
    reference[1] = '#';
    // Always two digits, with a leading zero below ten: 7 gives "&#07;" and 31 gives "&#31;".
    reference[2] = char('0' + c / 10);
    reference[3] = char('0' + c % 10);
    reference[4] = ';';
    reference[5] = 0;
    return reference;
  }
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    // In attribute values only '"' needs escaping among the quote and '>' characters, and in text
    // only '>'; '&' and '<' are escaped in both.
    case '>': return attribute ? nullptr : "&gt;";
    case '"': return attribute ? "&quot;" : nullptr;
    default: return nullptr;
  }
}

// Writes the decimal digits of a number at the end of `digits`; answers where they begin.
char* Digits(std::int64_t number, char* end) {
  char* at = end;
  // Negates in unsigned arithmetic, so the most negative int64 still gives its magnitude instead
  // of overflowing.
  std::uint64_t magnitude = number < 0 ? std::uint64_t(0) - std::uint64_t(number) : std::uint64_t(number);
  do {
    *--at = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *--at = '-';
  return at;
}

}  // namespace

void MxXmlText::Grow(std::size_t length) {
  // Grows to at least double the old capacity and at least 4096 bytes, or to exactly what is
  // needed if that is more. From empty, appending 10 bytes gives 4096; from 4096 with 4090 used,
  // appending 100 gives 8192.
  const std::size_t capacity = std::max(_size + length, std::max<std::size_t>(_capacity * 2, 4096));
  std::unique_ptr<char[]> data(new char[capacity]);
  if (_size != 0) std::memcpy(data.get(), _data.get(), _size);
  _data = std::move(data);
  _capacity = capacity;
}

namespace {

// Which characters need writing otherwise: [0] in text, [1] in attribute values.
struct SpecialCharacters {
  // Byte 0 stays false and the loop starts at 1, because a zero byte ends the string that
  // PutEscaped scans.
  bool special[2][256] = {};
  SpecialCharacters() {
    char reference[6];
    // The reference buffer only satisfies Replacement's signature; only whether Replacement
    // answers null is kept.
    for (int attribute = 0; attribute < 2; ++attribute)
      for (int c = 1; c < 256; ++c)
        special[attribute][c] = Replacement(static_cast<unsigned char>(c), attribute != 0, reference) != nullptr;
  }
};

}  // namespace

void MxXmlText::PutEscaped(const char* value, bool attribute) {
  // Built once, on first use, from Replacement itself, so the table and the replacements can never
  // disagree.
  static const SpecialCharacters kCharacters;
  const bool* special = kCharacters.special[attribute ? 1 : 0];
  char reference[6];
  const char* plain = value;  // the start of the characters not yet put
  const char* c = value;
  // Copies each run of unchanged characters in one Put and only stops at special characters: "a<b"
  // in text gives "a", "&lt;", then "b".
  for (;; ++c) {
    while (*c != 0 && !special[static_cast<unsigned char>(*c)]) ++c;
    if (*c == 0) break;
    Put(plain, std::size_t(c - plain));
    Put(Replacement(static_cast<unsigned char>(*c), attribute, reference));
    plain = c + 1;
  }
  Put(plain, std::size_t(c - plain));
}

void MxXmlText::Indent(std::int32_t depth) {
  static const char kSpaces[] = "                                                                ";
  // Goes through 64-space pieces so that any depth needs no allocation; depth 40 writes 64 spaces
  // and then 16.
  std::size_t width = std::size_t(depth * kIndentWidth);
  while (width > 0) {
    const std::size_t piece = std::min(width, sizeof(kSpaces) - 1);
    Put(kSpaces, piece);
    width -= piece;
  }
}

void MxXmlText::Attribute(const char* name, const char* value) {
  Put(" ", 1);
  Put(name);
  Put("=\"", 2);
  PutEscaped(value, true);
  Put("\"", 1);
}

void MxXmlText::StartTag(const char* name, std::int32_t depth, pugi::xml_node attributesOf, Extra extra) {
  Indent(depth);
  Put("<", 1);
  Put(name);
  for (pugi::xml_attribute attribute = attributesOf.first_attribute(); attribute;
       attribute = attribute.next_attribute())
    Attribute(attribute.name(), attribute.value());
  if (extra.name != nullptr) Attribute(extra.name, extra.value);
}

void MxXmlText::Open(const char* name, std::int32_t depth, pugi::xml_node attributesOf, Extra extra) {
  StartTag(name, depth, attributesOf, extra);
  Put(">\n", 2);
}

void MxXmlText::Empty(const char* name, std::int32_t depth, pugi::xml_node attributesOf, Extra extra) {
  StartTag(name, depth, attributesOf, extra);
  Put(" />\n", 4);
}

// Passes an empty node, so only the attributes given here are written, in array order.
void MxXmlText::Empty(const char* name, std::int32_t depth, const Extra* attributes, std::size_t count) {
  StartTag(name, depth, pugi::xml_node(), Extra());
  for (std::size_t i = 0; i < count; ++i) Attribute(attributes[i].name, attributes[i].value);
  Put(" />\n", 4);
}

void MxXmlText::Text(const char* name, std::int32_t depth, const char* text, pugi::xml_node attributesOf) {
  StartTag(name, depth, attributesOf, Extra());
  Put(">", 1);
  PutEscaped(text, false);
  EndTag(name);
}

void MxXmlText::EndTag(const char* name) {
  Put("</", 2);
  Put(name);
  Put(">\n", 2);
}

void MxXmlText::Number(const char* name, std::int32_t depth, std::int64_t number) {
  char digits[24];
  char* const end = digits + sizeof(digits);
  const char* const start = Digits(number, end);
  StartTag(name, depth, pugi::xml_node(), Extra());
  Put(">", 1);
  Put(start, std::size_t(end - start));  // digits need no escaping
  EndTag(name);
}

// Builds the strings once so that repeated elements cost three appends without formatting.
MxXmlTag::MxXmlTag(const char* name, std::int32_t depth) {
  const std::string indent(std::size_t(depth * kIndentWidth), ' ');
  _start = indent + "<" + name + ">";
  // Has no indentation, because it follows the text on the same line, as in Text and Number.
  _end = std::string("</") + name + ">\n";
  // Used after children on their own lines, so it needs the indentation that End leaves out.
  _close = indent + _end;
}

void MxXmlText::Open(const MxXmlTag& tag) {
  Put(tag.Start());
  Put("\n", 1);
}

void MxXmlText::Text(const MxXmlTag& tag, const char* text) {
  Put(tag.Start());
  PutEscaped(text, false);
  Put(tag.End());
}

void MxXmlText::Number(const MxXmlTag& tag, std::int64_t number) {
  char digits[24];
  char* const end = digits + sizeof(digits);
  const char* const start = Digits(number, end);
  Put(tag.Start());
  Put(start, std::size_t(end - start));
  Put(tag.End());
}

void MxXmlText::Close(const MxXmlTag& tag) { Put(tag.Close()); }

void MxXmlText::Close(const char* name, std::int32_t depth) {
  Indent(depth);
  EndTag(name);
}

void MxXmlText::Copy(pugi::xml_node node, std::int32_t depth) {
  Appender appender(this);
  // Passing depth as pugixml's starting depth indents the copied subtree as if it were printed
  // inside the whole document.
  node.print(appender, kIndent, pugi::format_default, pugi::encoding_utf8, unsigned(depth));
}

}  // namespace musicxml
