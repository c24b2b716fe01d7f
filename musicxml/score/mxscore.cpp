/*
 * Keeps the parsed document behind a pointer so the score can be moved, counts staves over all
 * parts, and maps document offsets to 1-based lines.
 */
#include "musicxml/score/mxscore.h"

#include <algorithm>

namespace musicxml {

MxScore::MxScore() : _document(new pugi::xml_document) {}
MxScore::MxScore(MxScore&&) noexcept = default;
MxScore& MxScore::operator=(MxScore&&) noexcept = default;
MxScore::~MxScore() = default;

std::int32_t MxScore::StaffCount() const {
  std::int32_t count = 0;
  for (const MxPart& part : parts) count += part.staves;
  return count;
}

std::int32_t MxScore::LineOf(pugi::xml_node node) const { return LineAtOffset(node.offset_debug()); }

std::int32_t MxScore::LineAtOffset(std::ptrdiff_t offset) const {
  if (offset < 0 || _lineStarts.empty() || std::uint64_t(offset) > 0xFFFFFFFFu) return 0;
  const auto after = std::upper_bound(_lineStarts.begin(), _lineStarts.end(), std::uint32_t(offset));
  return std::int32_t(after - _lineStarts.begin());
}

}  // namespace musicxml
