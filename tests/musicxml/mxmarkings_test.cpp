// Articulations and slurs of a score as the import gives them to the host
// (records of the entries, slurs between entries of one layer) and as the
// export writes them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/score/mxmarking.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "musicxml/writing/mxxmltext.h"
#include "simhost/scorebuilder.h"
#include "tests/musicxml/scoretext.h"

namespace {

using musicxml::MxScore;
using testsupport::Note;

std::string Slur(const std::string& attributes) { return "<slur " + attributes + "/>"; }
std::string Notations(const std::string& content) { return "<notations>" + content + "</notations>"; }

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class MxMarkings : public ::testing::Test {
 protected:
  void Import(const std::string& first, const std::string& second) {
    ASSERT_TRUE(musicxml::MxReader::ReadMemory(testsupport::ScoreWith(first, second), "marks.musicxml", &score));
    ASSERT_TRUE(musicxml::MxHostImport::Import(score, 4, &document, &binding));
  }
  std::string WrittenBack() {
    EXPECT_TRUE(musicxml::MxHostExport::Export(document, binding, &score));
    std::string text;
    EXPECT_TRUE(musicxml::MxWriter::WriteText(score, &text));
    return text;
  }

  MxScore score;
  simhost::Document document;
  simhost::ScoreBuilder builder{document};
  musicxml::MxHostBinding binding;
};

TEST_F(MxMarkings, ArticulationsOfAChordBelongToItsEntryOncePerKind) {
  const std::string chord =
      Note("C4", 4, "quarter", 1, Notations("<articulations><staccato/><scoop/></articulations>")) +
      Note("E4", 4, "quarter", 1, Notations("<articulations><staccato/><accent/></articulations>")).insert(6, "<chord/>") +
      Note("G4", 4, "quarter", 1, Notations("<fermata type=\"inverted\"/>")).insert(6, "<chord/>");
  Import(chord + Note("rest", 4, "quarter", 1, Notations("<fermata/>")) + Note("rest", 8, "half"), "");
  // Staccato once, the accent, the inverted fermata; the scoop has no host kind.
  EXPECT_EQ("C4-E4-G4/4@san r/4@f r/2", builder.Describe(1, 1, 1));
  EXPECT_TRUE(musicxml::MxHostExport::IsUnchanged(document, binding, 1, 1)) << "the binding knows the flags set";
  // Written back unchanged: every element once, where it was.
  const std::string text = WrittenBack();
  EXPECT_EQ(2, Occurrences(text, "<staccato />"));
  EXPECT_EQ(1, Occurrences(text, "<accent />"));
  EXPECT_EQ(1, Occurrences(text, "<scoop />"));
  EXPECT_EQ(1, Occurrences(text, "<fermata type=\"inverted\" />"));
  EXPECT_EQ(1, Occurrences(text, "<fermata />"));
}

// Each <notations> of a written score: its text and the names of its children and grandchildren, in order.
std::vector<std::string> NotationsOf(const std::string& text) {
  pugi::xml_document written;
  EXPECT_TRUE(written.load_string(text.c_str()));
  auto describe = [](pugi::xml_node node) {
    return node.type() == pugi::node_pcdata ? std::string(node.value()) : "<" + std::string(node.name()) + ">";
  };
  std::vector<std::string> notations;
  for (pugi::xpath_node found : written.select_nodes("//notations")) {
    std::string parts;
    for (pugi::xml_node child : found.node().children()) {
      parts += describe(child);
      for (pugi::xml_node grandchild : child.children()) parts += describe(grandchild);
    }
    notations.push_back(parts);
  }
  return notations;
}

// A chord whose <notations> and <articulations> hold text before, between and after their children.
std::string ChordWithText() {
  return Note("C4", 4, "quarter", 1, Notations("before<articulations>inside<staccato/><scoop/></articulations>after")) +
         Note("E4", 4, "quarter", 1, Notations("alone")).insert(6, "<chord/>") + Note("rest", 4, "quarter") +
         Note("rest", 8, "half");
}

TEST_F(MxMarkings, TextInsideNotationsIsWrittenBackWhereItStood) {
  // Text before the first child is read into the element itself; the writer rebuilds <notations>.
  Import(ChordWithText(), "");
  EXPECT_EQ((std::vector<std::string>{"before<articulations>inside<staccato><scoop>after", "alone"}),
            NotationsOf(WrittenBack()));
}

TEST_F(MxMarkings, TextInsideArticulationsStaysWhenTheHostWritesSomeOfThem) {
  // An accent added by the host: the staccato and the accent are written from
  // the host, the rest of <articulations> as it stood, its text included.
  Import(ChordWithText(), "");
  const std::int32_t entry = std::int32_t(document.Entries(1, 1, 0).front().entryNumber);
  ASSERT_NE(0, document.AddArticulation(entry, document.ArticulationDefinition(simhost::ArticulationKind::kAccent)));
  EXPECT_EQ((std::vector<std::string>{"before<articulations>inside<scoop>after<articulations><staccato><accent>",
                                      "alone"}),
            NotationsOf(WrittenBack()));
}

TEST_F(MxMarkings, SlursOfOneVoiceBecomeHostSlursOfTheTypeTheirPlacementAndLineGive) {
  // Voice 1: slurs 1 to 5 start and stop in it, over the bar line too; slur 6
  // ends in voice 2, slur 7 never ends, slur 8 is continued.
  const std::string first =
      Note("C5", 4, "quarter", 1,
           Notations(Slur("number=\"1\" type=\"start\" placement=\"above\"") +
                     Slur("number=\"2\" type=\"start\" placement=\"below\" line-type=\"dashed\""))) +
      Note("D5", 4, "quarter", 1,
           Notations(Slur("number=\"3\" type=\"start\"") + Slur("number=\"2\" type=\"stop\""))) +
      Note("E5", 4, "quarter", 1,
           Notations(Slur("number=\"4\" type=\"start\" orientation=\"under\"") +
                     Slur("number=\"5\" type=\"start\" line-type=\"dotted\""))) +
      Note("F5", 4, "quarter", 1, Notations(Slur("number=\"4\" type=\"stop\"") + Slur("number=\"6\" type=\"start\""))) +
      "<backup><duration>16</duration></backup>" +
      Note("G4", 16, "whole", 2, Notations(Slur("number=\"6\" type=\"stop\"")));
  const std::string second =
      Note("C5", 4, "quarter", 1,
           Notations(Slur("number=\"1\" type=\"stop\"") + Slur("number=\"3\" type=\"stop\"") +
                     Slur("number=\"5\" type=\"stop\"") + Slur("number=\"7\" type=\"start\""))) +
      Note("D5", 4, "quarter", 1, Notations(Slur("number=\"8\" type=\"start\""))) +
      Note("E5", 4, "quarter", 1, Notations(Slur("number=\"8\" type=\"continue\""))) +
      Note("F5", 4, "quarter", 1, Notations(Slur("number=\"8\" type=\"stop\""))) +
      "<backup><duration>16</duration></backup>" + Note("G4", 16, "whole", 2);
  Import(first, second);
  EXPECT_EQ("C5/4(( D5/4)( E5/4(( F5/4)", builder.Describe(1, 1, 1));
  EXPECT_EQ("C5/4))) D5/4 E5/4 F5/4", builder.Describe(1, 2, 1));
  EXPECT_EQ("G4/1", builder.Describe(1, 1, 2));
  std::vector<std::string> shapes;
  for (const simhost::EntryShape& shape : document.EntryShapes()) {
    simhost::EntryPlace start, end;
    ASSERT_TRUE(document.FindEntry(shape.startEntry, &start));
    ASSERT_TRUE(document.FindEntry(shape.endEntry, &end));
    shapes.push_back(std::to_string(start.layer.measure) + "." + std::to_string(start.index) + "-" +
                     std::to_string(end.layer.measure) + "." + std::to_string(end.index) + ":" +
                     std::to_string(shape.type));
  }
  std::sort(shapes.begin(), shapes.end());
  EXPECT_EQ((std::vector<std::string>{"1.0-1.1:8", "1.0-2.0:1", "1.1-2.0:15", "1.2-1.3:0", "1.2-2.0:16"}), shapes);
  // Written back unchanged: the slurs the host holds and those it does not, each once.
  const std::string text = WrittenBack();
  EXPECT_EQ(8, Occurrences(text, "type=\"start\""));
  EXPECT_EQ(7, Occurrences(text, "type=\"stop\""));
  EXPECT_EQ(1, Occurrences(text, "type=\"continue\""));
}

}  // namespace

