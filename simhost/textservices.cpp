// The services over the document's fonts and texts: the font table by number
// and name, and the letters of automatic rehearsal marks.
#include <algorithm>
#include <cstring>
#include <string>

#include "simhost/hostmeaning.h"
#include "simhost/serviceentry.h"
#include "simhost/texts.h"

namespace simhost {
namespace {

// The longest font name the host hands out, without its terminating 0.
constexpr std::size_t kFontNameRoom = 255;

Texts DocumentTexts() { return Texts(Host::Current()->document.Records()); }

std::int32_t TONARO_CALL FontNameToNum(const char* name, std::uint32_t version) {
  if (!EnterService("HK_FontNameToNum", version) || name == nullptr) return 0;
  return DocumentTexts().FontNumber(name);
}

std::int32_t TONARO_CALL FontNumToName(std::int16_t font, char* name, std::uint32_t version) {
  if (!EnterService("HK_FontNumToName", version) || name == nullptr) return 0;
  std::string found;
  if (!DocumentTexts().FontName(font, &found)) return 0;
  const std::size_t length = std::min(found.size(), kFontNameRoom);
  std::memcpy(name, found.data(), length);
  name[length] = 0;
  return 1;
}

// Writes the text of rehearsal mark `value` of an existing text expression
// definition into the buffer (at most size - 1 bytes and a 0).
std::int32_t TONARO_CALL AutoRehearsalInsert(std::int16_t definition, std::int16_t value, std::int16_t, char* buffer,
                                             std::int16_t size, std::uint32_t version) {
  if (!EnterService("HK_AutoRehearsalInsert", version) || buffer == nullptr || size <= 0 || value < 1) return 0;
  const Document& document = Host::Current()->document;
  if (document.Records().Find(tags::kTextExpressionDef, ItemKey(std::uint16_t(definition))) == nullptr) return 0;
  const std::string letters = Texts::RehearsalLetters(value);
  const std::size_t length = std::min(letters.size(), std::size_t(size - 1));
  std::memcpy(buffer, letters.data(), length);
  buffer[length] = 0;
  return 1;
}

}  // namespace

void AppendTextServices(std::vector<ServiceEntry>& services) {
  services.insert(services.end(), {
                                      MakeService("HK_FontNameToNum", &FontNameToNum),
                                      MakeService("HK_FontNumToName", &FontNumToName),
                                      MakeService("HK_AutoRehearsalInsert", &AutoRehearsalInsert),
                                  });
}

}  // namespace simhost
