/*
 * Loads a MusicXML score from a path or from bytes into an MxScore. ReadFile reads the bytes.
 * ReadMemory clears the score and unpacks a zip when the bytes start like one. ReadDocument parses
 * the XML with pugixml, checks the root element and the nesting depth, then hands each <part> to
 * ReadPart. ReadPart reads the measures in order through one MxMeasureReader that shares the
 * part's state across measures, sizes the per-staff keys and clefs, and then lets MxPartLayout
 * arrange the collected clef changes. Any failing step returns its MxResult at once, which can
 * leave the score partly filled.
 */
#include "musicxml/mxreader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "musicxml/mxarchive.h"
#include "musicxml/mxmeasurereader.h"
#include "musicxml/mxpartlayout.h"

namespace musicxml {
namespace {

// MusicXML nests a few levels deep; far deeper documents are refused before
// anything walks them recursively.
constexpr std::int32_t kMaxDepth = 64;

std::vector<std::size_t> LineStarts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at < end; ++at) {
    // memchr scans only up to end, and the loop's ++at then steps past the newline it found, so
    // the next search starts on the following line.
    at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
    if (at == nullptr) break;
    starts.push_back(std::size_t(at - begin) + 1);
  }
  return starts;
}

// Counts the line starts at or before offset, which gives the 1-based line number. With starts {0,
// 2}, offset 2 gives 2 and offset 1 gives 1; a negative offset answers 0. The scan is linear in
// the number of lines.
std::int32_t LineAtOffset(const std::vector<std::size_t>& starts, std::ptrdiff_t offset) {
  if (offset < 0) return 0;
  std::int32_t line = 0;
  for (std::size_t start : starts) {
    if (start > std::size_t(offset)) break;
    ++line;
  }
  return line;
}

// Answers the depth of the deepest element, walking without recursion.
std::int32_t Depth(pugi::xml_node root) {
  std::int32_t deepest = 0;
  std::int32_t depth = 0;
  pugi::xml_node node = root;
  while (node) {
    // The root counts as depth 0, and text nodes are children too, so a root holding only text
    // answers 1.
    if (depth > deepest) deepest = depth;
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    // With no child to enter, the walk climbs until it finds a node with a next sibling, dropping
    // depth by one per level. Stopping at root keeps the walk inside the subtree.
    while (node && !node.next_sibling() && node != root) {
      node = node.parent();
      --depth;
    }
    // Getting back to root, or to a null parent, means every descendant has been visited.
    if (!node || node == root) break;
    node = node.next_sibling();
  }
  return deepest;
}

// Lowers only the text, not the suffix, so the suffix must be given in lower case: text ending
// ".MXL" matches ".mxl".
bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

MxResult MxReader::ReadFile(const std::string& path, MxScore* score) {
  // Binary mode passes the bytes through unchanged, which a zip archive needs.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return MxResult::Fail(MxStatus::kFileNotFound, std::string("cannot open the file (") + std::strerror(errno) + ")",
                          path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Only a hard read error on the input stream is refused here; an empty file goes on to the XML
  // check, which reports it with its own message.
  if (in.bad()) return MxResult::Fail(MxStatus::kReadError, "cannot read the file", path);
  const std::string content = bytes.str();
  // A .mxl name whose bytes do not start like a zip is refused here. Any other name is sniffed by
  // its content in ReadMemory, so a zip named .musicxml still opens.
  if (EndsWith(path, ".mxl") && !MxArchive::LooksLikeZip(content))
    return MxResult::Fail(MxStatus::kNotZip, "a .mxl file must be a zip archive, and this one is not", path);
  return ReadMemory(content, path, score);
}

// Resets the score first so that a reused MxScore keeps no parts from an earlier read, even when
// this read fails.
MxResult MxReader::ReadMemory(const std::string& bytes, const std::string& name, MxScore* score) {
  *score = MxScore();
  score->fileName = name;
  if (!MxArchive::LooksLikeZip(bytes)) return ReadDocument(bytes, score);
  std::string document;
  MxResult result = MxArchive::ExtractScore(bytes, name, &document);
  if (!result) return result;
  return ReadDocument(document, score);
}

