// The host's texts: raw texts, text blocks, page texts, the staves' full
// names, text expression definitions with their enclosures, the expressions
// placed in measures, and the font table. This file is the host's meaning of
// those records' bytes:
//
// | record                     | bytes the host reads |
// |----------------------------|------------------------------------------------------------------|
// | raw text ('txbl', 'txxp')  | the text, style tags first (below), then a
// terminating 0        | | text block (26)            | 0 raw text number; 8
// the value 100; 14 flags 0x1A08; 24 kind     | | page text (24)             |
// 0 text block number                                              | | staff
// record               | 30 text block of the staff's full name (0: none) | |
// text expression def (36+)  | 0 text block; 10 flags (0x0800: enclosure); 26
// category (low 14) | | enclosure (12)             | 0 shape (EnclosureShape) |
// | expression (24)            | 0 definition; 2 position low word; 8 staff; 10
// flags; 14 staff   | |                            | list; 16 position high
// word (position = high x 65536 + low)    | | font name                  | the
// font's name, key (font number, 0)                           |
//
// Style tags. A raw text may begin with tags that say how it is set, each
// "{name:value}" with name font, size, style or weight, in that order and each
// at most once; the text follows. A "{" of the text itself is written "{{",
// a "}" inside a tag's value "}}".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simhost/hostmeaning.h"
#include "simhost/recordstore.h"

namespace simhost {

// How a text is set; an empty field is not given (the reader's default
// applies).
struct TextStyle {
  std::string font;
  std::string size;
  std::string style;   // "normal" or "italic"
  std::string weight;  // "normal" or "bold"

  bool operator==(const TextStyle& other) const {
    return font == other.font && size == other.size && style == other.style && weight == other.weight;
  }
};

// Answers the raw text bytes of a styled text.
std::string EncodeStyledText(const TextStyle& style, const std::string& text);
// Splits raw text bytes into style and text; false (style and text as far as
// read) when the tags are malformed.
bool DecodeStyledText(const std::string& raw, TextStyle* style, std::string* text);

// Expression categories: what an expression stands for.
enum ExpressionCategory : std::int16_t {
  kCategoryNone = 0,
  kCategoryDynamics = 1,        // a dynamic mark named by its text (p, mf, sfz...)
  kCategoryExpressiveText = 2,  // words: tempo and expression texts
  kCategoryRehearsal = 3,       // rehearsal marks
  kCategoryOtherDynamics = 4,   // a dynamic given as free text
};

// Enclosure shapes (offset 0 of the enclosure record).
enum EnclosureShape : std::int16_t {
  kEnclosureDefault = 0,  // the reader's default frame
  kEnclosureRectangle,
  kEnclosureSquare,
  kEnclosureOval,
  kEnclosureCircle,
  kEnclosureBracket,
  kEnclosureInvertedBracket,
  kEnclosureTriangle,
  kEnclosureDiamond,
  kEnclosurePentagon,
  kEnclosureHexagon,
  kEnclosureHeptagon,
  kEnclosureOctagon,
  kEnclosureNonagon,
  kEnclosureDecagon,
  kEnclosureNone,  // explicitly no frame
  kEnclosureShapeCount,
};

// Answers the MusicXML name of a shape ("" for the default or an unknown
// value).
const char* EnclosureShapeName(std::int16_t shape);
// Answers the shape of a MusicXML name; the default for "" or an unknown name.
std::int16_t EnclosureShapeOf(const std::string& name);

// The look of a text expression: its raw text, category and enclosure (-1:
// none).
struct ExpressionLook {
  std::string text;
  std::int16_t category = kCategoryNone;
  std::int16_t enclosure = -1;

  bool operator==(const ExpressionLook& other) const {
    return text == other.text && category == other.category && enclosure == other.enclosure;
  }
};

// An expression placed in a measure.
struct PlacedExpression {
  std::int16_t inci = 0;
  std::uint16_t definition = 0;
  std::int16_t staff = 0;
  std::int32_t position = 0;  // host units from the start of the measure
  std::uint16_t staffList = 0;
  bool shape = false;
};

// Record layouts and values the host uses for texts.
constexpr std::int32_t kTextBlockSize = 26;
constexpr std::int32_t kPageTextSize = 24;
constexpr std::int32_t kTextExpressionDefSize = 36;
constexpr std::int32_t kEnclosureSize = 12;
constexpr std::int32_t kExpressionSize = 24;
constexpr std::uint16_t kPageTextKind = 0x626C;        // raw text 'txbl'
constexpr std::uint16_t kExpressionTextKind = 0x7870;  // raw text 'txxp'
constexpr std::uint16_t kDefinitionHasEnclosure = 0x0800;
constexpr std::uint16_t kExpressionIsShape = 0x2000;
// Measure flag (offset 10 of the measure record): the measure holds
// expressions.
constexpr std::uint16_t kMeasureHasExpressions = 0x4000;

// The text records of one document's record store. Made over a const store
// it only reads: the operations that add records then answer 0 (or -1, false).
class Texts {
 public:
  explicit Texts(RecordStore& records) : _records(records), _writable(&records) {}
  explicit Texts(const RecordStore& records) : _records(records) {}

  // Stores a raw text under a new number; answers it.
  std::int16_t AddRawText(EXTAG tag, const std::string& bytes);
  // Answers a raw text's bytes (up to its first 0); "" when there is none.
  std::string RawText(EXTAG tag, std::int16_t number) const;
  // Stores a raw text of the kind and a new text block showing it; answers the
  // block's number.
  std::int16_t AddTextBlock(std::uint16_t kind, const std::string& bytes);
  // Answers the raw text of a text block; "" when either is missing.
  std::string TextOfBlock(std::int16_t block) const;
  // Stores a page text showing a new text block of the bytes; answers the page
  // text's number.
  std::uint16_t AddPageText(const std::string& bytes);
  // Answers the raw text of a page text; "" when there is none.
  std::string PageText(std::uint16_t number) const;
  // Gives a staff a full name in a new text block; false for a staff without a
  // record.
  bool SetStaffFullName(std::int16_t staff, const std::string& bytes);
  // Answers the raw text of a staff's full name; false when it has none.
  bool StaffFullName(std::int16_t staff, std::string* bytes) const;

  // Answers the text expression definition of that look, creating it (with
  // its text block, raw text and enclosure) when the document has none.
  std::uint16_t TextExpressionDefinition(const ExpressionLook& look);
  // Answers the look of a definition; false when it has no record.
  bool LookOf(std::uint16_t definition, ExpressionLook* look) const;
  // Places an expression in a measure with the next free inci and marks the
  // measure as holding expressions; answers the inci.
  std::int16_t AddExpression(std::int16_t measure, const PlacedExpression& expression);
  // Answers the expressions of a measure, incis 0 on up to the first missing
  // one.
  std::vector<PlacedExpression> ExpressionsOf(std::int16_t measure) const;

  // Answers the number of a font name, adding it to the font table when new.
  std::int16_t FontNumber(const std::string& name);
  // Answers the name of a font number; false when the table has none.
  bool FontName(std::int16_t number, std::string* name) const;
  // Answers rehearsal mark `value` (1: "A", 26: "Z", 27: "AA"); "" below 1.
  static std::string RehearsalLetters(std::int32_t value);

 private:
  const RecordStore& _records;
  RecordStore* _writable = nullptr;
};

}  // namespace simhost
