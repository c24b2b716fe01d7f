// Clefs (octave clefs, changes inside a measure), transposing staves and
// signatures that differ between staves go into the substitute host as its
// staff settings and come back out of it.
#include "musicxml/host/mxhoststaves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "musicxml/host/mxhostclefs.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/pitch.h"
#include "tests/musicxml/corpus.h"

namespace {

using musicxml::MxClef;
using musicxml::MxHostBinding;
using musicxml::MxHostClefs;
using musicxml::MxHostStaves;
using musicxml::MxItem;
using musicxml::MxReader;
using musicxml::MxResult;
using musicxml::MxScore;

// A B-flat clarinet (written in D major over the concert C major of the piano)
// and a piano in 2/2 against the clarinet's 4/4, whose staves have keys of
// their own; the right hand reads a treble clef an octave down, the left hand
// changes from bass to treble in the middle of measure 1.
const char* kStaves = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list>
    <score-part id="P1"><part-name>Clarinet in Bb</part-name></score-part>
    <score-part id="P2"><part-name>Piano</part-name></score-part>
  </part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><key><fifths>2</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>
        <clef><sign>G</sign><line>2</line></clef><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>
    </measure>
    <measure number="2">
      <note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>
    </measure>
  </part>
  <part id="P2">
    <measure number="1">
      <attributes><divisions>1</divisions><key number="1"><fifths>0</fifths></key><key number="2"><fifths>-1</fifths></key>
        <time><beats>2</beats><beat-type>2</beat-type></time><staves>2</staves>
        <clef number="1"><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef>
        <clef number="2"><sign>F</sign><line>4</line></clef></attributes>
      <note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type><staff>1</staff></note>
      <backup><duration>4</duration></backup>
      <note><pitch><step>C</step><octave>3</octave></pitch><duration>2</duration><voice>5</voice><type>half</type><staff>2</staff></note>
      <attributes><clef number="2"><sign>G</sign><line>2</line></clef></attributes>
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration><voice>5</voice><type>half</type><staff>2</staff></note>
    </measure>
    <measure number="2">
      <note><pitch><step>D</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type><staff>1</staff></note>
      <backup><duration>4</duration></backup>
      <note><pitch><step>F</step><octave>4</octave></pitch><duration>4</duration><voice>5</voice><type>whole</type><staff>2</staff></note>
    </measure>
  </part>
</score-partwise>
)";

// What one staff attribute says: its part, measure, place, element and meaning.
std::string Meaning(pugi::xml_node element) {
  // Builds the prefix from the element's name and its number attribute; an element without a
  // number gives "clef : ", which is why the expected strings below have a space before the colon.
  std::string text = std::string(element.name()) + " " + element.attribute("number").value() + ": ";
  if (std::strcmp(element.name(), "clef") == 0) {
    MxClef clef;
    // A clef that parses prints as sign, line and octave change, such as "G2/0" or "F4/0"; one
    // that fails to parse falls through to the plain child listing at the end.
    if (MxHostClefs::Parse(element, &clef))
      return text + clef.sign + std::to_string(clef.line) + "/" + std::to_string(clef.octaveChange);
  } else if (std::strcmp(element.name(), "transpose") == 0) {
    MxHostStaves::Transposition transposition;
    // A transposition prints as the host's interval and alteration, such as "-7/0", instead of its
    // diatonic and chromatic children, so two elements with the same meaning compare equal.
    if (MxHostStaves::ParseTransposition(element, &transposition))
      return text + std::to_string(transposition.interval) + "/" + std::to_string(transposition.alteration);
  }
  // Keys and times, and any clef or transposition that fails to parse, list each child as
  // name=text followed by a space, giving strings such as "fifths=2 " with a trailing space.
  for (pugi::xml_node child : element.children()) text += std::string(child.name()) + "=" + child.text().get() + " ";
  return text;
}