MxResult MxReader::ReadDocument(const std::string& text, MxScore* score) {
  // Line starts are taken before parsing because they are needed to place a parse error. On
  // success they move into the score, where LineOf uses them.
  std::vector<std::size_t> starts = LineStarts(text);
  // parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only child,
  // so such an element keeps its text.
  const pugi::xml_parse_result parsed = score->Document().load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (parsed.status == pugi::status_no_document_element)
    return MxResult::Fail(MxStatus::kNotXml, "not well-formed XML: the file holds no XML element", score->fileName, 1);
  if (!parsed) {
    std::string description = std::string("not well-formed XML: ") + parsed.description();
    // An error at or past the last character, or a closing tag that does not match, is what a
    // cut-off file produces, so the message gets a hint.
    if (parsed.offset >= std::ptrdiff_t(text.size()) - 1 || parsed.status == pugi::status_end_element_mismatch)
      description += " (is the file truncated?)";
    return MxResult::Fail(MxStatus::kNotXml, description, score->fileName, LineAtOffset(starts, parsed.offset));
  }
  score->SetLineStarts(std::move(starts));
  pugi::xml_node root = score->Root();
  if (!root) return MxResult::Fail(MxStatus::kNotXml, "the document has no root element", score->fileName);
  // Only partwise scores are read; a timewise root gets its own explanation.
  if (std::strcmp(root.name(), "score-partwise") != 0) {
    std::string description = std::string("the root element is <") + root.name() + ">, not <score-partwise>";
    if (std::strcmp(root.name(), "score-timewise") == 0) description += " (timewise scores are not supported)";
    return MxResult::Fail(MxStatus::kWrongRoot, description, score->fileName, score->LineOf(root));
  }
  if (Depth(root) > kMaxDepth)
    return MxResult::Fail(MxStatus::kUnsupported, "elements nest deeper than any MusicXML document does",
                          score->fileName);
  // The part is added before it is read so that ReadPart can fill it in place. If the read fails,
  // the half-read part stays in score->parts.
  for (pugi::xml_node element : root.children("part")) {
    score->parts.emplace_back();
    MxResult result = ReadPart(score, element, &score->parts.back());
    if (!result) return result;
  }
  if (score->parts.empty())
    return MxResult::Fail(MxStatus::kBadValue, "the score has no <part>", score->fileName, score->LineOf(root));
  // Every part must have as many measures as the first one; the error points at the first part
  // that differs.
  for (const MxPart& part : score->parts)
    if (part.measures.size() != score->parts.front().measures.size())
      return MxResult::Fail(MxStatus::kUnsupported,
                            "part \"" + part.id + "\" has " + std::to_string(part.measures.size()) +
                                " measures and part \"" + score->parts.front().id + "\" has " +
                                std::to_string(score->parts.front().measures.size()) +
                                "; the host needs the same measures in every part",
                            score->fileName, score->LineOf(part.source));
  return MxResult();
}

MxResult MxReader::ReadPart(MxScore* score, pugi::xml_node element, MxPart* part) {
  part->id = element.attribute("id").value();
  part->source = element;
  // One state and one measure reader serve every measure of the part, so whatever one measure
  // leaves in state is seen by the next.
  MxPartState state;
  std::vector<std::vector<MxClefChange>> clefChanges;
  MxMeasureReader reader(*score, &state, &part->divisionsUsed);
  for (pugi::xml_node measureElement : element.children("measure")) {
    part->measures.emplace_back();
    // clefChanges gets one entry per measure and stays index-aligned with part->measures for
    // MxPartLayout::Arrange.
    clefChanges.emplace_back();
    MxResult result = reader.Read(measureElement, &part->measures.back(), &clefChanges.back());
    if (!result) return result;
  }
  if (part->measures.empty())
    return MxResult::Fail(MxStatus::kBadValue, "part \"" + part->id + "\" has no <measure>", score->fileName,
                          score->LineOf(element));
  // The staff count is the larger of the declared staves and the highest staff any note is
  // displayed on: with 1 staff declared and a note on staff 2, it becomes 2.
  part->staves = state.staves;
  for (const MxMeasure& measure : part->measures)
    for (const MxEvent& event : measure.events)
      for (const MxNote& note : event.notes)
        if (note.displayStaff > part->staves) part->staves = note.displayStaff;
  // Every measure gets one key slot and one clef slot per staff, with index 0 for staff 1.
  for (MxMeasure& measure : part->measures) {
    measure.keys.resize(std::size_t(part->staves));
    measure.clefs.resize(std::size_t(part->staves));
  }
  return MxPartLayout::Arrange(*score, part, clefChanges);
}

}  // namespace musicxml
