#include "musicxml/writing/mxwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "musicxml/reading/mxarchive.h"
#include "musicxml/writing/mxnotewriter.h"
#include "musicxml/writing/mxoutputfile.h"
#include "musicxml/reading/mxtext.h"
#include "musicxml/writing/mxxmltext.h"

namespace musicxml {
namespace {

constexpr std::int64_t kMaxDivisions = 0x7FFFFFFF;
constexpr std::int32_t kMeasureDepth = 2;  // score-partwise, part, measure

const char kDoctype[] =
    "score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\"";

bool EndsWithMxl(const std::string& path) {
  return path.size() >= 4 && (path.compare(path.size() - 4, 4, ".mxl") == 0 || path.compare(path.size() - 4, 4, ".MXL") == 0);
}

// Answers the divisions per quarter that write every time value of the part
// in whole numbers, and that every divisions value it read divides; 0 when too fine.
std::int64_t PartDivisions(const MxPart& part) {
  std::int64_t divisions = 1;
  auto need = [&divisions](std::int64_t denominator) {
    if (divisions != 0) divisions = LeastCommonMultiple(divisions, denominator, kMaxDivisions);
  };
  for (std::int32_t used : part.divisionsUsed) need(used);
  for (const MxMeasure& measure : part.measures) {
    need(measure.duration.Denominator());
    for (const MxItem& item : measure.items) need(item.position.Denominator());
    for (const MxEvent& event : measure.events) {
      need(event.position.Denominator());
      need(event.duration.Denominator());
    }
  }
  return divisions;
}

// Rewrites an offset or duration counted in the divisions it was read in into the output's.
void Rescale(pugi::xml_node value, std::int64_t from, std::int64_t to) {
  const std::int64_t factor = to / from;  // the output's divisions are a multiple of every input's
  std::int64_t number = 0;
  if (ParseWholeNumber(value.text().get(), -(INT64_MAX / factor), INT64_MAX / factor, &number))
    value.text().set((long long)(number * factor));
  else
    value.text().set(std::strtod(value.text().get(), nullptr) * double(factor));
}

// Answers whether the copy of an element must be changed: the divisions
// of an <attributes>, or offsets and durations counted in other divisions.
bool NeedsChange(const MxItem& item, std::int64_t divisions, bool firstAttributes) {
  if (std::strcmp(item.element.name(), "attributes") == 0)
    return item.element.child("divisions") || (firstAttributes && divisions != 1);
  if (item.divisions == divisions) return false;
  for (pugi::xml_node child : item.element.children())
    if (std::strcmp(child.name(), "offset") == 0 || std::strcmp(child.name(), "duration") == 0) return true;
  return false;
}

// Writes an element of the measure as it was read, in the output's divisions.
void CopyElement(const MxItem& item, std::int64_t divisions, bool firstAttributes, MxXmlText* out) {
  if (!NeedsChange(item, divisions, firstAttributes)) {
    out->Copy(item.element, kMeasureDepth + 1);
    return;
  }
  pugi::xml_document scratch;
  pugi::xml_node copy = scratch.append_copy(item.element);
  if (std::strcmp(copy.name(), "attributes") == 0) {
    pugi::xml_node given = copy.child("divisions");
    if (given) {
      given.text().set((long long)divisions);
    } else {
      pugi::xml_node after = copy.child("level") ? copy.child("level") : copy.child("footnote");
      pugi::xml_node added = after ? copy.insert_child_after("divisions", after) : copy.prepend_child("divisions");
      added.text().set((long long)divisions);
    }
  } else {
    for (pugi::xml_node child : copy.children())
      if (std::strcmp(child.name(), "offset") == 0 || std::strcmp(child.name(), "duration") == 0)
        Rescale(child, item.divisions, divisions);
  }
  out->Copy(copy, kMeasureDepth + 1);
}

void AppendMove(MxXmlText* out, const char* name, std::int64_t amount, std::int32_t voice, std::int32_t staff) {
  const std::int32_t depth = kMeasureDepth + 1;
  out->Open(name, depth);
  out->Number("duration", depth + 1, amount);
  if (voice > 0) out->Number("voice", depth + 1, voice);
  if (staff > 0) out->Number("staff", depth + 1, staff);
  out->Close(name, depth);
}

// Answers whether the part gives its divisions before its first note.
bool DivisionsComeBeforeNotes(const MxPart& part) {
  for (const MxMeasure& measure : part.measures)
    for (const MxItem& item : measure.items) {
      if (item.kind == MxItem::Kind::kEvent) return false;
      if (std::strcmp(item.element.name(), "attributes") == 0 && item.element.child("divisions")) return true;
    }
  return false;
}

// Appends what the document writes straight to a string, without a second copy of the text.
class TextAppender : public pugi::xml_writer {
 public:
  explicit TextAppender(std::string* text) : _text(text) {}
  void write(const void* data, std::size_t size) override { _text->append(static_cast<const char*>(data), size); }

