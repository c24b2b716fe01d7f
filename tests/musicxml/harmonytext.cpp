/*
 * Builds MusicXML <harmony> text, puts chord symbols into a score through pugixml, and reads them
 * back out as raw text for comparison. Harmony uses Pitch for its root and bass. WithChordSymbols
 * parses the score, inserts copies of Harmony's output and saves the result with two-space
 * indentation. HarmonyTexts prints each harmony without indentation, so texts from documents
 * indented differently can still be compared.
 */
#include "tests/musicxml/harmonytext.h"

#include <pugixml.hpp>
#include <sstream>

namespace testsupport {
namespace {

// The first character is the step. A second character '#' gives alter 1 and any other gives -1, so
// "Bb" yields step B and alter -1.
std::string Pitch(const std::string& prefix, const std::string& name) {
  std::string text = "<" + prefix + "-step>" + name.substr(0, 1) + "</" + prefix + "-step>";
  if (name.size() > 1) {
    const int alter = name[1] == '#' ? 1 : -1;
    text += "<" + prefix + "-alter>" + std::to_string(alter) + "</" + prefix + "-alter>";
  }
  return text;
}

}  // namespace

std::string Harmony(const std::string& root, const std::string& kind, const std::string& bass, int offset, int staff) {
  std::string text = "<harmony><root>" + Pitch("root", root) + "</root><kind>" + kind + "</kind>";
  if (!bass.empty()) text += "<bass>" + Pitch("bass", bass) + "</bass>";
  if (offset != 0) text += "<offset>" + std::to_string(offset) + "</offset>";
  if (staff != 0) text += "<staff>" + std::to_string(staff) + "</staff>";
  return text + "</harmony>";
}

std::string WithChordSymbols(const std::string& score, int every, std::vector<InsertedHarmony>* inserted) {
  static const char* const kRoots[] = {"C", "G", "Bb", "F#", "E", "Ab", "D"};
  static const char* const kKinds[] = {"major", "minor-seventh", "dominant", "diminished", "suspended-fourth"};
  pugi::xml_document document;
  if (!document.load_string(score.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype))
    return std::string();
  pugi::xml_node part = document.document_element().child("part");
  int staves = 1;
  for (pugi::xml_node measure : part.children("measure"))
    if (pugi::xml_node count = measure.child("attributes").child("staves")) staves = count.text().as_int(1);
  int number = 0, made = 0;
  for (pugi::xml_node measure : part.children("measure")) {
    ++number;
    // With every = 2, measures 1, 3, 5, ... get a chord symbol on staff 1, and measures 1, 5, 9,
    // ... also get one on the last staff.
    if ((number - 1) % every != 0) continue;
    std::vector<int> onStaves = {1};
    if (staves > 1 && (number - 1) % (2 * every) == 0) onStaves.push_back(staves);
    // Taken once per measure, so both inserted harmonies go before the measure's original first
    // child, with staff 1 first.
    pugi::xml_node before = measure.first_child();
    for (int staff : onStaves) {
      const std::string text =
          Harmony(kRoots[made % 7], kKinds[made % 5], made % 3 == 0 ? "E" : "", 0, staves > 1 ? staff : 0);
      ++made;
      pugi::xml_document fragment;
      fragment.load_string(text.c_str());
      measure.insert_copy_before(fragment.first_child(), before);
      inserted->push_back(InsertedHarmony{number, staff, text});
    }
  }
  std::ostringstream out;
  document.save(out, "  ");
  return out.str();
}

std::vector<std::string> HarmonyTexts(const std::string& score) {
  pugi::xml_document document;
  document.load_string(score.c_str());
  std::vector<std::string> texts;
  for (pugi::xpath_node found : document.select_nodes("//harmony")) {
    std::ostringstream out;
    // format_raw prints without indentation or newlines, so the text does not depend on how the
    // document was indented.
    found.node().print(out, "", pugi::format_raw);
    texts.push_back(out.str());
  }
  return texts;
}

}  // namespace testsupport
