/*
 * Keeps the document's texts as chains of keyed records and reads them back. A page text holds a
 * text block number, and a text block holds the number and kind of a raw text, which is
 * zero-terminated bytes. Staff full names and text expression definitions point to blocks in the
 * same way, and an expression definition may have an enclosure record under its own number.
 * Creation goes through _writable, which may be null so that every add fails with 0 or -1, while
 * reads go through _records. Styled text is packed as {name:value} tags in front of the text, each
 * side with its special brace doubled.
 */
#include "simhost/texts.h"

#include <cstring>

#include "simhost/hostmeaning.h"

namespace simhost {
namespace {

// The value and flags that every new text block starts with.
constexpr std::uint16_t kNewBlockFlags = 0x1A08;
constexpr std::uint16_t kNewBlockValue = 100;
constexpr int kBlockRawTextOffset = 0;
constexpr int kBlockValueOffset = 8;
constexpr int kBlockFlagsOffset = 14;
constexpr int kBlockKindOffset = 24;
constexpr int kDefinitionBlockOffset = 0;
constexpr int kDefinitionFlagsOffset = 10;
constexpr int kDefinitionCategoryOffset = 26;
constexpr std::uint16_t kCategoryBits = 0x3FFF;
constexpr int kExpressionDefinitionOffset = 0;
constexpr int kExpressionLowOffset = 2;
constexpr int kExpressionStaffOffset = 8;
constexpr int kExpressionFlagsOffset = 10;
constexpr int kExpressionStaffListOffset = 14;
constexpr int kExpressionHighOffset = 16;
constexpr int kMeasureFlagsOffset = 10;
// Used as the number of the key handed to Create; the number of the new record is then read back
// from that key.
constexpr std::uint16_t kAssign = 0xFFFF;

// The style tags, in the order they are written.
struct StyleTag {
  // The style tags are listed in writing order, and DecodeStyledText accepts them only in this
  // order, each at most once.
  const char* name;
  std::string TextStyle::*field;
};
const StyleTag kStyleTags[] = {{"font", &TextStyle::font},
                               {"size", &TextStyle::size},
                               {"style", &TextStyle::style},
                               {"weight", &TextStyle::weight}};

// The table is indexed by shape number, and index 0 has no name.
const char* const kEnclosureNames[kEnclosureShapeCount] = {
    "",        "rectangle", "square",  "oval",     "circle",  "bracket", "inverted-bracket", "triangle",
    "diamond", "pentagon",  "hexagon", "heptagon", "octagon", "nonagon", "decagon",          "none"};

// Reads a 16-bit word in native byte order, or 0 when the record is too short to hold it;
// SetWordAt skips such a write in the same way. A 10-byte record read at offset 14 gives 0.
std::uint16_t WordAt(const RecordBytes& bytes, int offset) {
  std::uint16_t value = 0;
  if (std::size_t(offset + 2) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void SetWordAt(RecordBytes& bytes, int offset, std::uint16_t value) {
  if (std::size_t(offset + 2) <= bytes.size()) std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Doubles every `special` character of `text`.
std::string Escaped(const std::string& text, char special) {
  // With `special` being '}', "a}b" becomes "a}}b".
  std::string out;
  for (char c : text) {
    out += c;
    if (c == special) out += c;
  }
  return out;
}

std::string BytesUpToZero(const RecordBytes& bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  const void* zero = std::memchr(begin, 0, bytes.size());
  // The text ends at the first zero byte, or at the end of the record when it holds no zero byte.
  return std::string(begin, zero != nullptr ? static_cast<const char*>(zero) : begin + bytes.size());
}

RecordBytes TextBytes(const std::string& text) {
  RecordBytes bytes(text.begin(), text.end());
  // The terminating zero lets BytesUpToZero read back exactly `text`.
  bytes.push_back(0);
  return bytes;
}

}  // namespace

std::string EncodeStyledText(const TextStyle& style, const std::string& text) {
  // Each non-empty style field becomes {name:value} with its '}' characters doubled, and the text
  // follows with its '{' characters doubled. A font "Times" with the text "{x}" gives
  // "{font:Times}{{x}".
  std::string raw;
  for (const StyleTag& tag : kStyleTags)
    if (!(style.*tag.field).empty()) raw += std::string("{") + tag.name + ":" + Escaped(style.*tag.field, '}') + "}";
  return raw + Escaped(text, '{');
}

// Both outputs are reset first, so on a false answer they may hold only part of the parse. A
// missing colon, an unterminated value, or a name that is unknown or out of table order all fail:
// "{size:12}{weight:bold}hi" parses, while "{weight:bold}{size:12}" fails because the search has
// already gone past "size".
bool DecodeStyledText(const std::string& raw, TextStyle* style, std::string* text) {
  *style = TextStyle();
  text->clear();
  std::size_t at = 0;
  std::size_t nextTag = 0;
  // A "{{" at the start is an escaped brace of the text, so it ends the tags.
  while (at + 1 < raw.size() && raw[at] == '{' && raw[at + 1] != '{') {
    const std::size_t colon = raw.find(':', at);
    if (colon == std::string::npos) return false;
    const std::string name = raw.substr(at + 1, colon - at - 1);
    while (nextTag < std::size(kStyleTags) && name != kStyleTags[nextTag].name) ++nextTag;
    if (nextTag == std::size(kStyleTags)) return false;
    std::string value;
    std::size_t i = colon + 1;
    // Inside a value, "}}" stands for one '}' and a single '}' closes the tag.
    for (;; ++i) {
      if (i >= raw.size()) return false;
      if (raw[i] != '}') {
        value += raw[i];
      } else if (i + 1 < raw.size() && raw[i + 1] == '}') {
        value += '}';
        ++i;
      } else {
        break;
      }
    }
    style->*kStyleTags[nextTag++].field = value;
    at = i + 1;
  }
  // In the text, "{{" becomes one '{', and every other character, a lone '{' included, is kept.
  for (std::size_t i = at; i < raw.size(); ++i) {
    *text += raw[i];
    if (raw[i] == '{' && i + 1 < raw.size() && raw[i + 1] == '{') ++i;
  }
  return true;
}

const char* EnclosureShapeName(std::int16_t shape) {
  // Out-of-range shapes and the default shape have no name and give "".
  return shape > kEnclosureDefault && shape < kEnclosureShapeCount ? kEnclosureNames[shape] : "";
}

std::int16_t EnclosureShapeOf(const std::string& name) {
  // The search starts at 1, so "" and unknown names give kEnclosureDefault.
  for (std::int16_t shape = 1; shape < kEnclosureShapeCount; ++shape)
    if (name == kEnclosureNames[shape]) return shape;
  return kEnclosureDefault;
}

// Answers the first key number of the new raw text, or 0 when no writable store is set or Create
// fails.
std::int16_t Texts::AddRawText(EXTAG tag, const std::string& bytes) {
  RecordKey key = ItemKey(kAssign, 0);
  if (_writable == nullptr || !_writable->Create(tag, &key, TextBytes(bytes))) return 0;
  return std::int16_t(KeyNumbers(tag, key)[0]);
}

std::string Texts::RawText(EXTAG tag, std::int16_t number) const {
  const RecordBytes* bytes = _records.Find(tag, ItemKey(std::uint16_t(number)));
  return bytes != nullptr ? BytesUpToZero(*bytes) : std::string();
}

std::int16_t Texts::AddTextBlock(std::uint16_t kind, const std::string& bytes) {
  // The tag of the raw text carries the block kind in its low bits, and TextOfBlock rebuilds that
  // tag from the kind stored in the block.
  const std::int16_t raw = AddRawText(0x74780000u | kind, bytes);
  RecordBytes block(kTextBlockSize, 0);
  SetWordAt(block, kBlockRawTextOffset, std::uint16_t(raw));
  SetWordAt(block, kBlockValueOffset, kNewBlockValue);
  SetWordAt(block, kBlockFlagsOffset, kNewBlockFlags);
  SetWordAt(block, kBlockKindOffset, kind);
  RecordKey key = ItemKey(kAssign, 0);
  if (_writable == nullptr || !_writable->Create(tags::kTextBlock, &key, block)) return 0;
  return std::int16_t(KeyNumbers(tags::kTextBlock, key)[0]);
}

std::string Texts::TextOfBlock(std::int16_t number) const {
  const RecordBytes* block = _records.Find(tags::kTextBlock, ItemKey(std::uint16_t(number)));
  if (block == nullptr) return std::string();
  // Reads the chain back: the block's kind and raw number lead to the raw text.
  return RawText(0x74780000u | WordAt(*block, kBlockKindOffset), std::int16_t(WordAt(*block, kBlockRawTextOffset)));
}

std::uint16_t Texts::AddPageText(const std::string& bytes) {
  RecordBytes page(kPageTextSize, 0);
  // A page text is a zeroed record holding its block number at offset 0.
  SetWordAt(page, 0, std::uint16_t(AddTextBlock(kPageTextKind, bytes)));
  RecordKey key = ItemKey(kAssign, 0);
  if (_writable == nullptr || !_writable->Create(tags::kPageText, &key, page)) return 0;
  return std::uint16_t(KeyNumbers(tags::kPageText, key)[0]);
}

std::string Texts::PageText(std::uint16_t number) const {
  const RecordBytes* page = _records.Find(tags::kPageText, ItemKey(number));
  return page != nullptr ? TextOfBlock(std::int16_t(WordAt(*page, 0))) : std::string();
}

bool Texts::SetStaffFullName(std::int16_t staff, const std::string& bytes) {
  // The staff must already have a record; the new block is made first, and then the staff's
  // full-name word is pointed at it.
  if (_writable == nullptr || _records.Find(tags::kStaff, ItemKey(std::uint16_t(staff))) == nullptr) return false;
  const std::int16_t block = AddTextBlock(kPageTextKind, bytes);
  SetWordAt(*_writable->FindMutable(tags::kStaff, ItemKey(std::uint16_t(staff))), kStaffFullNameOffset,
            std::uint16_t(block));
  return true;
}

bool Texts::StaffFullName(std::int16_t staff, std::string* bytes) const {
  const RecordBytes* record = _records.Find(tags::kStaff, ItemKey(std::uint16_t(staff)));
  const std::int16_t block = record != nullptr ? std::int16_t(WordAt(*record, kStaffFullNameOffset)) : 0;
  // A full-name word of 0, or one naming no stored block, answers false and leaves *bytes
  // unchanged.
  if (block == 0 || _records.Find(tags::kTextBlock, ItemKey(std::uint16_t(block))) == nullptr) return false;
  *bytes = TextOfBlock(block);
  return true;
}

bool Texts::LookOf(std::uint16_t definition, ExpressionLook* look) const {
  const RecordBytes* record = _records.Find(tags::kTextExpressionDef, ItemKey(definition));
  if (record == nullptr) return false;
  look->text = TextOfBlock(std::int16_t(WordAt(*record, kDefinitionBlockOffset)));
  // The category comes from the low 14 bits of its word.
  look->category = std::int16_t(WordAt(*record, kDefinitionCategoryOffset) & kCategoryBits);
  // The enclosure stays -1 unless the definition's flag is set and an enclosure record is stored
  // under the same number.
  look->enclosure = -1;
  if ((WordAt(*record, kDefinitionFlagsOffset) & kDefinitionHasEnclosure) != 0) {
    const RecordBytes* enclosure = _records.Find(tags::kEnclosure, ItemKey(definition));
    if (enclosure != nullptr) look->enclosure = std::int16_t(WordAt(*enclosure, 0));
  }
  return true;
}

std::uint16_t Texts::TextExpressionDefinition(const ExpressionLook& look) {
  // An equal look already stored is reused: the definitions are scanned, and the first one whose
  // look compares equal is answered, so repeated calls make no duplicates. Only when none matches
  // is a new definition made.
  for (const auto& stored : _records.All(tags::kTextExpressionDef)) {
    const std::uint16_t number = std::uint16_t(KeyNumbers(tags::kTextExpressionDef, stored.first)[0]);
    ExpressionLook existing;
    if (LookOf(number, &existing) && existing == look) return number;
  }
  if (_writable == nullptr) return 0;
  RecordBytes definition(kTextExpressionDefSize, 0);
  SetWordAt(definition, kDefinitionBlockOffset, std::uint16_t(AddTextBlock(kExpressionTextKind, look.text)));
  SetWordAt(definition, kDefinitionCategoryOffset, std::uint16_t(look.category) & kCategoryBits);
  // The flags word is set only when there is an enclosure, which LookOf then looks for under the
  // definition's number.
  if (look.enclosure >= 0) SetWordAt(definition, kDefinitionFlagsOffset, kDefinitionHasEnclosure);
  RecordKey key = ItemKey(kAssign, 0);
  if (!_writable->Create(tags::kTextExpressionDef, &key, definition)) return 0;
  const std::uint16_t number = std::uint16_t(KeyNumbers(tags::kTextExpressionDef, key)[0]);
  if (look.enclosure >= 0) {
    RecordBytes enclosure(kEnclosureSize, 0);
    SetWordAt(enclosure, 0, std::uint16_t(look.enclosure));
    _writable->Save(tags::kEnclosure, ItemKey(number), enclosure);
  }
  return number;
}

std::int16_t Texts::AddExpression(std::int16_t measure, const PlacedExpression& expression) {
  RecordBytes record(kExpressionSize, 0);
  // The position is split into a signed low word and a high word that makes up for the low word's
  // sign. For 40000 the low word is -25536 and the high word (40000 + 25536) / 65536 = 1, and
  // ExpressionsOf rebuilds 1 * 65536 - 25536 = 40000. For -1 the low word is -1 and the high word
  // 0.
  const std::int16_t low = std::int16_t(std::uint16_t(std::uint32_t(expression.position) & 0xFFFF));
  SetWordAt(record, kExpressionDefinitionOffset, expression.definition);
  SetWordAt(record, kExpressionLowOffset, std::uint16_t(low));
  SetWordAt(record, kExpressionHighOffset, std::uint16_t(std::int16_t((expression.position - low) / 65536)));
  SetWordAt(record, kExpressionStaffOffset, std::uint16_t(expression.staff));
  SetWordAt(record, kExpressionFlagsOffset, expression.shape ? kExpressionIsShape : 0);
  SetWordAt(record, kExpressionStaffListOffset, expression.staffList);
  // The answer is the second key number after Create, which ExpressionsOf reads as the inci, or -1
  // on failure. The measure record, when there is one, is also marked as having expressions.
  RecordKey key = ItemKey(std::uint16_t(measure), -1);
  if (_writable == nullptr || !_writable->Create(tags::kExpression, &key, record)) return -1;
  RecordBytes* measureRecord = _writable->FindMutable(tags::kMeasure, ItemKey(std::uint16_t(measure)));
  if (measureRecord != nullptr)
    SetWordAt(*measureRecord, kMeasureFlagsOffset,
              std::uint16_t(WordAt(*measureRecord, kMeasureFlagsOffset) | kMeasureHasExpressions));
  return std::int16_t(KeyNumbers(tags::kExpression, key)[1]);
}

std::vector<PlacedExpression> Texts::ExpressionsOf(std::int16_t measure) const {
  std::vector<PlacedExpression> expressions;
  // The incis are read from 0 upward, and the loop stops at the first one without a record.
  for (std::int16_t inci = 0; inci >= 0; ++inci) {
    const RecordBytes* record = _records.Find(tags::kExpression, ItemKey(std::uint16_t(measure), inci));
    if (record == nullptr) break;
    PlacedExpression expression;
    expression.inci = inci;
    expression.definition = WordAt(*record, kExpressionDefinitionOffset);
    expression.position = std::int32_t(std::int16_t(WordAt(*record, kExpressionHighOffset))) * 65536 +
                          std::int16_t(WordAt(*record, kExpressionLowOffset));
    expression.staff = std::int16_t(WordAt(*record, kExpressionStaffOffset));
    expression.shape = (WordAt(*record, kExpressionFlagsOffset) & kExpressionIsShape) != 0;
    expression.staffList = WordAt(*record, kExpressionStaffListOffset);
    expressions.push_back(expression);
  }
  return expressions;
}

// An existing font of the same name is reused; otherwise a new one is made, and 0 is answered when
// that cannot be done.
std::int16_t Texts::FontNumber(const std::string& name) {
  for (const auto& stored : _records.All(tags::kFontName))
    if (BytesUpToZero(*stored.second) == name) return std::int16_t(KeyNumbers(tags::kFontName, stored.first)[0]);
  RecordKey key = ItemKey(kAssign, 0);
  if (_writable == nullptr || !_writable->Create(tags::kFontName, &key, TextBytes(name))) return 0;
  return std::int16_t(KeyNumbers(tags::kFontName, key)[0]);
}

bool Texts::FontName(std::int16_t number, std::string* name) const {
  const RecordBytes* record = _records.Find(tags::kFontName, ItemKey(std::uint16_t(number)));
  if (record == nullptr) return false;
  *name = BytesUpToZero(*record);
  return true;
}

std::string Texts::RehearsalLetters(std::int32_t value) {
  std::string letters;
  // Counts in base 26 with no zero digit: 1 gives "A", 26 "Z", and 27 "AA". For 28, (28 - 1) % 26
  // = 1 gives 'B', then n = 27 / 26 = 1 gives 'A', for "AB". Values of 0 or less give "".
  for (std::int32_t n = value; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return letters;
}

}  // namespace simhost