// Every clef, key, time and transposition of a score, in order, with its place.
std::vector<std::string> StaffAttributes(const MxScore& score) {
  std::vector<std::string> found;
  // Parts are counted from 0 and measures from 1 in the place string, so "1/1" is the piano's
  // first measure.
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
      for (const MxItem& item : score.parts[p].measures[m].items) {
        // Only attributes elements among the measure's items are looked at; notes, backups and
        // other kinds are skipped.
        if (item.kind != MxItem::Kind::kElement || std::strcmp(item.element.name(), "attributes") != 0) continue;
        for (pugi::xml_node element : item.element.children())
          for (const char* name : {"clef", "key", "time", "transpose"})
            if (std::strcmp(element.name(), name) == 0)
              found.push_back(std::to_string(p) + "/" + std::to_string(m + 1) + "@" + item.position.ToString() + " " +
                              Meaning(element));
      }
  return found;
}

// Answers whether a later clef for the same staff at the same position of the
// measure overrides the clef element at once (the host holds the later one).
bool OverriddenAtOnce(const musicxml::MxMeasure& measure, const MxItem& item, pugi::xml_node clef) {
  // A clef without a number attribute counts as staff 1, and the same default applies to every
  // clef it is compared with.
  const int staff = clef.attribute("number").as_int(1);
  auto sameStaff = [staff](pugi::xml_node other) { return other.attribute("number").as_int(1) == staff; };
  // A later clef for the same staff inside the same attributes element overrides this one.
  for (pugi::xml_node later = clef.next_sibling("clef"); later; later = later.next_sibling("clef"))
    if (sameStaff(later)) return true;
  // Only items after this one in the measure count, so the flag is set after the check; the item
  // itself and earlier items never override it.
  bool after = false;
  for (const MxItem& other : measure.items) {
    // Another element item at the same position, such as a second attributes element with no
    // duration between them, also overrides this clef if it holds a clef for the same staff.
    if (after && other.position == item.position && other.kind == MxItem::Kind::kElement)
      for (pugi::xml_node later : other.element.children("clef"))
        if (sameStaff(later)) return true;
    if (&other == &item) after = true;
  }
  return false;
}

// Reads a score and imports it into a fresh document.
void Import(const std::string& text, MxScore* score, simhost::Document* document, MxHostBinding* binding) {
  const MxResult read = MxReader::ReadMemory(text, "staves.musicxml", score);
  ASSERT_TRUE(read) << read.Message();
  // A failed import stops the helper here, with the reader's or importer's message as the failure
  // text.
  const MxResult imported = musicxml::MxHostImport::Import(*score, 4, document, binding);
  ASSERT_TRUE(imported) << imported.Message();
}

// Exports into the score, writes it and reads the text back.
void ExportAndReread(const simhost::Document& document, const MxHostBinding& binding, MxScore* score,
                     MxScore* again) {
  // Export writes what the host holds into the same score, and the written text is read again, so
  // the comparison sees what the writer produced rather than the in-memory score.
  ASSERT_TRUE(musicxml::MxHostExport::Export(document, binding, score));
  std::string text;
  ASSERT_TRUE(musicxml::MxWriter::WriteText(*score, &text));
  const MxResult read = MxReader::ReadMemory(text, "again.musicxml", again);
  ASSERT_TRUE(read) << read.Message();
}

