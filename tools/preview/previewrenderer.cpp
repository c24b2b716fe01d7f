/*
 * Finds and runs the external engraver. Find records the Node.js program and the render.js script
 * beside the tool, and Render uses both, so Find must succeed first. Render runs node on a folder
 * in a child process, sends the child's output to a log file in that folder and waits for it. It
 * then deletes the log and, when the exit was not clean, reports the log's last line.
 */
#include "tools/preview/previewrenderer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tools {
namespace {

bool IsFile(const std::string& path) {
  struct stat info;
  // stat follows links, and only regular files count, so a folder named node is passed over.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Answers the first executable called `name` on the PATH, or "".
std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  // With no PATH set, this fixed list of folders is searched.
  std::stringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry stands for the current folder, as in shell lookup.
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
  const std::size_t newline = trimmed.find_last_of('\n');
  return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

}  // namespace

std::string PreviewRenderer::Folder() {
  char buffer[PATH_MAX];
  // readlink does not end the text with a zero, so its length builds the string; when it fails the
  // folder name is taken relative to the current folder.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "explode-layers-preview";
  const std::string program(buffer, std::size_t(length));
  // The cut keeps the final slash, so /opt/tool/x gives /opt/tool/explode-layers-preview.
  return program.substr(0, program.find_last_of('/') + 1) + "explode-layers-preview";
}

std::string PreviewRenderer::Find() {
  const std::string folder = Folder();
  _script = folder + "/render.js";
  if (!IsFile(_script)) return "the preview renderer " + _script + " is missing (the build links tools/preview there)";
  _node = OnPath("node");
  if (_node.empty()) _node = OnPath("nodejs");
  if (_node.empty()) return "Node.js (the program node) is not on the PATH; make deps installs it";
  if (!IsFile(folder + "/node_modules/verovio/package.json"))
    return "the verovio package is missing from " + folder + "/node_modules; make deps installs it";
  return std::string();
}

std::string PreviewRenderer::Render(const std::string& folder) const {
  const std::string log = folder + "/renderer.log";
  const pid_t child = fork();
  if (child < 0) return std::string("cannot start the preview renderer (") + std::strerror(errno) + ")";
  if (child == 0) {
    // In the child, output and errors both go to the log; when the log cannot be opened the child
    // keeps the parent's streams.
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
      close(output);
    }
    execl(_node.c_str(), _node.c_str(), _script.c_str(), folder.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit with 127 skips the exit handlers of the forked copy of
    // the parent.
    _exit(127);
  }
  int status = 0;
  // Retries a wait cut short by a signal.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream stream(log);
  std::stringstream text;
  text << stream.rdbuf();
  std::remove(log.c_str());
  // Only a normal exit with status 0 counts as success; a signal, or 127 from a failed execl, is
  // reported with the log's last line.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
  const std::string why = LastLine(text.str());
  return "the preview renderer failed" + (why.empty() ? std::string() : ": " + why);
}

}  // namespace tools
