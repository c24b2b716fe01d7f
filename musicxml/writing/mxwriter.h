// Writes the in-memory score as a MusicXML 4.0 score-partwise document,
// plain or compressed (.mxl), and writes files atomically.
#pragma once

#include <string>

#include "musicxml/score/mxresult.h"
#include "musicxml/score/mxscore.h"

namespace musicxml {

class MxWriter {
 public:
  // Answers the score as MusicXML text; fails when a time value cannot be
  // written in whole divisions.
  static MxResult WriteText(const MxScore& score, std::string* text);

  // Streams the score as MusicXML text to `out`, a piece at a time; on failure
  // what was already given to `out` is a part of the document only.
  static MxResult Write(const MxScore& score, pugi::xml_writer* out);

  // Answers whether the score can be written, without keeping the text.
  static MxResult Check(const MxScore& score);

  // Writes the score to `path` (compressed when it ends in .mxl) as
  // MxOutputFile does: through a temporary file beside it that is renamed into
  // place only when complete, or straight into a special file; on failure
  // what was at `path` stays and nothing is left beside it.
  static MxResult WriteFile(const MxScore& score, const std::string& path);

  // Writes bytes to `path` the same atomic way.
  static MxResult WriteBytes(const std::string& bytes, const std::string& path);

  // Answers the bytes of the file `path` would receive (.mxl: an archive).
  static MxResult Serialise(const MxScore& score, const std::string& path, std::string* bytes);

 private:
  static MxResult WritePart(const MxScore& score, const MxPart& part, pugi::xml_writer* out);
};

}  // namespace musicxml