// Host staves are numbered 1 for the clarinet, 2 for the piano's right hand and 3 for its left
// hand, in the order the score lists them.
TEST(MxHostStaves, TheHostHoldsTheStaffSettings) {
  MxScore score;
  simhost::Document document;
  MxHostBinding binding;
  Import(kStaves, &score, &document, &binding);
  // The clarinet's diatonic -1 and chromatic -2 are held as interval 1 and alteration 2, matching
  // the first case of the table further down.
  std::int16_t interval = 0, alteration = 0;
  document.GetTransposition(1, &interval, &alteration);
  EXPECT_EQ(interval, 1) << "concert to written: a step up";
  EXPECT_EQ(alteration, 2) << "and two fifths sharper";
  document.GetTransposition(2, &interval, &alteration);
  EXPECT_EQ(interval, 0);

  EXPECT_EQ(document.ClefAt(1, 1), simhost::kClefTreble);
  EXPECT_EQ(document.ClefAt(2, 1), simhost::kClefTreble8vb);
  EXPECT_EQ(document.ClefAt(3, 1), simhost::kClefBass);
  // The left hand's half note lasts 2048 host units, the same length as the 2/2 beat below, so
  // position 2047 still has the bass clef and 2048 has the treble clef that follows it.
  EXPECT_EQ(document.ClefAtPosition(3, 1, 2047), simhost::kClefBass);
  EXPECT_EQ(document.ClefAtPosition(3, 1, 2048), simhost::kClefTreble);
  EXPECT_EQ(document.ClefAt(3, 2), simhost::kClefTreble);
  // The entry after the clef change, the left hand's second half note, records the treble clef in
  // its own clefIndex.
  EXPECT_EQ(document.Entries(3, 1, 0).at(1).clefIndex, simhost::kClefTreble);

  // The measure's key is the clarinet's D major with two sharps; a staff holds a key of its own
  // only where it differs from that.
  EXPECT_EQ(document.GetKey(1), simhost::MakeKeyValue(2));
  std::uint16_t key = 0;
  // The clarinet's key equals the measure's, so it has no staff key, while both piano staves hold
  // their own: C major and F major with one flat.
  EXPECT_FALSE(document.StaffKeyAt(1, 1, &key)) << "the clarinet's key is the measure's";
  ASSERT_TRUE(document.StaffKeyAt(2, 2, &key));
  EXPECT_EQ(key, simhost::MakeKeyValue(0));
  ASSERT_TRUE(document.StaffKeyAt(3, 1, &key));
  EXPECT_EQ(key, simhost::MakeKeyValue(-1));
  simhost::TimeSignature time;
  // The left hand holds its own 2/2 because the measure's time is the clarinet's 4/4.
  ASSERT_TRUE(document.StaffTimeAt(3, 2, &time));
  EXPECT_EQ(time, (simhost::TimeSignature{2, 2048}));
  EXPECT_FALSE(document.StaffTimeAt(1, 1, &time));
  // Notes are held in the key of their own staff: the piano's C4 is the tonic of C major.
  EXPECT_EQ(document.Entries(2, 1, 0).at(0).notes[0].displacement, 0);

  MxScore again;
  // The attributes are collected before the export, because Export writes into this same score.
  const std::vector<std::string> before = StaffAttributes(score);
  ExportAndReread(document, binding, &score, &again);
  EXPECT_EQ(StaffAttributes(again), before);
}

// A piano whose left hand reads 6/8 against the right hand's 3/4: each time
// names its staff, and the left hand's carries into the next measure.
const char* kStaffTimes = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list><score-part id="P1"><part-name>Piano</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>2</divisions><staves>2</staves>
        <time number="1"><beats>3</beats><beat-type>4</beat-type></time>
        <time number="2"><beats>6</beats><beat-type>8</beat-type></time>
        <clef number="1"><sign>G</sign><line>2</line></clef><clef number="2"><sign>F</sign><line>4</line></clef></attributes>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>6</duration><voice>1</voice><type>half</type><dot/><staff>1</staff></note>
      <backup><duration>6</duration></backup>
      <note><pitch><step>C</step><octave>3</octave></pitch><duration>6</duration><voice>5</voice><type>half</type><dot/><staff>2</staff></note>
    </measure>
    <measure number="2">
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>6</duration><voice>1</voice><type>half</type><dot/><staff>1</staff></note>
      <backup><duration>6</duration></backup>
      <note><pitch><step>D</step><octave>3</octave></pitch><duration>6</duration><voice>5</voice><type>half</type><dot/><staff>2</staff></note>
    </measure>
  </part>
</score-partwise>
)";

