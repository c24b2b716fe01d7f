/*
 * Reads element text without the C library's locale-dependent helpers. ParseWholeNumber accepts an
 * optionally signed integer with surrounding blanks and zero-only decimals, and Trimmed strips
 * spaces, tabs and line breaks from both ends.
 */
#include "musicxml/reading/mxtext.h"

namespace musicxml {
namespace {

// The blanks and digits of the "C" locale, which the tool runs in, tested in
// place rather than through the locale's tables.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseWholeNumber(const char* text, std::int64_t minimum, std::int64_t maximum, std::int64_t* value) {
  if (text == nullptr) return false;
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // A lone sign or empty text fails here.
  if (!IsDigit(*text)) return false;
  std::int64_t number = 0;
  for (; IsDigit(*text); ++text) {
    // Refuses before the next digit could pass INT64_MAX. The bound is conservative, so a few
    // values just below INT64_MAX are refused too.
    if (number > (INT64_MAX - 9) / 10) return false;
    number = number * 10 + (*text - '0');
  }
  // Only zeros may follow the point. "12.00" reads as 12, while "12.5" stops at the 5 and fails at
  // the end check.
  if (*text == '.') {
    for (++text; *text == '0'; ++text) {
    }
  }
  while (IsBlank(*text)) ++text;
  if (*text != 0) return false;
  // Negating cannot overflow, since the number is never negative here; "-0" gives 0.
  if (negative) number = -number;
  if (number < minimum || number > maximum) return false;
  *value = number;
  return true;
}

std::string TrimmedText(pugi::xml_node node) { return Trimmed(node.text().get()); }

std::string Trimmed(const std::string& text) {
  // Strips only space, tab, CR and LF, a narrower set than IsBlank accepts.
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

}  // namespace musicxml
