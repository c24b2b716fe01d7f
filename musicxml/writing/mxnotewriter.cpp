#include "musicxml/writing/mxnotewriter.h"

#include <cstring>
#include <string>

#include "musicxml/score/mxnameindex.h"
#include "musicxml/writing/mxtremolo.h"
#include "musicxml/writing/mxxmltext.h"

namespace musicxml {
namespace {

struct ChildRule {
  const char* name;
  MxNoteChildRole role;
};

// Children of <note> that are not the host's, in schema order.
constexpr ChildRule kNoteChildren[] = {
    {"instrument", MxNoteChildRole::kPerNote}, {"footnote", MxNoteChildRole::kMarkings},
    {"level", MxNoteChildRole::kMarkings},     {"accidental", MxNoteChildRole::kPerNote},
    {"stem", MxNoteChildRole::kStem},          {"notehead", MxNoteChildRole::kPerNote},
    {"notehead-text", MxNoteChildRole::kPerNote}, {"beam", MxNoteChildRole::kRhythm},
    {"notations", MxNoteChildRole::kPerNote},  {"lyric", MxNoteChildRole::kMarkings},
    {"play", MxNoteChildRole::kPerNote},       {"listen", MxNoteChildRole::kPerNote},
};

constexpr const char* kHostChildren[] = {"grace", "cue", "chord", "pitch", "unpitched", "rest", "duration",
                                     "tie", "voice", "type", "dot", "time-modification", "staff"};

// Children of <notations> that belong to one pitch or to the rhythm; all others are the chord's markings.
constexpr ChildRule kNotationChildren[] = {
    {"tied", MxNoteChildRole::kPerNote},      {"tuplet", MxNoteChildRole::kRhythm},
    {"technical", MxNoteChildRole::kPerNote}, {"glissando", MxNoteChildRole::kPerNote},
    {"slide", MxNoteChildRole::kPerNote},     {"arpeggiate", MxNoteChildRole::kPerNote},
    {"accidental-mark", MxNoteChildRole::kPerNote},
};

std::uint32_t GroupOf(MxNoteChildRole role) {
  switch (role) {
    case MxNoteChildRole::kPerNote: return kCopyPerNote;
    case MxNoteChildRole::kRhythm: return kCopyRhythm;
    case MxNoteChildRole::kStem: return kCopyStem;
    case MxNoteChildRole::kMarkings: return kCopyMarkings;
    default: return 0;
  }
}

// Where a note's children go in the output: the index of their rule in
// kNoteChildren, kHostSlot plus the index of a child the host holds, or kUnknownSlot.
constexpr std::int32_t kRuleCount = std::int32_t(sizeof(kNoteChildren) / sizeof(kNoteChildren[0]));
constexpr std::int32_t kHostCount = std::int32_t(sizeof(kHostChildren) / sizeof(kHostChildren[0]));
static_assert(kRuleCount <= 32, "a bit per rule");
constexpr std::int32_t kHostSlot = 100;
static_assert(kHostCount < kHostSlot, "slots overlap");
static_assert(kHostCount <= 32, "a bit per child the host holds");
constexpr std::int32_t kUnknownSlot = -1;  // not named by the schema: written last, with the note

constexpr MxNameIndex<kRuleCount> kRuleIndex(kNoteChildren);
constexpr MxNameIndex<kHostCount> kHostIndex(kHostChildren);
constexpr MxNameIndex<sizeof(kNotationChildren) / sizeof(kNotationChildren[0])> kNotationIndex(kNotationChildren);

std::int32_t SlotOf(const char* name) {
  const std::int32_t host = kHostIndex.Find(name);
  if (host >= 0) return kHostSlot + host;
  const std::int32_t rule = kRuleIndex.Find(name);
  return rule >= 0 ? rule : kUnknownSlot;
}

// The slots the writer places its own children by, found when compiling.
constexpr std::int32_t kAccidentalSlot = kRuleIndex.Find("accidental");
constexpr std::int32_t kStemSlot = kRuleIndex.Find("stem");
constexpr std::int32_t kBeamSlot = kRuleIndex.Find("beam");
constexpr std::int32_t kNotationsSlot = kRuleIndex.Find("notations");
constexpr std::int32_t kLyricSlot = kRuleIndex.Find("lyric");
static_assert(kAccidentalSlot >= 0 && kStemSlot >= 0 && kBeamSlot >= 0 && kNotationsSlot >= 0 && kLyricSlot >= 0,
              "the writer places its own children by these rules");

constexpr std::int32_t kGraceSlot = kHostSlot + kHostIndex.Find("grace");
constexpr std::int32_t kRestSlot = kHostSlot + kHostIndex.Find("rest");
constexpr std::int32_t kTypeSlot = kHostSlot + kHostIndex.Find("type");
constexpr std::int32_t kDotSlot = kHostSlot + kHostIndex.Find("dot");
static_assert(kGraceSlot >= kHostSlot && kRestSlot >= kHostSlot && kTypeSlot >= kHostSlot && kDotSlot >= kHostSlot,
              "the writer copies the attributes of these children");

// The element children of a note's source, each with its slot, read in one pass.
class SortedChildren {
 public:
  explicit SortedChildren(pugi::xml_node source) {
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling())
      if (child.type() == pugi::node_element) Add(Child{child, SlotOf(child.name())});
  }
  template <typename Visit>
  void ForEachIn(std::int32_t slot, Visit visit) const {
    if (!Has(slot)) return;
    for (std::size_t i = 0; i < _count; ++i)
      if (At(i).slot == slot) visit(At(i).node);
  }
  // The first child in that slot, or none.
  pugi::xml_node First(std::int32_t slot) const {
    if (!Has(slot)) return pugi::xml_node();
    for (std::size_t i = 0; i < _count; ++i)
      if (At(i).slot == slot) return At(i).node;
    return pugi::xml_node();
  }
  bool HasRule(std::int32_t slot) const { return (_rulesPresent & (1u << slot)) != 0; }

