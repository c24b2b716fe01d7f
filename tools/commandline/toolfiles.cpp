/*
 * Wraps the POSIX and stream calls the tool's units share: a temporary folder tied to an object's
 * life, whole-file reads and writes in binary mode, and a write loop for descriptors.
 */
#include "tools/commandline/toolfiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tools {

TemporaryFolder::~TemporaryFolder() {
  // The error_code overload keeps remove_all from throwing inside a destructor.
  std::error_code ignored;
  if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
}

bool TemporaryFolder::Make(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer; it then
  // becomes the folder's path.
  if (mkdtemp(&pattern[0]) == nullptr) return false;
  _path = pattern;
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return false;
  std::stringstream buffer;
  buffer << stream.rdbuf();
  *bytes = buffer.str();
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream stream(path, std::ios::binary);
  stream << bytes;
  return bool(stream);
}

bool WriteToDescriptor(int descriptor, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin without progress.
    if (count <= 0) return false;
    written += std::size_t(count);
  }
  return true;
}

}  // namespace tools