TEST(MxHostStaves, ATimeThatNamesItsStaffIsThatStaffsOwn) {
  MxScore score;
  simhost::Document document;
  MxHostBinding binding;
  Import(kStaffTimes, &score, &document, &binding);
  const musicxml::MxMeasure& second = score.parts.front().measures.at(1);
  // Measure 2 has no attributes of its own, yet it carries both staves' times forward: the right
  // hand's 3/4 as the measure's time and the left hand's 6/8 in staffTimes.
  ASSERT_EQ(second.staffTimes.size(), 2u);
  EXPECT_EQ(second.time.beats, 3);
  EXPECT_EQ(second.staffTimes[1].beats, 6);
  EXPECT_EQ(second.staffTimes[1].beatType, 8);

  simhost::TimeSignature time;
  for (std::int16_t measure : {1, 2}) {
    SCOPED_TRACE(measure);
    EXPECT_FALSE(document.StaffTimeAt(1, measure, &time)) << "the right hand's time is the measure's";
    ASSERT_TRUE(document.StaffTimeAt(2, measure, &time));
    // In host units an eighth is 512, so 6/8 is six beats of 512, just as 2/2 above was two beats
    // of 2048.
    EXPECT_EQ(time, (simhost::TimeSignature{6, 512}));
  }

  MxScore again;
  const std::vector<std::string> before = StaffAttributes(score);
  ExportAndReread(document, binding, &score, &again);
  EXPECT_EQ(StaffAttributes(again), before);
}

TEST(MxHostStaves, ExportWritesWhatTheHostHolds) {
  MxScore score;
  simhost::Document document;
  MxHostBinding binding;
  Import(kStaves, &score, &document, &binding);
  // Interval -7 is what an octave change of +1 reads as in the table below, so the clarinet now
  // sounds an octave above its written notes.
  ASSERT_TRUE(document.SetTransposition(1, -7, 0));      // now sounding an octave above the written notes
  ASSERT_TRUE(document.SetClef(2, 1, simhost::kClefTreble));
  ASSERT_TRUE(document.SetClefChange(3, 1, 2048, simhost::kClefAlto));
  // Staff 3 becomes three flats marked as minor, which comes back as fifths -3 with mode minor on
  // key 2.
  ASSERT_TRUE(document.SetStaffKey(3, 1, simhost::MakeKeyValue(-3, true)));
  MxScore again;
  ExportAndReread(document, binding, &score, &again);
  // Each line shows a host edit written back: the clarinet's transposition as -7/0, the right
  // hand's clef without its octave change, the left hand's minor key, and its clef change at the
  // same place but now as the alto clef C3.
  const std::vector<std::string> expected = {
      "0/1@0 key : fifths=2 ",
      "0/1@0 time : beats=4 beat-type=4 ",
      "0/1@0 clef : G2/0",
      "0/1@0 transpose : -7/0",
      "1/1@0 key 1: fifths=0 ",
      "1/1@0 key 2: fifths=-3 mode=minor ",
      "1/1@0 time : beats=2 beat-type=2 ",
      "1/1@0 clef 1: G2/0",
      "1/1@0 clef 2: F4/0",
      "1/1@2 clef 2: C3/0",
  };
  EXPECT_EQ(StaffAttributes(again), expected);
}

TEST(MxHostStaves, TranspositionsTheHostCannotHoldAreRefused) {
  struct Case {
    const char* transpose;
    const char* message;
  } cases[] = {
      {"<diatonic>0</diatonic><chromatic>6</chromatic>", "cannot hold this transposition"},
      {"<diatonic>-1</diatonic><chromatic>-2</chromatic></transpose><transpose><diatonic>-4</diatonic><chromatic>-7</chromatic>",
       "one transposition per staff"},
  };
  for (const Case& c : cases) {
    std::string text = kStaves;
    const std::string original = "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
    // The clarinet's original transpose element appears only once in kStaves, so find succeeds and
    // only that element is replaced.
    text.replace(text.find(original), original.size(), std::string("<transpose>") + c.transpose + "</transpose>");
    MxScore score;
    ASSERT_TRUE(MxReader::ReadMemory(text, "bad.musicxml", &score));
    simhost::Document document;
    MxHostBinding binding;
    const MxResult imported = musicxml::MxHostImport::Import(score, 4, &document, &binding);
    EXPECT_FALSE(imported);
    EXPECT_NE(imported.Message().find(c.message), std::string::npos) << imported.Message();
  }
}