 private:
  struct Child {
    pugi::xml_node node;
    std::int32_t slot;
  };
  // Notes have a handful of children: those fit in place, more go to the heap.
  static constexpr std::size_t kInPlace = 16;

  // Answers false when no child is in the slot; true when one may be (always for unknown children).
  bool Has(std::int32_t slot) const {
    if (slot >= 0 && slot < kRuleCount) return HasRule(slot);
    if (slot >= kHostSlot) return (_hostPresent & (1u << (slot - kHostSlot))) != 0;
    return true;
  }
  void Add(const Child& child) {
    if (child.slot >= 0 && child.slot < kRuleCount) _rulesPresent |= 1u << child.slot;
    if (child.slot >= kHostSlot) _hostPresent |= 1u << (child.slot - kHostSlot);
    if (_count < kInPlace)
      _inPlace[_count] = child;
    else
      _more.push_back(child);
    ++_count;
  }
  const Child& At(std::size_t i) const { return i < kInPlace ? _inPlace[i] : _more[i - kInPlace]; }

  Child _inPlace[kInPlace];
  std::vector<Child> _more;
  std::size_t _count = 0;
  std::uint32_t _rulesPresent = 0;  // bit per rule slot that some child is in
  std::uint32_t _hostPresent = 0;   // bit per child the host holds that the source has
};

// Depths of what a note writes: score-partwise, part and measure hold it.
constexpr std::int32_t kNoteDepth = 3;
constexpr std::int32_t kChildDepth = kNoteDepth + 1;
constexpr std::int32_t kGrandchildDepth = kNoteDepth + 2;

// The tags of the elements every note writes.
struct NoteTags {
  MxXmlTag note{"note", kNoteDepth};
  MxXmlTag pitch{"pitch", kChildDepth};
  MxXmlTag step{"step", kGrandchildDepth};
  MxXmlTag alter{"alter", kGrandchildDepth};
  MxXmlTag octave{"octave", kGrandchildDepth};
  MxXmlTag duration{"duration", kChildDepth};
  MxXmlTag voice{"voice", kChildDepth};
  MxXmlTag type{"type", kChildDepth};
  MxXmlTag staff{"staff", kChildDepth};
};

const NoteTags& Tags() {
  static const NoteTags tags;
  return tags;
}

// Copies the children of one <notations> whose groups are wanted, without those
// the host holds; answers whether any was copied.
bool CopyNotations(pugi::xml_node notations, std::uint32_t groups, const std::vector<pugi::xml_node>& held,
                   pugi::xml_node out) {
  // Stray text inside <notations> stays with the note it was found in; the
  // text before its first child is read into <notations> itself.
  const bool copiesText = (groups & kCopyPerNote) != 0;
  pugi::xml_node copy;
  if (copiesText && *notations.value() != 0) copy = AppendOutline(out, notations, true);
  for (pugi::xml_node child : notations.children()) {
    const bool text = child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata;
    if (child.type() != pugi::node_element && !(text && copiesText)) continue;
    if (!text && (GroupOf(NoteChildRole(child.name(), true)) & groups) == 0) continue;
    const bool fresh = !copy;
    if (fresh) copy = AppendOutline(out, notations, false);
    if (!CopyUnlessHeld(child, held, copy) && fresh) {
      out.remove_child(copy);
      copy = pugi::xml_node();
    }
  }
  return bool(copy);
}

// Writes a rest or an unpitched note, with its display position when it has one.
void WritePlaced(const char* name, pugi::xml_node attributesOf, const MxNote& note, MxXmlText* out) {
  if (!note.hasPitch) {
    out->Empty(name, kChildDepth, attributesOf);
    return;
  }
  const char step[2] = {note.pitch.step, 0};
  out->Open(name, kChildDepth, attributesOf);
  out->Text("display-step", kGrandchildDepth, step);
  out->Number("display-octave", kGrandchildDepth, note.pitch.octave);
  out->Close(name, kChildDepth);
}

}  // namespace

