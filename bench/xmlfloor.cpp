// The least a MusicXML tool does: parse the input and save it again, with
// pugixml and nothing else. bench/scale.sh measures the tool against it.
//   xmlfloor INPUT OUTPUT
#include <cstdio>

#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xmlfloor INPUT OUTPUT\n");
    return 2;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(argv[1]);
  if (!parsed) {
    std::fprintf(stderr, "xmlfloor: %s: %s\n", argv[1], parsed.description());
    return 1;
  }
  if (!document.save_file(argv[2])) {
    std::fprintf(stderr, "xmlfloor: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
