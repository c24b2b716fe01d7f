/*
 * Stores the uploads of one page request in a private temporary folder, explodes each through a
 * leased service and gathers a JSON entry per upload into one answer. ExplodeUploads first checks
 * every name with UploadName and HasScoreExtension and writes each accepted upload into a numbered
 * subfolder. It then hands those uploads to the service one by one, and ResultJson reads each
 * result and its optional pictures back from that subfolder, sending the result's bytes as Base64.
 * A refused upload still gets an entry, which carries its refusal as the error.
 */
#include "tools/page/pageexplode.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/report/explodereport.h"
#include "tools/report/reportjson.h"
#include "tools/commandline/toolfiles.h"

namespace tools {
namespace {

const char* const kScoreExtensions[] = {".musicxml", ".xml", ".mxl"};

std::string LinesJson(const std::vector<std::string>& lines) {
  std::string json = "[";
  // json starts as "[", so a size above 1 means an element is already in and needs a comma: ["a"]
  // becomes ["a","b"].
  for (const std::string& line : lines) json += (json.size() > 1 ? "," : "") + JsonString(line);
  return json + "]";
}

// Answers the JSON of one upload once its worker is done.
std::string ResultJson(const std::string& name, const std::string& folder, FileReport report, bool pictures) {
  std::string json = "{\"name\":" + JsonString(name);
  // A refused or failed upload answers only its name and error, and the name is added in front
  // only when the message lacks it, so "a.xml: not a MusicXML file" stays as it is.
  if (!report.done) {
    // As in a batch, every message names its file.
    if (report.error.find(name) == std::string::npos) report.error = name + ": " + report.error;
    return json + ",\"done\":false,\"error\":" + JsonString(report.error) + "}";
  }
  std::string result;
  // The result lies under the upload's own name in its subfolder, so this read must happen while
  // ExplodeUploads still holds the request folder.
  if (!ReadWholeFile(folder + "/" + kResultFolder + "/" + name, &result))
    return json + ",\"done\":false,\"error\":" + JsonString(name + ": the result could not be read back") + "}";
  // The report is given the bare upload name for both input and output, so its lines name the file
  // as it was uploaded.
  report.input = name;
  report.output = name;
  json += ",\"done\":true,\"lines\":" + LinesJson(FileReportLines(report)) + ",\"result\":" + JsonString(Base64(result));
  std::string html;
  std::string problem;
  // The pictures HTML is tried first and the problem file only when it is missing; when neither
  // exists a generic problem is set, and both fields are sent, with one of them empty.
  if (pictures && !ReadWholeFile(folder + "/" + kPicturesFile, &html) &&
      !ReadWholeFile(folder + "/" + kPicturesProblemFile, &problem))
    problem = "the pictures were not made";
  if (pictures) json += ",\"pictures\":" + JsonString(html) + ",\"picturesProblem\":" + JsonString(problem);
  return json + "}";
}

}  // namespace

std::string UploadName(const std::string& given) {
  const std::size_t separator = given.find_last_of("/\\");
  const std::string name = separator == std::string::npos ? given : given.substr(separator + 1);
  // Refuses empty names, "." and "..", any leading dot and anything over 200 bytes;
  // "C:\scores\a.xml" gives "a.xml", while "dir/" gives "" and is refused.
  if (name.empty() || name == "." || name == ".." || name.size() > 200 || name[0] == '.') return std::string();
  for (char c : name)
    if (std::iscntrl(static_cast<unsigned char>(c)) != 0) return std::string();
  return name;
}

bool HasScoreExtension(const std::string& name) {
  std::string lower;
  // The comparison runs on a lowercased copy, so "Song.MXL" matches ".mxl".
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* extension : kScoreExtensions) {
    const std::string ending = extension;
    // The name must be strictly longer than the extension, so a bare ".xml" does not count.
    if (lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  return false;
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Four characters for every started group of three bytes: 4 bytes reserve 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    // Up to three bytes are packed big-endian into a 24-bit group, and missing bytes stay zero.
    std::uint32_t group = std::uint32_t(std::uint8_t(bytes[at])) << 16;
    if (left > 1) group |= std::uint32_t(std::uint8_t(bytes[at + 1])) << 8;
    if (left > 2) group |= std::uint32_t(std::uint8_t(bytes[at + 2]));
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    // A short last group is padded: one byte left gives two '=', two bytes give one; the single
    // byte "M" gives "TQ==".
    text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string ExplodeUploads(ExplodeServices::Lease* service, const std::vector<std::string>& arguments,
                           const std::vector<Upload>& uploads, bool pictures, std::string* problem) {
  // Every file of the request, and every temporary file of its workers, goes in here.
  TemporaryFolder request;
  if (!request.Make("explode-page")) {
    *problem = std::string("cannot make a folder for the request (") + std::strerror(errno) + ")";
    return std::string();
  }
  // Each upload gets a folder of its own, so that two files of one name do not meet.
  std::vector<std::string> folders(uploads.size());
  std::vector<std::string> names(uploads.size());
  std::vector<std::string> refused(uploads.size());
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    names[i] = UploadName(uploads[i].name);
    // Subfolders are numbered from 1 by upload position, so two uploads named alike never share a
    // path.
    folders[i] = request.Path() + "/" + std::to_string(i + 1);
    // The first failing check wins. The refusal is recorded rather than returned, so the other
    // uploads still run, and a bad name is quoted as the browser sent it.
    if (names[i].empty())
      refused[i] = "\"" + uploads[i].name + "\" is not a usable file name";
    else if (!HasScoreExtension(names[i]))
      refused[i] = names[i] + ": not a MusicXML file (.musicxml, .xml or .mxl)";
    else if (!std::filesystem::create_directories(folders[i] + "/" + kResultFolder) ||
             !WriteWholeFile(folders[i] + "/" + names[i], uploads[i].bytes))
      refused[i] = names[i] + ": the upload could not be stored";
  }
  std::vector<std::string> results(uploads.size());
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    FileReport report;
    report.error = refused[i];
    // Only uploads with no refusal reach the service, and they run one after another on the same
    // lease.
    if (refused[i].empty()) report = service->Explode(ExplodeJob{arguments, folders[i], names[i], pictures});
    // An unusable name falls back to the browser's name, so the page can still match the entry to
    // its file.
    results[i] = ResultJson(names[i].empty() ? uploads[i].name : names[i], folders[i], std::move(report), pictures);
  }
  std::string json = "{\"files\":[";
  // Entries keep the order of the uploads.
  for (std::size_t i = 0; i < results.size(); ++i) json += (i > 0 ? "," : "") + results[i];
  return json + "]}";
}

}  // namespace tools
