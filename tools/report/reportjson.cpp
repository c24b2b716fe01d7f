/*
 * Writes the run's report as one JSON document by hand. ReportJson lays out the top level and the
 * summary, FileJson writes one object per file, and StaffJson writes one line per staff, with
 * helpers for the arrays of spans, passages and left-alone groups. Every name and text value goes
 * through JsonString, which escapes it and replaces bytes that are not well-formed UTF-8; numbers
 * and flags are written bare. JsonObject appends fields in the order they are called, so the order
 * of the calls is the order of the keys.
 */
#include "tools/report/reportjson.h"

#include "tools/report/implodereport.h"

#include <cstdio>

namespace tools {
namespace {

// One JSON object written field by field on a single line.
class JsonObject {
 public:
  // rawValue goes in as it is, so it must already be JSON: a number, an array or a quoted string.
  // The name is always quoted, and the first field opens the brace.
  JsonObject& Field(const char* name, const std::string& rawValue) {
    _text += (_text.empty() ? "{" : ", ") + JsonString(name) + ": " + rawValue;
    return *this;
  }
  JsonObject& Text(const char* name, const std::string& value) { return Field(name, JsonString(value)); }
  // An empty value stands for none and is written as null, not as "".
  JsonObject& TextOrNull(const char* name, const std::string& value) {
    return Field(name, value.empty() ? "null" : JsonString(value));
  }
  JsonObject& Number(const char* name, std::int32_t value) { return Field(name, std::to_string(value)); }
  JsonObject& Flag(const char* name, bool value) { return Field(name, value ? "true" : "false"); }
  // An object with no fields still closes as valid JSON: {}.
  std::string Close() const { return _text.empty() ? "{}" : _text + "}"; }

