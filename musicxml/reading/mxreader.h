// Reads MusicXML score-partwise documents (.musicxml, .xml, and compressed
// .mxl) into the in-memory score. Errors are results that name the file and,
// where there is one, the line.
#pragma once

#include <cstddef>
#include <string>

#include "musicxml/score/mxresult.h"
#include "musicxml/score/mxscore.h"

namespace musicxml {

class MxReader {
 public:
  // Reads the file at `path` into `score`; answers why it could not (the score is then unspecified).
  static MxResult ReadFile(const std::string& path, MxScore* score);

  // Reads a document (or a zip archive, recognised by its first bytes) held
  // in memory; `name` stands for the file in messages.
  static MxResult ReadMemory(const std::string& bytes, const std::string& name, MxScore* score);

 private:
  // Reads the bytes of a file: a zip archive, or a document unless the name says it is an archive.
  static MxResult ReadFileBytes(const std::string& bytes, const std::string& path, MxScore* score);
  static MxResult ReadDocument(const std::string& text, MxScore* score);
  // Parses `text` in place: a buffer from pugixml's allocator, which the score's document takes over.
  static MxResult ReadDocument(char* text, std::size_t size, MxScore* score);
  static MxResult ReadPart(MxScore* score, pugi::xml_node element, MxPart* part);
};

}  // namespace musicxml