// Printing the host's markings straight gives what putting them into an empty
// <notations> and printing that gives, for every kind of marking the host makes.
TEST(MxMarkingsPrint, PrintedMarkingsAreWhatTheirElementsPrint) {
  using musicxml::MxMarking;
  pugi::xml_document read;
  ASSERT_TRUE(read.load_string("<n><staccato placement=\"above\"/><fermata type=\"upright\">angled</fermata>"
                               "<slur type=\"stop\" number=\"3\" bezier-y=\"4\"/></n>",
                               pugi::parse_default | pugi::parse_embed_pcdata));
  const pugi::xml_node n = read.first_child();
  auto made = [](MxMarking::Kind kind, const char* name, const char* type) {
    MxMarking marking;
    marking.kind = kind;
    marking.name = name;
    marking.type = type;
    return marking;
  };
  MxMarking dashedBelow = made(MxMarking::Kind::kSlur, "slur", "start");
  dashedBelow.dashed = true;
  dashedBelow.placement = "below";
  dashedBelow.number = 12;
  MxMarking above = made(MxMarking::Kind::kSlur, "slur", "stop");
  above.placement = "above";
  MxMarking readStaccato = made(MxMarking::Kind::kArticulation, "", "");
  readStaccato.source = n.child("staccato");
  MxMarking readFermata = made(MxMarking::Kind::kFermata, "", "");
  readFermata.source = n.child("fermata");
  MxMarking readSlur = made(MxMarking::Kind::kSlur, "", "");
  readSlur.source = n.child("slur");
  const std::vector<std::vector<MxMarking>> cases = {
      {made(MxMarking::Kind::kArticulation, "staccato", "")},
      {made(MxMarking::Kind::kFermata, "fermata", "inverted"), made(MxMarking::Kind::kFermata, "fermata", "")},
      {dashedBelow, made(MxMarking::Kind::kArticulation, "tenuto", ""), above,
       made(MxMarking::Kind::kArticulation, "accent", "")},
      {readSlur, readStaccato, readFermata, made(MxMarking::Kind::kSlur, "slur", "start")},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    pugi::xml_document built;
    pugi::xml_node notations = built.append_child("notations");
    musicxml::WriteMarkings(cases[i], notations);
    musicxml::MxXmlText expected;
    expected.Copy(notations, 4);
    musicxml::MxXmlText printed;
    printed.Open("notations", 4);
    musicxml::PrintMarkings(cases[i], 5, &printed);
    printed.Close("notations", 4);
    EXPECT_EQ(std::string(expected.Data(), expected.Size()), std::string(printed.Data(), printed.Size()))
        << "case " << i;
  }
}

