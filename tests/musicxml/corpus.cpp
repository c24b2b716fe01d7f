/*
 * Finds the MusicXML corpus files, runs xmllint over them in one shell command to learn which ones
 * validate, and compares a text with pugixml's own printing of it. FilesIn and FolderEntries list
 * folders through opendir and readdir. Quoted wraps every path and schema argument for the shell
 * before ValidateWithSchema builds its command line. The corpus folder and the xmllint command
 * come from the ZK_CORPUS_DIR and ZK_XMLLINT macros, so both must be defined for this to compile.
 */
#include "tests/musicxml/corpus.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

namespace testsupport {
namespace {

// Keeps names ending in .xml, .musicxml or .mxl, prefixes them with the folder and sorts them by
// full path; a folder that cannot be opened gives an empty list, not a failure.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return files;
  while (dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && (name.rfind(".xml") == name.size() - 4 || name.rfind(".musicxml") == name.size() - 9 ||
                            name.rfind(".mxl") == name.size() - 4))
      files.push_back(folder + "/" + name);
  }
  closedir(directory);
  std::sort(files.begin(), files.end());
  return files;
}

// Wraps text in single quotes for a POSIX shell. Each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string CorpusDir() { return ZK_CORPUS_DIR; }

// Each folder is sorted on its own and all edge files follow all real ones, so a missing folder
// drops only its own files.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files = FilesIn(CorpusDir() + "/real");
  const std::vector<std::string> edge = FilesIn(CorpusDir() + "/edge");
  files.insert(files.end(), edge.begin(), edge.end());
  return files;
}

// With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path comes back.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::vector<bool> ValidateWithSchema(const std::vector<std::string>& files, std::string* errors) {
  // Every file starts as invalid, so with an empty list, a pipe that fails to open, or a file
  // xmllint never reports, the answer stays false.
  std::vector<bool> valid(files.size(), false);
  if (files.empty()) return valid;
  const std::string schema = CorpusDir() + "/musicxml-schema";
  // All files go to one xmllint run. --nonet and the catalog keep schema lookups on local files,
  // and 2>&1 folds diagnostics into the stream read below.
  std::string command = "XML_CATALOG_FILES=" + Quoted(schema + "/catalog.xml") + " " + ZK_XMLLINT +
                        " --nonet --noout --schema " + Quoted(schema + "/musicxml.xsd");
  for (const std::string& file : files) command += " " + Quoted(file);
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return valid;
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  *errors = output;
  std::istringstream lines(output);
  std::string line;
  // A file counts as valid only when a line is exactly its path, as passed in, followed by "
  // validates"; every other line shows up only in errors.
  while (std::getline(lines, line))
    for (std::size_t i = 0; i < files.size(); ++i)
      if (line == files[i] + " validates") valid[i] = true;
  return valid;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* directory = opendir(folder.c_str())) {
    while (dirent* entry = readdir(directory))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(directory);
  }
  return names;
}

std::string DifferenceFromPugixmlPrint(const std::string& text) {
  pugi::xml_document document;
  // The declaration, doctype and single whitespace-only text flags keep those nodes in the tree so
  // they are printed again; without them a matching file would differ on its first lines.
  const unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                         pugi::parse_ws_pcdata_single;
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), flags);
  if (!parsed) return std::string("not well-formed: ") + parsed.description();
  std::ostringstream printed;
  document.save(printed, "  ", pugi::format_default, pugi::encoding_utf8);
  std::istringstream given(text);
  std::istringstream expected(printed.str());
  std::string givenLine;
  std::string expectedLine;
  // Lines count from 1. The loop ends only when both streams run out together, or at the first
  // line that differs or exists on one side only.
  for (int line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(given, givenLine));
    const bool moreExpected = static_cast<bool>(std::getline(expected, expectedLine));
    if (!more && !moreExpected) return std::string();
    if (more != moreExpected || givenLine != expectedLine)
      return "line " + std::to_string(line) + ": \"" + givenLine + "\", pugixml prints \"" + expectedLine + "\"";
  }
}

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps the bytes unchanged, with no newline translation, so a comparison with
  // pugixml's print sees the file exactly as stored.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ShellQuoted(const std::string& text) { return Quoted(text); }

}  // namespace testsupport