 private:
  std::string _text;
};

std::string SpansJson(const std::vector<MeasureSpan>& spans) {
  std::string text = "[";
  for (const MeasureSpan& span : spans) {
    // The opening bracket alone has length 1, so any longer text means an element is already
    // written and needs a separator: spans {1, 4} and {6, 6} give [[1, 4], [6, 6]].
    if (text.size() > 1) text += ", ";
    text += "[" + std::to_string(span.first) + ", " + std::to_string(span.last) + "]";
  }
  return text + "]";
}

std::string SpanJson(const MeasureSpan& span) {
  return "[" + std::to_string(span.first) + ", " + std::to_string(span.last) + "]";
}

std::string PassagesJson(const StaffReport& staff) {
  std::string text = "[";
  for (const PassageReport& passage : staff.passages) {
    JsonObject object;
    object.Field("measures", SpanJson(passage.measures))
        .Text("outcome", OutcomeCode(passage.outcome))
        .Number("layers", passage.layers);
    text += (text.size() > 1 ? ", " : "") + object.Close();
  }
  return text + "]";
}

std::string LeftAloneJson(const StaffReport& staff) {
  std::string text = "[";
  for (const LeftAloneSpan& span : staff.leftAlone) {
    JsonObject object;
    object.Field("measures", SpanJson(span.measures)).Text("outcome", OutcomeCode(span.reason));
    // The layer number is written only for the reason that names one.
    if (span.reason == StaffOutcome::kOtherLayerHoldsMusic) object.Number("layer", span.layer);
    text += (text.size() > 1 ? ", " : "") + object.Close();
  }
  return text + "]";
}

std::string NumbersJson(const std::vector<std::int32_t>& numbers) {
  std::string text = "[";
  for (std::int32_t number : numbers) text += (text.size() > 1 ? ", " : "") + std::to_string(number);
  return text + "]";
}

std::string ImplodeLeftAloneJson(const std::vector<LeftAloneMeasures>& groups) {
  std::string text = "[";
  for (const LeftAloneMeasures& group : groups) {
    JsonObject object;
    object.Text("reason", group.reason).Text("text", ImplodeReasonText(group.reason)).Field("measures", SpansJson(group.measures));
    text += (text.size() > 1 ? ", " : "") + object.Close();
  }
  return text + "]";
}

std::string StaffJson(const StaffReport& staff) {
  JsonObject object;
  object.Number("staff", staff.slot)
      .Text("part", staff.part)
      .Text("partName", staff.partName)
      .Number("staffInPart", staff.staffInPart)
      .Number("partStaves", staff.partStaves)
      .Text("outcome", OutcomeCode(staff.outcome))
      .Text("text", DescribeOutcome(staff))
      .Flag("changed", staff.changed);
  // Each outcome adds only the fields it fills. Outcomes listed without fields, and any outcome
  // not listed, add nothing beyond the common fields.
  switch (staff.outcome) {
    case StaffOutcome::kExploded:
      object.Number("layers", staff.layers).Field("measures", SpansJson(staff.measures));
      break;
    case StaffOutcome::kOtherLayerHoldsMusic:
      object.Number("layer", staff.layer).Number("measure", staff.measure);
      break;
    case StaffOutcome::kChordTooLarge:
      object.Number("notes", staff.notes).Number("measure", staff.measure);
      break;
    case StaffOutcome::kNoChords:
      object.Number("notes", staff.notes);
      break;
    case StaffOutcome::kTooFewLayers:
      object.Number("layers", staff.layers).Number("notes", staff.notes);
      break;
    case StaffOutcome::kNothingSelected:
    case StaffOutcome::kLayerHidden:
    case StaffOutcome::kHostRefused:
    case StaffOutcome::kNothingToImplode:
      break;
    case StaffOutcome::kImploded:
    case StaffOutcome::kNoMeasureImploded:
      object.Field("imploded", NumbersJson(staff.imploded))
          .Field("measures", SpansJson(staff.measures))
          .Field("leftAlone", ImplodeLeftAloneJson(staff.implodeLeftAlone));
      break;
    case StaffOutcome::kHiddenLayerHolds:
      object.Number("layer", staff.layer);
      break;
  }
  // A split staff lists its passages and the spans left alone. Otherwise the spans where passages
  // exploded are given, and only if ExplodedPassageSpans answers any.
  if (staff.split) {
    object.Field("passages", PassagesJson(staff)).Field("leftAlone", LeftAloneJson(staff));
  } else if (!ExplodedPassageSpans(staff.passages).empty()) {
    object.Field("wherePossible", SpansJson(ExplodedPassageSpans(staff.passages)));
  }
  return object.Close();
}

std::string FileJson(const FileReport& file) {
  JsonObject object;
  object.TextOrNull("input", file.input)
      .TextOrNull("output", file.done ? file.output : std::string())
      .Text("status", file.done ? "done" : "failed");
  if (!file.done) object.Text("error", file.error);
  std::string staves = "[";
  for (const StaffReport& staff : file.staves)
    staves += std::string(staves.size() > 1 ? "," : "") + "\n        " + StaffJson(staff);
  staves += file.staves.empty() ? "]" : "\n      ]";
  object.Field("staves", staves);
  return object.Close();
}

// Answers the length of the well-formed UTF-8 sequence at text[at], or 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  // The lead byte fixes the length and the allowed range of the second byte; later bytes need only
  // be continuation bytes, 0x80-0xBF. Example: C3 A9 has its lead in C2-DF, so the length is 2,
  // and A9 lies in 80-BF, so 2 is answered.
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only encode characters below 0x80, so a two-byte lead starts at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text answers 0 before any byte past the end is read.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A path may hold any bytes; JSON holds Unicode only, so bytes that are not UTF-8 become U+FFFD.
      const std::size_t length = Utf8Length(text, at);
      // An invalid byte is replaced on its own and the loop moves on by one, so the next byte is
      // judged afresh. A valid sequence is copied whole, and the loop skips its remaining bytes.
      quoted += length == 0 ? std::string("\xEF\xBF\xBD") : text.substr(at, length);
      if (length > 0) at += length - 1;
      continue;
    }
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

std::string ReportJson(const std::vector<FileReport>& files, bool dryRun) {
  const BatchSummary summary = Summarise(files);
  // The top level uses fixed two-space indentation, with each file object on its own line under
  // "files".
  std::string text = "{\n  \"dryRun\": " + std::string(dryRun ? "true" : "false") + ",\n  \"files\": [";
  for (std::size_t i = 0; i < files.size(); ++i) text += std::string(i > 0 ? "," : "") + "\n    " + FileJson(files[i]);
  text += files.empty() ? "],\n" : "\n  ],\n";
  JsonObject totals;
  totals.Number("files", summary.files)
      .Number("done", summary.done)
      .Number("failed", summary.failed)
      .Number("stavesExploded", summary.stavesExploded);
  // An implode's report also counts the staves it imploded.
  if (summary.stavesImploded > 0) totals.Number("stavesImploded", summary.stavesImploded);
  return text + "  \"summary\": " + totals.Close() + "\n}\n";
}

}  // namespace tools
