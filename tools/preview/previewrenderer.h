// The engraver of previews: tools/preview/render.js run under Node.js with
// the verovio package. The build links that folder beside the tool as
// explode-layers-preview/, and the tool looks for it there, beside its own
// program file.
#pragma once

#include <string>

namespace tools {

class PreviewRenderer {
 public:
  // Finds the renderer script beside the running program, Node.js on the
  // PATH and the verovio package beside the script; answers "" or which
  // piece is missing and how to get it.
  std::string Find();

  // Engraves every NAME.musicxml in `folder` as NAME.svg (or NAME.error for
  // an excerpt it cannot engrave); answers "" or why the renderer could not
  // run at all. Find must have succeeded.
  std::string Render(const std::string& folder) const;

  // Answers the folder the renderer is looked for in: explode-layers-preview beside the program.
  static std::string Folder();

 private:
  std::string _node;
  std::string _script;
};

}  // namespace tools
