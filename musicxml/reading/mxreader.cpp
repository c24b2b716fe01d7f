#include "musicxml/reading/mxreader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "musicxml/reading/mxarchive.h"
#include "musicxml/reading/mxmeasurereader.h"
#include "musicxml/reading/mxpartlayout.h"

namespace musicxml {
namespace {

// MusicXML nests a few levels deep; far deeper documents are refused before
// anything walks them recursively.
constexpr std::int32_t kMaxDepth = 64;

// Lines are found by 32-bit offsets: larger texts are refused.
constexpr std::uint64_t kMaxTextSize = 0xFFFFFFFFu;

// An element's text is kept in the element itself rather than in a child
// node of its own: a note's six or so text children would otherwise cost a
// node each, a third of the document's memory. Whitespace that is an element's
// only content is kept.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// A zip archive is told by its first bytes.
constexpr std::size_t kArchiveSignatureSize = 4;

// Answers where each line of the text begins, as offsets from its start.
std::vector<std::uint32_t> LineStarts(const char* text, std::size_t size) {
  std::vector<std::uint32_t> starts{0};
  const char* const end = text + size;
  for (const char* at = text; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
    if (at == nullptr) break;
    starts.push_back(std::uint32_t(at - text) + 1);
  }
  return starts;
}

// A buffer from pugixml's allocator, which a document can take over: freed here unless released.
class ParserBuffer {
 public:
  explicit ParserBuffer(std::size_t size)
      // One byte more than asked, so that an empty text has a buffer too.
      : _bytes(static_cast<char*>(pugi::get_memory_allocation_function()(size + 1))), _size(size) {}
  ParserBuffer(const ParserBuffer&) = delete;
  ParserBuffer& operator=(const ParserBuffer&) = delete;
  ~ParserBuffer() {
    if (_bytes != nullptr) pugi::get_memory_deallocation_function()(_bytes);
  }

  char* Bytes() const { return _bytes; }
  std::size_t Size() const { return _size; }
  char* Release() { return std::exchange(_bytes, nullptr); }

