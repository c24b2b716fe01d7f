// Small file helpers the tool's units share: a private temporary folder that
// removes itself, whole files read and written, bytes written to a descriptor.
#pragma once

#include <string>

namespace tools {

// A folder under $TMPDIR (or /tmp) made for one run, removed with everything
// in it when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();
  // Makes the folder, named PREFIX-XXXXXX; false (errno says why) when it cannot.
  bool Make(const std::string& prefix);
  const std::string& Path() const { return _path; }

 private:
  std::string _path;
};

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);

// Writes a whole file, replacing it; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Writes all the bytes to a descriptor, going on after interruptions; false when it cannot.
bool WriteToDescriptor(int descriptor, const std::string& bytes);

}  // namespace tools
