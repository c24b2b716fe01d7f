// An output file written so that a failed or interrupted run leaves what was
// there before. A regular file (or a new one) is written to a temporary file
// beside it and renamed into place only when complete; the new file keeps the
// old one's permissions and, where the user may, its owner. A symbolic link
// is written through: its target is replaced and the link stays. Anything
// that is not a regular file (/dev/null, a named pipe), and whatever lies
// under /dev or /proc (/dev/stdout), is written straight into. An output with other hard links becomes a new file:
// the other names keep the old content.
#pragma once

#include <cstddef>
#include <string>

#include <pugixml.hpp>

#include "musicxml/score/mxresult.h"

namespace musicxml {

class MxOutputFile : public pugi::xml_writer {
 public:
  explicit MxOutputFile(const std::string& path);
  ~MxOutputFile() override;
  MxOutputFile(const MxOutputFile&) = delete;
  MxOutputFile& operator=(const MxOutputFile&) = delete;

  // Opens the file (or its temporary file) for writing.
  MxResult Open();
  void write(const void* data, std::size_t size) override;
  // Finishes the file and puts it in place; on failure the old file is untouched.
  MxResult Commit();

  // Answers whether `path` is written straight into rather than replaced: an
  // existing file that is not a regular file or a folder, or a name under
  // /dev or /proc (/dev/stdout may lead to the regular file a shell opened).
  static bool IsSpecial(const std::string& path);

  // Removes the temporary file of a write in progress, if any. Safe to call
  // from a signal handler: the tool calls it on the signals it catches.
  static void RemoveUnfinished();

 private:
  void Flush();
  void WriteOut(const char* data, std::size_t size);
  MxResult Failure(const char* what, int error) const;

  std::string _path;       // as the user gave it, for messages
  std::string _target;     // the file that receives the output (a link's target)
  std::string _temporary;  // "" when written straight into the target
  std::string _buffer;
  int _descriptor = -1;
  int _error = 0;
  bool _committed = false;
};

}  // namespace musicxml