// Markings read from one <notations> are written in the order the file had
// them, the articulations together where the first one stood; any other list
// (a marking the host made, markings of two notes) writes the articulations first.
TEST(MxMarkingsOrder, MarkingsReadTogetherAreWrittenInTheirOrder) {
  using musicxml::MxMarking;
  pugi::xml_document read;
  ASSERT_TRUE(read.load_string("<note><notations><slur type=\"stop\" number=\"1\"/><articulations><accent/>"
                               "</articulations><fermata/><articulations><tenuto/></articulations></notations>"
                               "<notations><staccato/></notations></note>"));
  const pugi::xml_node first = read.first_child().first_child();
  auto marking = [](MxMarking::Kind kind, pugi::xml_node source) {
    MxMarking made;
    made.kind = kind;
    made.source = source;
    return made;
  };
  const MxMarking accent = marking(MxMarking::Kind::kArticulation, first.child("articulations").child("accent"));
  const MxMarking tenuto = marking(MxMarking::Kind::kArticulation, first.last_child().child("tenuto"));
  const MxMarking fermata = marking(MxMarking::Kind::kFermata, first.child("fermata"));
  const MxMarking slur = marking(MxMarking::Kind::kSlur, first.child("slur"));
  const MxMarking otherNote = marking(MxMarking::Kind::kArticulation, first.next_sibling().child("staccato"));
  MxMarking madeSlur = marking(MxMarking::Kind::kSlur, pugi::xml_node());
  madeSlur.name = "slur";
  madeSlur.type = "start";
  madeSlur.number = 2;
  struct Case {
    std::vector<MxMarking> markings;  // as the export lists them: articulations and fermatas, then slurs
    const char* written;
  };
  const Case cases[] = {
      {{accent, fermata, tenuto, slur},
       "<slur type=\"stop\" number=\"1\"/><articulations><accent/><tenuto/></articulations><fermata/>"},
      {{fermata, accent}, "<articulations><accent/></articulations><fermata/>"},
      {{fermata, accent, madeSlur},
       "<articulations><accent/></articulations><fermata/><slur type=\"start\" number=\"2\"/>"},
      {{fermata, otherNote, slur},
       "<articulations><staccato/></articulations><fermata/><slur type=\"stop\" number=\"1\"/>"},
      {{slur}, "<slur type=\"stop\" number=\"1\"/>"},
  };
  for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    std::vector<MxMarking> markings = cases[i].markings;
    musicxml::OrderMarkings(&markings);
    pugi::xml_document built;
    pugi::xml_node notations = built.append_child("notations");
    musicxml::WriteMarkings(markings, notations);
    std::ostringstream written;
    for (pugi::xml_node child : notations.children()) child.print(written, "", pugi::format_raw);
    EXPECT_EQ(cases[i].written, written.str()) << "case " << i;
  }
}

// The set of held elements answers for exactly the nodes put in, as it grows
// past many times its first size, and for no node of another document.
TEST(MxNodeSetTest, HoldsExactlyTheNodesPutIn) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("notations");
  std::vector<pugi::xml_node> elements;
  for (int i = 0; i < 3000; ++i) elements.push_back(root.append_child(i % 2 == 0 ? "staccato" : "slur"));
  musicxml::MxNodeSet held;
  EXPECT_TRUE(held.empty());
  for (std::size_t i = 0; i < elements.size(); i += 3) held.insert(elements[i]);
  held.insert(elements[0]);  // again: still once
  held.insert(pugi::xml_node());  // no node: not held
  EXPECT_EQ(held.size(), (elements.size() + 2) / 3);
  for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(held.count(elements[i]), i % 3 == 0 ? 1u : 0u) << i;
  EXPECT_EQ(held.count(pugi::xml_node()), 0u);
  EXPECT_EQ(held.count(root), 0u);
  pugi::xml_document other;
  EXPECT_EQ(held.count(other.append_child("staccato")), 0u);
}
