/*
 * Checks, before anything is written, that a run's output files do not collide with each other or
 * with an input, and that their folders accept a new file. Collisions are found by turning each
 * path into a key. An existing file's key is its device and inode. A file not yet made gets its
 * resolved folder plus the remaining name. This way different spellings of the same place match.
 * Special files, "-" and "" get no key and never clash.
 */
#include "tools/commandline/destinations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>

#include "musicxml/writing/mxoutputfile.h"

namespace tools {
namespace {

// "a/b.xml" gives "a", "/b.xml" gives "/", and a bare "b.xml" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Answers what identifies the file a path names, existing or not: the
// device and inode of an existing file, else the real folder and the name.
// "" for what is not a file to clash over: "-", nothing, or a special file.
std::string FileKey(const std::string& path) {
  if (path.empty() || path == "-" || musicxml::MxOutputFile::IsSpecial(path)) return std::string();
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  // The nearest folder that exists, resolved, and the rest of the path as given.
  std::string rest = path.substr(path.find_last_of('/') + 1);
  std::string folder = FolderOf(path);
  char real[PATH_MAX];
  // Walks up until a folder resolves. For "out/new/x.xml" with only "out" existing, "out/new"
  // fails, rest becomes "new/x.xml", and "out" resolves, giving "path " plus out's real path plus
  // "/new/x.xml". If even "." or "/" fails, the path is used as given.
  while (realpath(folder.c_str(), real) == nullptr) {
    if (folder == "." || folder == "/") return "path " + path;
    rest = folder.substr(folder.find_last_of('/') + 1) + "/" + rest;
    folder = FolderOf(folder);
  }
  return "path " + std::string(real) + "/" + rest;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string CheckSameFiles(const std::vector<std::string>& inputs, const std::vector<Destination>& destinations) {
  std::map<std::string, std::string> inputOf;
  for (const std::string& input : inputs) {
    const std::string key = FileKey(input);
    // emplace keeps the first input for a key, so an input named twice is reported under its first
    // spelling.
    if (!key.empty()) inputOf.emplace(key, input);
  }
  std::map<std::string, const Destination*> written;
  for (const Destination& destination : destinations) {
    const std::string key = FileKey(destination.path);
    if (key.empty()) continue;
    const auto input = inputOf.find(key);
    // The input check comes before the pairwise one, so a destination that is both an input and a
    // duplicate is reported as the input.
    if (input != inputOf.end())
      return destination.what + " " + destination.path + " is the input " + input->second +
             "; the input is never overwritten";
    const auto placed = written.emplace(key, &destination);
    if (!placed.second) {
      const Destination& first = *placed.first->second;
      return first.what + " " + first.path + " and " + destination.what + " " + destination.path +
             " are the same file";
    }
  }
  return std::string();
}

std::string CheckWritable(const std::string& path) {
  if (musicxml::MxOutputFile::IsSpecial(path)) return std::string();
  struct stat info;
  // An existing folder is refused. An existing file is not looked at further here; only its
  // folder's write permission is checked.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return path + " is a folder";
  const std::string folder = FolderOf(path);
  if (stat(folder.c_str(), &info) != 0) return "the folder " + folder + " does not exist";
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (access(folder.c_str(), W_OK) != 0) return "the folder " + folder + " is not writable";
  return std::string();
}

std::string CheckDestinations(const std::vector<Destination>& destinations) {
  for (const Destination& destination : destinations) {
    if (destination.path.empty() || destination.path == "-") continue;
    struct stat info;
    const std::string folder = FolderOf(destination.path);
    // A destination in a folder the run will create is checked through that folder. For
    // "pages/a.html" with "pages" missing, CheckWritable("pages") tests that the current folder
    // accepts a new entry.
    const bool folderLater = destination.inNewFolder && stat(folder.c_str(), &info) != 0;
    const std::string problem = CheckWritable(folderLater ? folder : destination.path);
    if (!problem.empty()) return destination.path + ": cannot write " + destination.what + ": " + problem;
  }
  return std::string();
}

}  // namespace tools