MxNoteChildRole NoteChildRole(const char* name, bool inNotations) {
  if (inNotations) {
    const std::int32_t rule = kNotationIndex.Find(name);
    return rule >= 0 ? kNotationChildren[rule].role : MxNoteChildRole::kMarkings;
  }
  const std::int32_t slot = SlotOf(name);
  if (slot >= kHostSlot) return MxNoteChildRole::kHost;
  return slot == kUnknownSlot ? MxNoteChildRole::kPerNote : kNoteChildren[slot].role;
}

std::vector<pugi::xml_node> OrderedNoteChildren(pugi::xml_node note) {
  static const char* const kOrder[] = {"grace", "cue", "chord", "pitch", "unpitched", "rest", "duration", "tie",
                                       "instrument", "footnote", "level", "voice", "type", "dot", "accidental",
                                       "time-modification", "stem", "notehead", "notehead-text", "staff", "beam",
                                       "notations", "lyric", "play", "listen"};
  std::vector<pugi::xml_node> ordered;
  for (const char* name : kOrder)
    for (pugi::xml_node child : note.children(name)) ordered.push_back(child);
  for (pugi::xml_node child : note.children())
    if (child.type() == pugi::node_element && !IsKnownNoteChild(child.name())) ordered.push_back(child);
  return ordered;
}

bool IsKnownNoteChild(const char* name) { return SlotOf(name) != kUnknownSlot; }

bool MxNoteWriter::WriteEvent(const MxEvent& event, const Context& context, MxXmlText* measure) {
  std::int64_t duration = 0;
  if (!event.grace && (!event.duration.ToUnits(context.divisions, &duration) || duration > 0x7FFFFFFF)) return false;
  for (std::size_t i = 0; i < event.notes.size(); ++i) {
    const MxNote& note = event.notes[i];
    if (note.withoutTremolo || note.tremolo)
      WriteRetremoloedNote(event, note, i > 0, context, duration, measure);
    else
      WriteNote(event, note, i > 0, context, duration, measure);
  }
  return true;
}