TEST(MxHostStaves, TranspositionsReadAndWriteBothWays) {
  struct Case {
    int diatonic, chromatic, octave;
    std::int16_t interval, alteration;
  } cases[] = {{-1, -2, 0, 1, 2}, {-4, -7, 0, 4, 1}, {-1, -2, -1, 8, 2}, {0, 0, 1, -7, 0}, {-5, -9, 0, 5, 3},
               {1, 1, 0, -1, 5}};
  for (const Case& c : cases) {
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("transpose");
    element.append_child("diatonic").text().set(c.diatonic);
    element.append_child("chromatic").text().set(c.chromatic);
    // An octave change of zero adds no element, so those cases also cover a transpose without
    // octave-change.
    if (c.octave != 0) element.append_child("octave-change").text().set(c.octave);
    MxHostStaves::Transposition read;
    ASSERT_TRUE(MxHostStaves::ParseTransposition(element, &read)) << c.diatonic << "/" << c.chromatic;
    EXPECT_EQ(read.interval, c.interval);
    EXPECT_EQ(read.alteration, c.alteration);
    pugi::xml_document written;
    pugi::xml_node fresh = written.append_child("transpose");
    ASSERT_TRUE(MxHostStaves::WriteTransposition(read, fresh));
    MxHostStaves::Transposition back;
    ASSERT_TRUE(MxHostStaves::ParseTransposition(fresh, &back));
    // Reading the written element again must give back the same interval and alteration.
    EXPECT_EQ(back, read);
    // The writer may split the steps between diatonic and octave-change differently from the
    // input, so only the total is compared; a missing octave-change reads as 0, and -1 with -1
    // totals -8 either way.
    EXPECT_EQ(fresh.child("diatonic").text().as_int() + 7 * fresh.child("octave-change").text().as_int(),
              c.diatonic + 7 * c.octave);
  }
}

TEST(MxHostStaves, EveryCorpusFileKeepsItsClefsKeysAndTranspositions) {
  const std::vector<std::string> files = testsupport::CorpusFiles();
  ASSERT_GE(files.size(), 90u) << "corpus missing or incomplete at " << testsupport::CorpusDir();
  int clefs = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    MxScore score;
    ASSERT_TRUE(MxReader::ReadFile(file, &score));
    simhost::Document document;
    MxHostBinding binding;
    ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
    // Every clef of the score is the one the host has at its place.
    for (std::size_t p = 0; p < score.parts.size(); ++p)
      for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
        for (const MxItem& item : score.parts[p].measures[m].items) {
          if (item.kind != MxItem::Kind::kElement || std::strcmp(item.element.name(), "attributes") != 0) continue;
          std::int64_t position = 0;
          // Item positions are converted at the scale of 1024 that puts the half note at 2048 in
          // the tests above.
          ASSERT_TRUE(item.position.ToUnits(1024, &position));
          for (pugi::xml_node element : item.element.children("clef")) {
            MxClef clef;
            // Clefs that do not parse are skipped, and so are those replaced at once by a later
            // clef, because the host holds only the later one.
            if (!MxHostClefs::Parse(element, &clef) || OverriddenAtOnce(score.parts[p].measures[m], item, element))
              continue;
            // The binding maps the part index and the clef's staff number to the host staff that
            // holds it.
            const std::int16_t staff = binding.HostStaff(std::int32_t(p), element.attribute("number").as_int(1));
            const std::int16_t measure = std::int16_t(m + 1);
            // A clef at or past the end of a measure, other than one at position 0, takes effect
            // from the start of the next measure; in the last measure it is looked up in that
            // measure instead.
            const bool atEnd = position > 0 && position >= document.MeasureDuration(staff, measure) &&
                               measure < document.MeasureCount();
            const std::int16_t held = atEnd ? document.ClefAt(staff, std::int16_t(measure + 1))
                                            : document.ClefAtPosition(staff, measure, std::int32_t(position));
            // Matches compares the parsed clef with the host's clef index, with the document
            // passed to it as well.
            EXPECT_TRUE(MxHostClefs::Matches(clef, held, document)) << "measure " << measure << " at " << position;
            ++clefs;
          }
        }
    const std::vector<std::string> before = StaffAttributes(score);
    MxScore again;
    ExportAndReread(document, binding, &score, &again);
    EXPECT_EQ(StaffAttributes(again), before);
  }
  // The count makes sure the clef check actually ran across the corpus, rather than skipping every
  // clef.
  EXPECT_GT(clefs, 200);
}

}  // namespace
