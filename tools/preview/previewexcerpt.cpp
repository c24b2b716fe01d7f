/*
 * Builds a MusicXML document of its own for one staff of one part over a run of measures, so the
 * engraver can draw that staff alone. StaffExcerpt first clips the span to the part and picks one
 * divisions value that fits every time value it will write. It then writes each measure as
 * attributes followed by the music. Attributes appear only where key, time or clef differ from the
 * measure written before, and the music puts each layer in a voice of its own, separated by backup
 * and forward. Notes are copied from their source element when there is one, with chord, staff,
 * duration and voice rewritten and the layer's colour set. The `previous` pointer carries the last
 * measure written, so attribute changes are judged against it.
 */
#include "tools/preview/previewexcerpt.h"

#include <map>
#include <sstream>
#include <vector>

#include "musicxml/score/mxfraction.h"

namespace tools {

// Colours of the Okabe-Ito set that stay apart for the common colour-vision deficiencies.
const char* const kLayerColours[kPreviewLayers] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7"};

const char* LayerColour(std::int32_t layer) {
  if (layer < 1) layer = 1;
  // Layers below 1 take the first colour and layers past the table take the last, so with four
  // colours layer 7 reads index 3.
  return kLayerColours[layer > kPreviewLayers ? kPreviewLayers - 1 : layer - 1];
}

namespace {

// The largest positive 32-bit value, handed to LeastCommonMultiple as its limit.
constexpr std::int64_t kMaxDivisions = 0x7FFFFFFF;
// A note carries one of these; PitchChild tries them in this order to find the element that chord,
// duration and voice are placed around.
const char* const kPitchChildren[] = {"pitch", "unpitched", "rest"};

std::string Number(std::int64_t value) { return std::to_string(value); }

// Answers the divisions per quarter that write every time value of the excerpt in whole numbers; 0 when too fine.
std::int64_t ExcerptDivisions(const musicxml::MxPart& part, std::int32_t staff, const MeasureSpan& measures) {
  // Starts at 1 and folds in each denominator, so denominators 1, 3 and 2 give 6. Once divisions
  // is 0 the lambda stops updating it, so 0 stays as the too-fine answer.
  std::int64_t divisions = 1;
  auto need = [&divisions](const musicxml::MxFraction& value) {
    if (divisions != 0) divisions = musicxml::LeastCommonMultiple(divisions, value.Denominator(), kMaxDivisions);
  };
  for (std::int32_t m = measures.first; m <= measures.last; ++m) {
    // Measures count from 1, hence m - 1; StaffExcerpt has already clipped the span to the part's
    // measures.
    const musicxml::MxMeasure& measure = part.measures[std::size_t(m - 1)];
    // The measure's own duration counts too, because a staff with no events is written as a
    // measure rest of that length.
    need(measure.duration);
    for (const musicxml::MxEvent& event : measure.events) {
      // Only this staff's events shape divisions; finer values on other staves do not raise it.
      if (event.staff != staff) continue;
      need(event.position);
      need(event.duration);
    }
  }
  return divisions;
}

// A value ToUnits cannot convert comes out as 0 units.
std::int64_t Units(const musicxml::MxFraction& value, std::int64_t divisions) {
  std::int64_t units = 0;
  return value.ToUnits(divisions, &units) ? units : 0;
}

void AppendText(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(text.c_str());
}

// Sign letters map to MusicXML sign names and any other letter becomes G; only G, F and C clefs
// get a line, since the others sit on no staff line.
void AppendClef(pugi::xml_node attributes, const musicxml::MxClef& clef) {
  pugi::xml_node element = attributes.append_child("clef");
  static const std::map<char, const char*> kSigns = {{'G', "G"},   {'F', "F"},      {'C', "C"},   {'P', "percussion"},
                                                     {'T', "TAB"}, {'J', "jianpu"}, {'N', "none"}};
  const auto sign = kSigns.find(clef.sign);
  AppendText(element, "sign", sign == kSigns.end() ? "G" : sign->second);
  if (clef.sign == 'G' || clef.sign == 'F' || clef.sign == 'C') AppendText(element, "line", Number(clef.line));
  if (clef.octaveChange != 0) AppendText(element, "clef-octave-change", Number(clef.octaveChange));
}

// Answers the time a staff (index from 0) reads in a measure: its own, else the part's.
musicxml::MxTime StaffTime(const musicxml::MxMeasure& measure, std::size_t index) {
  return index < measure.staffTimes.size() ? measure.staffTimes[index] : measure.time;
}

// Writes the attributes that start the excerpt or changed since the measure before.
void AppendAttributes(pugi::xml_node out, const musicxml::MxMeasure& measure, const musicxml::MxMeasure* previous,
                      std::int32_t staff, std::int64_t divisions) {
  // staff counts from 1 while keys and clefs index from 0; a staff past either vector reads a
  // default-constructed key or clef.
  const std::size_t index = std::size_t(staff - 1);
  const musicxml::MxKey key = index < measure.keys.size() ? measure.keys[index] : musicxml::MxKey();
  const musicxml::MxClef clef = index < measure.clefs.size() ? measure.clefs[index] : musicxml::MxClef();
  // With no previous measure (the first of the excerpt) key, time and clef all count as changed,
  // so the excerpt always opens with full attributes.
  const bool keyChanged = previous == nullptr || index >= previous->keys.size() || !(previous->keys[index] == key);
  const musicxml::MxTime time = StaffTime(measure, index);
  const musicxml::MxTime before = previous != nullptr ? StaffTime(*previous, index) : musicxml::MxTime();
  // Time is compared field by field (present, beats, beatType), not with ==.
  const bool timeChanged = previous == nullptr || before.present != time.present || before.beats != time.beats ||
                           before.beatType != time.beatType;
  const bool clefChanged = previous == nullptr || index >= previous->clefs.size() || !(previous->clefs[index] == clef);
  if (!keyChanged && !timeChanged && !clefChanged) return;
  pugi::xml_node attributes = out.append_child("attributes");
  // Divisions go only into the first measure's attributes; every later measure relies on that one
  // value.
  if (previous == nullptr) AppendText(attributes, "divisions", Number(divisions));
  if (keyChanged) {
    pugi::xml_node element = attributes.append_child("key");
    AppendText(element, "fifths", Number(key.fifths));
    if (key.minor) AppendText(element, "mode", "minor");
  }
  // A change to no time signature writes no time element.
  if (timeChanged && time.present) {
    pugi::xml_node element = attributes.append_child("time");
    AppendText(element, "beats", Number(time.beats));
    AppendText(element, "beat-type", Number(time.beatType));
  }
  if (clefChanged) AppendClef(attributes, clef);
}

pugi::xml_node PitchChild(pugi::xml_node note) {
  for (const char* name : kPitchChildren)
    if (pugi::xml_node child = note.child(name)) return child;
  return pugi::xml_node();
}

// Sets the text of the child `name`, adding it after `after` when it is missing.
void SetChild(pugi::xml_node note, const char* name, const std::string& text, pugi::xml_node after) {
  pugi::xml_node child = note.child(name);
  // A missing child goes right after `after`, or at the end of the note when `after` is null.
  if (!child) child = after ? note.insert_child_after(name, after) : note.append_child(name);
  child.text().set(text.c_str());
}

// Copies one note of an event into the excerpt as a note of voice `layer` in its colour.
void AppendNote(pugi::xml_node out, const musicxml::MxEvent& event, const musicxml::MxNote& note, bool inChord,
                std::int32_t layer, std::int64_t divisions) {
  // With a source element the whole note is copied, keeping its other children; without one a bare
  // note with only rest or pitch is built.
  pugi::xml_node copy;
  if (note.source) {
    copy = out.append_copy(note.source);
  } else {
    copy = out.append_child("note");
    copy.append_child(event.rest ? "rest" : "pitch");
  }
  while (pugi::xml_node child = copy.child("chord")) copy.remove_child(child);
  while (pugi::xml_node child = copy.child("staff")) copy.remove_child(child);
  // With chord and staff stripped, chord is set again from the note's place in its event, so only
  // the second and later notes of an event carry it, placed before the pitch child.
  pugi::xml_node pitch = PitchChild(copy);
  if (inChord) copy.insert_child_before("chord", pitch);
  // Grace notes carry no duration, so a copied one is dropped; other notes get their duration in
  // the excerpt's divisions, since the source's divisions may differ.
  if (event.grace) {
    copy.remove_child("duration");
  } else {
    SetChild(copy, "duration", Number(Units(event.duration, divisions)), pitch);
  }
  // Voice follows duration and any ties, or follows pitch for a grace note without duration,
  // keeping MusicXML's element order.
  pugi::xml_node beforeVoice = copy.child("duration") ? copy.child("duration") : pitch;
  for (pugi::xml_node tie = copy.child("tie"); tie; tie = tie.next_sibling("tie")) beforeVoice = tie;
  SetChild(copy, "voice", Number(layer), beforeVoice);
  // Any colour on the source note is overwritten with the layer's.
  pugi::xml_attribute colour = copy.attribute("color");
  if (!colour) colour = copy.append_attribute("color");
  colour.set_value(LayerColour(layer));
}

void AppendShift(pugi::xml_node out, const char* name, std::int64_t units) {
  // Zero or negative shifts are dropped, so a voice that starts where the cursor stands gets no
  // forward.
  if (units <= 0) return;
  AppendText(out.append_child(name), "duration", Number(units));
}

// Writes the staff's events of one measure, one voice per layer, or a measure rest when it has none.
void AppendMusic(pugi::xml_node out, const musicxml::MxMeasure& measure, std::int32_t staff, std::int64_t divisions) {
  // std::map keeps layers in ascending order, so voices are written lowest layer first, each
  // numbered by its layer.
  std::map<std::int32_t, std::vector<const musicxml::MxEvent*>> layers;
  for (const musicxml::MxEvent& event : measure.events)
    if (event.staff == staff) layers[event.layer].push_back(&event);
  // No event on this staff: one whole-measure rest in voice 1, lasting the measure's duration.
  if (layers.empty()) {
    pugi::xml_node rest = out.append_child("note");
    rest.append_child("rest").append_attribute("measure").set_value("yes");
    AppendText(rest, "duration", Number(Units(measure.duration, divisions)));
    AppendText(rest, "voice", "1");
    return;
  }
  // Cursor holds how far the current voice has reached, in units. Each new layer backs up by it to
  // the measure's start: two notes of 2 units leave it at 4, so the next layer begins with a
  // backup of 4.
  std::int64_t cursor = 0;
  for (const auto& layer : layers) {
    AppendShift(out, "backup", cursor);
    cursor = 0;
    for (const musicxml::MxEvent* event : layer.second) {
      const std::int64_t start = Units(event->position, divisions);
      if (start < cursor) continue;  // overlaps the event before it in its own voice: not engravable
      // The gap up to the event's start becomes a forward: cursor 2 and start 3 give a forward of
      // 1.
      AppendShift(out, "forward", start - cursor);
      for (std::size_t n = 0; n < event->notes.size(); ++n)
        AppendNote(out, *event, event->notes[n], n > 0, layer.first, divisions);
      // The cursor moves once per event, not per note, so all notes of a chord share one start.
      cursor = start + Units(event->duration, divisions);
    }
  }
}

}  // namespace

std::string StaffExcerpt(const musicxml::MxScore& score, const std::string& partId, std::int32_t staff,
                         const MeasureSpan& measures, std::string* text) {
  const musicxml::MxPart* part = nullptr;
  // There is no break, so when several parts share the id the last one is used.
  for (const musicxml::MxPart& candidate : score.parts)
    if (candidate.id == partId) part = &candidate;
  if (part == nullptr) return "the score has no part " + partId;
  if (staff < 1 || staff > part->staves) return "the part " + partId + " has no staff " + Number(staff);
  // The first measure is raised to 1 and the last is lowered to the part's count; when nothing
  // remains, the message names the measure asked for.
  MeasureSpan span = measures;
  if (span.first < 1) span.first = 1;
  if (span.last > std::int32_t(part->measures.size())) span.last = std::int32_t(part->measures.size());
  if (span.first > span.last) return "the part " + partId + " has no measure " + Number(measures.first);
  const std::int64_t divisions = ExcerptDivisions(*part, staff, span);
  if (divisions == 0) return "the time values are too fine to write";

  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  // Whatever the source id and name, the excerpt always holds one part called P1 with an empty
  // part-name.
  pugi::xml_node root = document.append_child("score-partwise");
  root.append_attribute("version").set_value("4.0");
  pugi::xml_node scorePart = root.append_child("part-list").append_child("score-part");
  scorePart.append_attribute("id").set_value("P1");
  scorePart.append_child("part-name");
  pugi::xml_node out = root.append_child("part");
  out.append_attribute("id").set_value("P1");
  const musicxml::MxMeasure* previous = nullptr;
  for (std::int32_t m = span.first; m <= span.last; ++m) {
    const musicxml::MxMeasure& measure = part->measures[std::size_t(m - 1)];
    pugi::xml_node element = out.append_child("measure");
    // Keeps the source measure's number text when it has one, else writes the measure's index m.
    const char* number = measure.source.attribute("number").value();
    element.append_attribute("number").set_value(*number != 0 ? number : Number(m).c_str());
    AppendAttributes(element, measure, previous, staff, divisions);
    AppendMusic(element, measure, staff, divisions);
    // Points into part->measures, which nothing here alters, so it stays valid for the next pass.
    previous = &measure;
  }
  std::ostringstream stream;
  // `text` is written only on success; every earlier return leaves it untouched.
  document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
  *text = stream.str();
  return std::string();
}

}  // namespace tools
