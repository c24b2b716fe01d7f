// The roles the writer gives the children of <note> and of <notations>: one
// row per name, so that a name read into the wrong place shows.
#include <gtest/gtest.h>

#include "musicxml/writing/mxnotewriter.h"

namespace {

using musicxml::IsKnownNoteChild;
using musicxml::MxNoteChildRole;
using musicxml::NoteChildRole;

// One row per child name: the role NoteChildRole must give it, and whether IsKnownNoteChild
// accepts it.
struct RoleCase {
  const char* name;
  MxNoteChildRole role;
  bool known;
};

TEST(MxNoteWriterTest, RolesOfNoteChildren) {
  // The last five names are not children of <note>. They expect kPerNote with known set to false,
  // so an unknown name still gets a role. "Pitch" shows that case counts, and "tied" and "dots"
  // show that a name that is close to a known one is not matched.
  const RoleCase cases[] = {
      {"grace", MxNoteChildRole::kHost, true},         {"cue", MxNoteChildRole::kHost, true},
      {"chord", MxNoteChildRole::kHost, true},         {"pitch", MxNoteChildRole::kHost, true},
      {"unpitched", MxNoteChildRole::kHost, true},     {"rest", MxNoteChildRole::kHost, true},
      {"duration", MxNoteChildRole::kHost, true},      {"tie", MxNoteChildRole::kHost, true},
      {"voice", MxNoteChildRole::kHost, true},         {"type", MxNoteChildRole::kHost, true},
      {"dot", MxNoteChildRole::kHost, true},           {"time-modification", MxNoteChildRole::kHost, true},
      {"staff", MxNoteChildRole::kHost, true},         {"instrument", MxNoteChildRole::kPerNote, true},
      {"footnote", MxNoteChildRole::kMarkings, true},  {"level", MxNoteChildRole::kMarkings, true},
      {"accidental", MxNoteChildRole::kPerNote, true}, {"stem", MxNoteChildRole::kStem, true},
      {"notehead", MxNoteChildRole::kPerNote, true},   {"notehead-text", MxNoteChildRole::kPerNote, true},
      {"beam", MxNoteChildRole::kRhythm, true},        {"notations", MxNoteChildRole::kPerNote, true},
      {"lyric", MxNoteChildRole::kMarkings, true},     {"play", MxNoteChildRole::kPerNote, true},
      {"listen", MxNoteChildRole::kPerNote, true},     {"tied", MxNoteChildRole::kPerNote, false},
      {"notes", MxNoteChildRole::kPerNote, false},     {"Pitch", MxNoteChildRole::kPerNote, false},
      {"staves", MxNoteChildRole::kPerNote, false},    {"dots", MxNoteChildRole::kPerNote, false},
  };
  for (const RoleCase& c : cases) {
    // False as the second argument asks for the role of a name read directly under <note>.
    EXPECT_EQ(c.role, NoteChildRole(c.name, false)) << c.name;
    EXPECT_EQ(c.known, IsKnownNoteChild(c.name)) << c.name;
  }
}

TEST(MxNoteWriterTest, RolesOfNotationsChildren) {
  struct NotationsCase {
    const char* name;
    MxNoteChildRole role;
  };
  // Several names also appear in the <note> table with other roles. "tie" is kHost there and
  // kMarkings here, and "accidental" is kPerNote there and kMarkings here. The role comes from the
  // name together with its parent, and a lookup that ignored the flag would fail one of the two
  // tables.
  const NotationsCase cases[] = {
      {"tied", MxNoteChildRole::kPerNote},       {"tuplet", MxNoteChildRole::kRhythm},
      {"technical", MxNoteChildRole::kPerNote},  {"glissando", MxNoteChildRole::kPerNote},
      {"slide", MxNoteChildRole::kPerNote},      {"arpeggiate", MxNoteChildRole::kPerNote},
      {"accidental-mark", MxNoteChildRole::kPerNote}, {"slur", MxNoteChildRole::kMarkings},
      {"articulations", MxNoteChildRole::kMarkings},  {"tie", MxNoteChildRole::kMarkings},
      {"tuplets", MxNoteChildRole::kMarkings},   {"accidental", MxNoteChildRole::kMarkings},
  };
  // True as the second argument asks for the role of a name read under <notations>.
  for (const NotationsCase& c : cases) EXPECT_EQ(c.role, NoteChildRole(c.name, true)) << c.name;
}

}  // namespace