 private:
  std::string* _text;
};

// Counts what it is given and keeps none of it: writing a score only to learn whether it can be written.
class DiscardingWriter : public pugi::xml_writer {
 public:
  void write(const void*, std::size_t) override {}
};

// Writes the declaration and the document type as pugixml saves them.
void WriteProlog(pugi::xml_writer* out) {
  pugi::xml_document prolog;
  pugi::xml_node declaration = prolog.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  prolog.append_child(pugi::node_doctype).set_value(kDoctype);
  prolog.save(*out, "  ", pugi::format_default, pugi::encoding_utf8);
}

void Flush(MxXmlText* text, pugi::xml_writer* out) {
  out->write(text->Data(), text->Size());
  text->Clear();
}

}  // namespace

MxResult MxWriter::WritePart(const MxScore& score, const MxPart& part, pugi::xml_writer* out) {
  const std::int64_t divisions = PartDivisions(part);
  if (divisions == 0)
    return MxResult::Fail(MxStatus::kWriteError,
                          "part \"" + part.id + "\" has time values too fine for whole divisions", score.fileName);
  // The divisions must be given before the first note: by the first attributes
  // when they come first, else by attributes of their own at the start.
  const bool givenBeforeNotes = DivisionsComeBeforeNotes(part);
  bool divisionsWritten = givenBeforeNotes;
  MxXmlText xml;  // one measure at a time
  for (std::size_t m = 0; m < part.measures.size(); ++m) {
    const MxMeasure& measure = part.measures[m];
    xml.Clear();
    const std::string number = std::to_string(m + 1);
    MxXmlText::Extra numbered;
    if (!measure.source.attribute("number")) numbered = MxXmlText::Extra{"number", number.c_str()};
    xml.Open("measure", kMeasureDepth, measure.source, numbered);
    const std::size_t afterStartTag = xml.Size();
    if (m == 0 && !givenBeforeNotes && divisions != 1) {
      const bool startsWithAttributes = !measure.items.empty() && measure.items.front().kind == MxItem::Kind::kElement &&
                                        std::strcmp(measure.items.front().element.name(), "attributes") == 0;
      if (!startsWithAttributes) {
        xml.Open("attributes", kMeasureDepth + 1);
        xml.Number("divisions", kMeasureDepth + 2, divisions);
        xml.Close("attributes", kMeasureDepth + 1);
        divisionsWritten = true;
      }
    }
    std::int64_t cursor = 0;
    std::int64_t reached = 0;
    for (const MxItem& item : measure.items) {
      const MxEvent* event = item.kind == MxItem::Kind::kEvent ? &measure.events[std::size_t(item.event)] : nullptr;
      std::int64_t position = 0;
      if (!(event ? event->position : item.position).ToUnits(divisions, &position) || position > kMaxDivisions)
        return MxResult::Fail(MxStatus::kWriteError, "a position cannot be written in whole divisions", score.fileName);
      MxNoteWriter::Context context;
      context.divisions = divisions;
      context.writeStaff = part.staves > 1;
      if (event != nullptr) context.voice = event->voice;
      if (position > cursor)
        AppendMove(&xml, "forward", position - cursor, event ? context.voice : 0,
                   event && context.writeStaff ? event->staff : 0);
      if (position < cursor) AppendMove(&xml, "backup", cursor - position, 0, 0);
      cursor = position;
      if (event == nullptr) {
        const bool first = !divisionsWritten && divisions != 1 && std::strcmp(item.element.name(), "attributes") == 0;
        CopyElement(item, divisions, first, &xml);
        divisionsWritten = divisionsWritten || first;
        continue;
      }
      if (!MxNoteWriter::WriteEvent(*event, context, &xml))
        return MxResult::Fail(MxStatus::kWriteError, "a duration cannot be written in whole divisions", score.fileName);
      std::int64_t duration = 0;
      if (!event->grace) event->duration.ToUnits(divisions, &duration);
      cursor += duration;
      if (cursor > reached) reached = cursor;
    }
    std::int64_t length = 0;
    if (!measure.duration.ToUnits(divisions, &length) || length > kMaxDivisions)
      return MxResult::Fail(MxStatus::kWriteError, "a measure is too long to write in whole divisions", score.fileName);
    if (reached < length && cursor < length) AppendMove(&xml, "forward", length - cursor, 0, 0);
    if (xml.Size() == afterStartTag) {
      xml.Clear();
      xml.Empty("measure", kMeasureDepth, measure.source, numbered);
    } else {
      xml.Close("measure", kMeasureDepth);
    }
    out->write(xml.Data(), xml.Size());
  }
  return MxResult();
}

// The document is written a piece at a time, a measure at most, each piece
// as pugixml prints it: the text is what saving one whole output document
// would give, without holding that document.
MxResult MxWriter::Write(const MxScore& score, pugi::xml_writer* out) {
  WriteProlog(out);
  pugi::xml_document tags;  // the root element's attributes as they are written
  pugi::xml_node root = tags.append_child("score-partwise");
  const pugi::xml_node source = score.Root();
  for (pugi::xml_attribute attribute : source.attributes())
    if (std::strcmp(attribute.name(), "version") != 0) root.append_attribute(attribute.name()) = attribute.value();
  root.append_attribute("version") = "4.0";
  MxXmlText text;
  text.Open("score-partwise", 0, root);
  for (pugi::xml_node child : source.children())
    if (child.type() == pugi::node_element && std::strcmp(child.name(), "part") != 0) text.Copy(child, 1);
  for (const MxPart& part : score.parts) {
    if (part.measures.empty()) {
      text.Empty("part", 1, part.source);
      continue;
    }
    text.Open("part", 1, part.source);
    Flush(&text, out);
    MxResult result = WritePart(score, part, out);
    if (!result) return result;
    text.Close("part", 1);
  }
  text.Close("score-partwise", 0);
  Flush(&text, out);
  return MxResult();
}

MxResult MxWriter::WriteText(const MxScore& score, std::string* text) {
  std::string written;
  TextAppender appender(&written);
  MxResult result = Write(score, &appender);
  if (result) *text = std::move(written);
  return result;
}

MxResult MxWriter::Check(const MxScore& score) {
  DiscardingWriter nowhere;
  return Write(score, &nowhere);
}

MxResult MxWriter::Serialise(const MxScore& score, const std::string& path, std::string* bytes) {
  std::string text;
  MxResult result = WriteText(score, &text);
  if (!result) return result;
  if (!EndsWithMxl(path)) {
    *bytes = std::move(text);
    return MxResult();
  }
  std::string member = path.substr(path.find_last_of('/') + 1);
  member = member.substr(0, member.size() - 4) + ".musicxml";
  result = MxArchive::Build(text, member, bytes);
  if (!result) result.file = path;
  return result;
}

MxResult MxWriter::WriteFile(const MxScore& score, const std::string& path) {
  if (EndsWithMxl(path)) {
    std::string bytes;
    MxResult result = Serialise(score, path, &bytes);
    if (!result) return result;
    return WriteBytes(bytes, path);
  }
  MxOutputFile file(path);
  MxResult result = file.Open();
  if (!result) return result;
  result = Write(score, &file);
  if (!result) return result;
  return file.Commit();
}

MxResult MxWriter::WriteBytes(const std::string& bytes, const std::string& path) {
  MxOutputFile file(path);
  MxResult result = file.Open();
  if (!result) return result;
  file.write(bytes.data(), bytes.size());
  return file.Commit();
}

}  // namespace musicxml