void MxNoteWriter::WriteRetremoloedNote(const MxEvent& event, const MxNote& note, bool chord, const Context& context,
                                        std::int64_t duration, MxXmlText* measure) {
  // The tremolo marks are changed on the note as a document: written, read back, mended, printed.
  MxXmlText text;
  WriteNote(event, note, chord, context, duration, &text);
  pugi::xml_document document;
  document.load_buffer(text.Data(), text.Size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  const pugi::xml_node written = document.first_child();
  MxTremolo::RemoveMarks(written);
  if (note.tremolo) MxTremolo::AddMark(written, note.tremolo);
  measure->Copy(written, kNoteDepth);
}

void MxNoteWriter::WriteNotations(const MxEvent& event, const MxNote& note, bool chord, MxXmlText* out) {
  const bool withMarkings = !chord && !event.hostMarkings.empty();
  auto printMarkingsAlone = [&event, out] {
    // The host's markings in a <notations> of their own, printed straight.
    out->Open("notations", kChildDepth);
    PrintMarkings(event.hostMarkings, kGrandchildDepth, out);
    out->Close("notations", kChildDepth);
  };
  if (!note.notations && !note.rhythmSource && note.borrowedMarkings.empty()) {
    if (withMarkings) printMarkingsAlone();
    return;
  }
  // The notations are put together as elements first: parts of them are left out, and the
  // host's markings join the last one.
  pugi::xml_document scratch;
  pugi::xml_node holder = scratch.append_child("note");
  const std::uint32_t groups = note.copyGroups;
  const std::uint32_t ownGroups = note.rhythmSource ? groups & ~kCopyRhythm : groups;
  ForEachNotations(note, [ownGroups, &event, holder](pugi::xml_node notations) {
    CopyNotations(notations, ownGroups, event.hostHeld, holder);
  });
  if (note.rhythmSource && (groups & kCopyRhythm) != 0)
    for (pugi::xml_node notations : note.rhythmSource.children("notations"))
      CopyNotations(notations, kCopyRhythm, event.hostHeld, holder);
  pugi::xml_node borrowed;
  for (pugi::xml_node marking : note.borrowedMarkings) {
    if (std::strcmp(marking.name(), "lyric") == 0) continue;
    const bool fresh = !borrowed;
    if (fresh) borrowed = holder.append_child("notations");
    if (!CopyUnlessHeld(marking, event.hostHeld, borrowed) && fresh) {
      holder.remove_child(borrowed);
      borrowed = pugi::xml_node();
    }
  }
  pugi::xml_node last = holder.last_child();
  if (withMarkings && !last) {
    printMarkingsAlone();
    return;
  }
  if (withMarkings) WriteMarkings(event.hostMarkings, last);
  for (pugi::xml_node notations : holder.children()) out->Copy(notations, kChildDepth);
}

void MxNoteWriter::WriteNote(const MxEvent& event, const MxNote& note, bool chord, const Context& context,
                             std::int64_t duration, MxXmlText* text) {
  MxXmlText& out = *text;
  const pugi::xml_node source = note.source;
  const std::uint32_t groups = note.copyGroups;
  const SortedChildren children(source);
  auto copy = [&out](pugi::xml_node child) { out.Copy(child, kChildDepth); };
  const NoteTags& tags = Tags();
  if (source.first_attribute())
    out.Open("note", kNoteDepth, source);
  else
    out.Open(tags.note);
  if (event.grace) out.Empty("grace", kChildDepth, children.First(kGraceSlot));
  if (event.cue) out.Empty("cue", kChildDepth);
  if (chord) out.Empty("chord", kChildDepth);
  if (event.rest) {
    WritePlaced("rest", children.First(kRestSlot), note, &out);
  } else if (note.unpitched) {
    WritePlaced("unpitched", pugi::xml_node(), note, &out);
  } else {
    const char step[2] = {note.pitch.step, 0};
    out.Open(tags.pitch);
    out.Text(tags.step, step);
    if (note.pitch.alter != 0) out.Number(tags.alter, note.pitch.alter);
    out.Number(tags.octave, note.pitch.octave);
    out.Close(tags.pitch);
  }
  if (!event.grace) out.Number(tags.duration, duration);
  if (!event.cue) {
    if (note.tieStop) out.Empty("tie", kChildDepth, pugi::xml_node(), MxXmlText::Extra{"type", "stop"});
    if (note.tieStart) out.Empty("tie", kChildDepth, pugi::xml_node(), MxXmlText::Extra{"type", "start"});
  }
  for (std::int32_t slot = 0; slot < kRuleCount; ++slot) {
    const ChildRule& rule = kNoteChildren[slot];
    if (slot == kAccidentalSlot) {
      // voice, type and dots come before the accidental
      out.Number(tags.voice, context.voice);
      if (event.value.HasType()) {
        const pugi::xml_node sourceType = children.First(kTypeSlot);
        if (sourceType.first_attribute())
          out.Text("type", kChildDepth, NoteTypeName(event.value.type), sourceType);
        else
          out.Text(tags.type, NoteTypeName(event.value.type));
        pugi::xml_node sourceDot = children.First(kDotSlot);
        for (std::int32_t d = 0; d < event.value.dots; ++d) {
          out.Empty("dot", kChildDepth, sourceDot);
          sourceDot = sourceDot.next_sibling("dot");
        }
      }
    }
    if (slot == kStemSlot && event.timeModification.present) {
      const MxTimeModification& tm = event.timeModification;
      out.Open("time-modification", kChildDepth);
      out.Number("actual-notes", kGrandchildDepth, tm.actual);
      out.Number("normal-notes", kGrandchildDepth, tm.normal);
      if (tm.normalValue.HasType()) {
        out.Text("normal-type", kGrandchildDepth, NoteTypeName(tm.normalValue.type));
        for (std::int32_t d = 0; d < tm.normalValue.dots; ++d) out.Empty("normal-dot", kGrandchildDepth);
      }
      out.Close("time-modification", kChildDepth);
    }
    if (slot == kBeamSlot && context.writeStaff) out.Number(tags.staff, note.displayStaff);
    if (slot == kNotationsSlot) {
      const bool anyNotations = children.HasRule(slot) || note.rhythmSource.child("notations") ||
                                !note.borrowedMarkings.empty() || (!chord && !event.hostMarkings.empty());
      if (anyNotations) WriteNotations(event, note, chord, &out);
      continue;
    }
    const std::uint32_t group = GroupOf(rule.role);
    if ((groups & group) != 0) {
      if (group == kCopyRhythm && note.rhythmSource) {
        for (pugi::xml_node child : note.rhythmSource.children(rule.name)) copy(child);
      } else if (group == kCopyStem && note.stemSource) {
        for (pugi::xml_node child : note.stemSource.children(rule.name)) copy(child);
      } else {
        children.ForEachIn(slot, copy);
      }
    }
    if (slot == kLyricSlot)
      for (pugi::xml_node marking : note.borrowedMarkings)
        if (std::strcmp(marking.name(), "lyric") == 0) copy(marking);
  }
  // Children no rule names (from later versions of the format) stay with their note.
  if ((groups & kCopyPerNote) != 0) children.ForEachIn(kUnknownSlot, copy);
  out.Close(tags.note);
}

}  // namespace musicxml