 private:
  char* _bytes;
  std::size_t _size;
};

// Answers the size of an open file, or -1 when it cannot tell (a pipe, say).
std::int64_t FileSize(std::ifstream& in) {
  const std::ifstream::pos_type end = in.seekg(0, std::ios::end).tellg();
  in.seekg(0, std::ios::beg);
  if (!in || end < 0) {
    in.clear();
    return -1;
  }
  return std::int64_t(end);
}

// Reads a whole stream whose size is not known beforehand.
std::string ReadStream(std::ifstream& in) {
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Tells whether any node lies deeper than a limit below the root (its children
// are at depth 1), through pugixml's own walk, which runs without recursion.
class DepthWalker : public pugi::xml_tree_walker {
 public:
  explicit DepthWalker(std::int32_t limit) : _limit(limit) {}

  bool for_each(pugi::xml_node& node) override {
    // The walker counts the root's children as depth 0. An element's own text
    // is kept in the element but lies a level below it, as a text node would:
    // it only counts for an element at the limit.
    const std::int32_t at = std::int32_t(depth()) + 1;
    tooDeep = at > _limit || (at == _limit && node.type() == pugi::node_element && *node.value() != 0);
    return !tooDeep;
  }

  bool tooDeep = false;

 private:
  std::int32_t _limit;
};

bool NestsDeeperThan(pugi::xml_node root, std::int32_t limit) {
  DepthWalker walker(limit);
  root.traverse(walker);
  return walker.tooDeep;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

MxResult MxReader::ReadFile(const std::string& path, MxScore* score) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return MxResult::Fail(MxStatus::kFileNotFound, std::string("cannot open the file (") + std::strerror(errno) + ")",
                          path);
  const std::int64_t size = FileSize(in);
  if (size < 0 || std::uint64_t(size) > kMaxTextSize) {
    // No size to trust (a pipe; a folder answers a huge one): read as a stream, then as bytes held in memory.
    const std::string bytes = ReadStream(in);
    if (in.bad()) return MxResult::Fail(MxStatus::kReadError, "cannot read the file", path);
    return ReadFileBytes(bytes, path, score);
  }
  // The text is read once, into the buffer that the document parses in place and keeps.
  ParserBuffer buffer{std::size_t(size)};
  if (buffer.Bytes() == nullptr) return MxResult::Fail(MxStatus::kReadError, "no memory to read the file", path);
  in.read(buffer.Bytes(), std::streamsize(size));
  if (in.bad() || in.gcount() != std::streamsize(size))
    return MxResult::Fail(MxStatus::kReadError, "cannot read the file", path);
  const std::string start(buffer.Bytes(), std::min<std::size_t>(buffer.Size(), kArchiveSignatureSize));
  if (MxArchive::LooksLikeZip(start) || EndsWith(path, ".mxl"))
    return ReadFileBytes(std::string(buffer.Bytes(), buffer.Size()), path, score);
  *score = MxScore();
  score->fileName = path;
  return ReadDocument(buffer.Release(), std::size_t(size), score);
}

MxResult MxReader::ReadFileBytes(const std::string& bytes, const std::string& path, MxScore* score) {
  if (EndsWith(path, ".mxl") && !MxArchive::LooksLikeZip(bytes))
    return MxResult::Fail(MxStatus::kNotZip, "a .mxl file must be a zip archive, and this one is not", path);
  return ReadMemory(bytes, path, score);
}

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
  if (text.size() > kMaxTextSize)
    return MxResult::Fail(MxStatus::kUnsupported, "the document is too large", score->fileName);
  ParserBuffer buffer{text.size()};
  if (buffer.Bytes() == nullptr)
    return MxResult::Fail(MxStatus::kReadError, "no memory to read the document", score->fileName);
  std::memcpy(buffer.Bytes(), text.data(), text.size());
  return ReadDocument(buffer.Release(), text.size(), score);
}

MxResult MxReader::ReadDocument(char* text, std::size_t size, MxScore* score) {
  // Lines are counted before parsing, which rewrites the text in place.
  score->SetLineStarts(LineStarts(text, size));
  const pugi::xml_parse_result parsed =
      score->Document().load_buffer_inplace_own(text, size, kParseOptions);
  if (parsed.status == pugi::status_no_document_element)
    return MxResult::Fail(MxStatus::kNotXml, "not well-formed XML: the file holds no XML element", score->fileName, 1);
  if (!parsed) {
    std::string description = std::string("not well-formed XML: ") + parsed.description();
    if (parsed.offset >= std::ptrdiff_t(size) - 1 || parsed.status == pugi::status_end_element_mismatch)
      description += " (is the file truncated?)";
    return MxResult::Fail(MxStatus::kNotXml, description, score->fileName, score->LineAtOffset(parsed.offset));
  }
  pugi::xml_node root = score->Root();
  if (!root) return MxResult::Fail(MxStatus::kNotXml, "the document has no root element", score->fileName);
  if (std::strcmp(root.name(), "score-partwise") != 0) {
    std::string description = std::string("the root element is <") + root.name() + ">, not <score-partwise>";
    if (std::strcmp(root.name(), "score-timewise") == 0) description += " (timewise scores are not supported)";
    return MxResult::Fail(MxStatus::kWrongRoot, description, score->fileName, score->LineOf(root));
  }
  if (NestsDeeperThan(root, kMaxDepth))
    return MxResult::Fail(MxStatus::kUnsupported, "elements nest deeper than any MusicXML document does",
                          score->fileName);
  for (pugi::xml_node element : root.children("part")) {
    score->parts.emplace_back();
    MxResult result = ReadPart(score, element, &score->parts.back());
    if (!result) return result;
  }
  if (score->parts.empty())
    return MxResult::Fail(MxStatus::kBadValue, "the score has no <part>", score->fileName, score->LineOf(root));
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
  MxPartState state;
  std::vector<std::vector<MxClefChange>> clefChanges;
  MxMeasureReader reader(*score, &state, &part->divisionsUsed);
  for (pugi::xml_node measureElement : element.children("measure")) {
    part->measures.emplace_back();
    clefChanges.emplace_back();
    MxResult result = reader.Read(measureElement, &part->measures.back(), &clefChanges.back());
    if (!result) return result;
  }
  if (part->measures.empty())
    return MxResult::Fail(MxStatus::kBadValue, "part \"" + part->id + "\" has no <measure>", score->fileName,
                          score->LineOf(element));
  part->staves = state.staves;
  for (const MxMeasure& measure : part->measures)
    for (const MxEvent& event : measure.events)
      for (const MxNote& note : event.notes)
        if (note.displayStaff > part->staves) part->staves = note.displayStaff;
  for (MxMeasure& measure : part->measures) {
    measure.keys.resize(std::size_t(part->staves));
    measure.clefs.resize(std::size_t(part->staves));
  }
  return MxPartLayout::Arrange(*score, part, clefChanges);
}

}  // namespace musicxml
