// Appends XML to a buffer exactly as pugixml prints it with two spaces of
// indentation: the writer streams elements it makes itself beside elements it
// prints from the document read, and the text is what printing one whole
// document would give.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace musicxml {

// An attribute written after those of the element the attributes come from.
struct MxExtraAttribute {
  const char* name = nullptr;  // none when null
  const char* value = "";
};

// The printed tags of an element without attributes at one depth, made once
// for the elements a writer prints over and over.
class MxXmlTag {
 public:
  MxXmlTag(const char* name, std::int32_t depth);

  const std::string& Start() const { return _start; }  // indentation and "<name>"
  const std::string& End() const { return _end; }      // "</name>" and the line's end
  const std::string& Close() const { return _close; }  // indentation, "</name>" and the line's end

 private:
  std::string _start;
  std::string _end;
  std::string _close;
};

class MxXmlText {
 public:
  using Extra = MxExtraAttribute;

  // "<name ...>" on a line of its own, the attributes copied from `attributesOf`, then `extra`.
  void Open(const char* name, std::int32_t depth, pugi::xml_node attributesOf = pugi::xml_node(),
            Extra extra = Extra());
  // "<name ... />", an element without children.
  void Empty(const char* name, std::int32_t depth, pugi::xml_node attributesOf = pugi::xml_node(),
             Extra extra = Extra());
  // "<name a="..." b="..." />", an element without children with the attributes given, in their order.
  void Empty(const char* name, std::int32_t depth, const Extra* attributes, std::size_t count);
  // "<name ...>text</name>".
  void Text(const char* name, std::int32_t depth, const char* text, pugi::xml_node attributesOf = pugi::xml_node());
  void Number(const char* name, std::int32_t depth, std::int64_t number);
  // "</name>".
  void Close(const char* name, std::int32_t depth);
  // The same for an element without attributes whose tags were made once.
  void Open(const MxXmlTag& tag);
  void Text(const MxXmlTag& tag, const char* text);
  void Number(const MxXmlTag& tag, std::int64_t number);
  void Close(const MxXmlTag& tag);
  // Prints a node of a document, with everything under it.
  void Copy(pugi::xml_node node, std::int32_t depth);

  const char* Data() const { return _data.get(); }
  std::size_t Size() const { return _size; }
  void Clear() { _size = 0; }
  // Cuts the text back to its first `size` characters.
  void Truncate(std::size_t size) {
    if (size < _size) _size = size;
  }

  void Put(const char* text, std::size_t length) {
    if (length > _capacity - _size) Grow(length);
    std::memcpy(_data.get() + _size, text, length);
    _size += length;
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const std::string& text) { Put(text.data(), text.size()); }

 private:
  void Grow(std::size_t length);
  void Indent(std::int32_t depth);
  void StartTag(const char* name, std::int32_t depth, pugi::xml_node attributesOf, Extra extra);
  void EndTag(const char* name);
  void Attribute(const char* name, const char* value);
  void PutEscaped(const char* value, bool attribute);

  std::unique_ptr<char[]> _data;
  std::size_t _size = 0;
  std::size_t _capacity = 0;
};

}  // namespace musicxml
