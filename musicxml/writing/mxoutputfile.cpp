#include "musicxml/writing/mxoutputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace musicxml {
namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 20;
constexpr int kMaxLinks = 40;

// The temporary file being written, for RemoveUnfinished: a fixed buffer,
// since a signal handler may read it at any moment (one write at a time per process).
char gUnfinished[4096];
volatile std::sig_atomic_t gHasUnfinished = 0;

void SetUnfinished(const std::string& path) {
  gHasUnfinished = 0;
  if (path.empty() || path.size() >= sizeof gUnfinished) return;
  std::memcpy(gUnfinished, path.c_str(), path.size() + 1);
  gHasUnfinished = 1;
}

// Answers the file a path finally names, following symbolic links (a link
// whose target does not exist yet names that target).
std::string FollowLinks(std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), &target[0], target.size());
    if (length <= 0) return path;
    target.resize(std::size_t(length));
    const std::size_t slash = path.find_last_of('/');
    path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  return path;
}

}  // namespace

MxOutputFile::MxOutputFile(const std::string& path) : _path(path), _target(FollowLinks(path)) {}

MxOutputFile::~MxOutputFile() {
  if (_descriptor >= 0) close(_descriptor);
  if (!_committed && !_temporary.empty()) {
    gHasUnfinished = 0;
    unlink(_temporary.c_str());
  }
}

bool MxOutputFile::IsSpecial(const std::string& path) {
  if (path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0) return true;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

void MxOutputFile::RemoveUnfinished() {
  if (gHasUnfinished != 0) unlink(gUnfinished);
}

MxResult MxOutputFile::Failure(const char* what, int error) const {
  return MxResult::Fail(MxStatus::kWriteError, std::string(what) + " (" + std::strerror(error) + ")", _path);
}

MxResult MxOutputFile::Open() {
  struct stat old;
  const bool exists = stat(_target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Failure("cannot write the output file", EISDIR);
  if (IsSpecial(_path)) {
    _descriptor = open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (_descriptor < 0) return Failure("cannot open the output file", errno);
    _buffer.reserve(kBufferSize);
    return MxResult();
  }
  std::string pattern = _target + ".tmp-XXXXXX";
  _descriptor = mkstemp(&pattern[0]);
  if (_descriptor < 0) return Failure("cannot create the output file", errno);
  _temporary = pattern;
  SetUnfinished(_temporary);
  if (exists) {
    // The replacement keeps the old file's permissions and, where allowed, its owner.
    if (fchown(_descriptor, old.st_uid, old.st_gid) != 0) {
      // Only the owner's own group may be kept by a user who is not root; the mode is kept all the same.
    }
    fchmod(_descriptor, old.st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(_descriptor, 0666 & ~mask);
  }
  _buffer.reserve(kBufferSize);
  return MxResult();
}

void MxOutputFile::write(const void* data, std::size_t size) {
  if (_buffer.size() + size > kBufferSize) Flush();
  if (size >= kBufferSize)
    WriteOut(static_cast<const char*>(data), size);
  else
    _buffer.append(static_cast<const char*>(data), size);
}

MxResult MxOutputFile::Commit() {
  Flush();
  const bool closed = close(_descriptor) == 0;
  const int closeError = errno;
  _descriptor = -1;
  if (_error != 0 || !closed) return Failure("cannot write the output file", _error != 0 ? _error : closeError);
  if (!_temporary.empty() && std::rename(_temporary.c_str(), _target.c_str()) != 0)
    return Failure("cannot put the output file in place", errno);
  _committed = true;
  gHasUnfinished = 0;
  return MxResult();
}

void MxOutputFile::Flush() {
  WriteOut(_buffer.data(), _buffer.size());
  _buffer.clear();
}

void MxOutputFile::WriteOut(const char* data, std::size_t size) {
  std::size_t written = 0;
  while (_error == 0 && written < size) {
    const ssize_t count = ::write(_descriptor, data + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) _error = count < 0 ? errno : ENOSPC;
    if (count > 0) written += std::size_t(count);
  }
}

}  // namespace musicxml
