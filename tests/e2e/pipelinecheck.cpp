/*
 * Runs one fuzz input through the whole pipeline and reports the first check that fails. The first
 * eight bytes choose the options, the selection and an injected host call failure; the remaining
 * bytes are parsed as MusicXML. RunPipeline reads and rewrites the score, imports it into a
 * freshly reset static host, runs the command and counts the entries in the later layers before
 * and after to tell whether the score changed. It then exports, writes and rereads the result and
 * compares sorted, layer-free note lists of input and output. Inputs that the reader, writer or
 * importer refuse end early with commandRan left false.
 */
#include "tests/e2e/pipelinecheck.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "musicxml/score/mxeventlist.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/host.h"
#include "tonaropdk/hostabi.h"
#include "zkexplodelayers/zkexports.h"

namespace e2e {
namespace {

// Size of the run prefix: bytes 0 to 7 steer the run, and the document starts at byte 8.
constexpr std::size_t kRunBytes = 8;
// Step for the selection offsets in ChooseRegion; byte values modulo 16 give 0 to 15 eighths.
constexpr std::int32_t kEighth = simhost::kQuarterNote / 2;

// One settings folder per combination of the three options, made once.
std::string SettingsFolder(bool duplicateUnisons, bool centerRests, bool wherePossible) {
  // Cached per process and indexed by the option bits, e.g. duplicate unisons plus where possible
  // gives 1 + 4 = 5.
  static std::string folders[8];
  std::string& folder = folders[(duplicateUnisons ? 1 : 0) + (centerRests ? 2 : 0) + (wherePossible ? 4 : 0)];
  // An empty slot means the folder was never made or an earlier attempt failed, so creation is
  // retried on the next call.
  if (folder.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/pipeline-run-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place; on failure the run gets an empty settings folder.
    if (mkdtemp(&pattern[0]) == nullptr) return std::string();
    std::ofstream options(pattern + "/zkpluginoptions.txt");
    options << "ZKEXPLODLAYERS_DUPLICATE_UNISONS=" << (duplicateUnisons ? 1 : 0) << "\n"
            << "ZKEXPLODELAYERS_CENTER_RESTS=" << (centerRests ? 1 : 0) << "\n"
            << "ZKEXPLODELAYERS_WHERE_POSSIBLE=" << (wherePossible ? 1 : 0) << "\n";
    // Kept only if the options file was written; otherwise the slot stays empty and an empty
    // string is returned.
    if (options) folder = pattern;
  }
  return folder;
}

// Answers the selection the run bytes choose over the document.
EREGION ChooseRegion(const std::uint8_t* run, const simhost::Document& document) {
  const int staves = document.StaffCount();
  const int measures = document.MeasureCount();
  // Needs nonzero staff and measure counts, which RunPipeline checks before the command. Example
  // with 3 staves: run[1] = 7 gives slot 1 + 7 % 3 = 2, and run[2] = 5 gives last slot min(3, 7) =
  // 3.
  const int firstSlot = 1 + run[1] % staves;
  const int lastSlot = std::min(staves, firstSlot + run[2]);
  const int firstMeasure = 1 + run[3] % measures;
  const int lastMeasure = std::min(measures, firstMeasure + run[4]);
  const std::int32_t start = std::int32_t(run[5] % 16) * kEighth;
  // A zero modulo 16 selects to the end of the measure, e.g. run[6] = 32, while run[6] = 17 ends
  // one eighth in.
  const std::int32_t end = run[6] % 16 == 0 ? kEndOfMeasure : std::int32_t(run[6] % 16) * kEighth;
  return simhost::Document::MakeRegion(std::int16_t(firstSlot), std::int16_t(lastSlot), std::int16_t(firstMeasure),
                                       std::int16_t(lastMeasure), start, end);
}

// Answers how many entries the layers after the first hold, over the whole document.
std::size_t EntriesBeyondLayer1(const simhost::Document& document) {
  std::size_t count = 0;
  // Layer numbers here are zero-based, so only entries from the second layer on are counted.
  for (const simhost::LayerPlace& place : document.FilledLayers())
    if (place.layer > 0) count += document.Entries(place).size();
  return count;
}

// Answers the first note of `needed` that `present` lacks ("" when none); both sorted.
std::string MissingNote(const std::vector<std::string>& needed, const std::vector<std::string>& present) {
  std::vector<std::string> missing;
  // Both lists must be sorted; repeats count by multiplicity, so a note present twice in needed
  // but once in present is reported missing.
  std::set_difference(needed.begin(), needed.end(), present.begin(), present.end(), std::back_inserter(missing));
  return missing.empty() ? std::string() : missing.front();
}

// Runs the command as the host does, on the selection the run bytes choose;
// answers "" or what went wrong.
std::string RunCommand(const std::uint8_t* run, simhost::Host& host) {
  // The version and init calls are made on every run, before the invoke.
  TonaroExtensionVersion(kTonaroFrameworkVersion);  // as the tool's host answers
  std::uint32_t flags = 0;
  TonaroExtensionInit(0, &flags);
  EREGION selection = ChooseRegion(run, host.document);
  host.document.SetSelection(selection);
  host.ClearCallLog();
  // Failures are armed after the selection is set and the call log is cleared, so only the
  // command's own calls can be refused.
  if (run[7] != 0) host.FailCall("*", 4u * run[7]);
  const std::int32_t result = TonaroExtensionInvoke(0, 0, &selection, 0);
  // Cleared before any checks so that export and later runs meet a host that answers normally.
  host.ClearFailures();
  if (result != 1) return "the command did not report success";
  // Every frame the command loaded must have been freed, even when a host call was refused.
  if (host.OutstandingFrames() != 0) return "the command left frames loaded";
  return std::string();
}

}  // namespace

PipelineRun RunPipeline(const std::uint8_t* data, std::size_t size) {
  PipelineRun outcome;
  // Too short to hold the run prefix: the default outcome, with commandRan false.
  if (size < kRunBytes) return outcome;
  const std::uint8_t* run = data;
  const std::string bytes(reinterpret_cast<const char*>(data + kRunBytes), size - kRunBytes);
  musicxml::MxScore score;
  if (!musicxml::MxReader::ReadMemory(bytes, "fuzz.musicxml", &score)) return outcome;
  // Scores the writer cannot write as they are say nothing about the command.
  std::string inputText;
  if (!musicxml::MxWriter::WriteText(score, &inputText)) return outcome;
  // Taken from the parsed input before import, as the reference for the final comparison.
  const std::vector<std::string> notesBefore = musicxml::MxEventList::NotesWithoutLayers(score);

  static simhost::Host host;
  // The document and settings are reset on each run so that nothing carries over in the shared
  // host.
  host.document = simhost::Document();
  host.settings = simhost::HostSettings();
  const bool duplicateUnisons = (run[0] & 1) != 0;
  host.settings.settingsFolder = SettingsFolder(duplicateUnisons, (run[0] & 2) != 0, (run[0] & 4) != 0);
  musicxml::MxHostBinding binding;
  const std::int16_t layers = std::int16_t(host.settings.maxLayersAnswer);
  if (!musicxml::MxHostImport::Import(score, layers, &host.document, &binding)) return outcome;
  // ChooseRegion divides by these counts, so an empty document stops here.
  if (host.document.StaffCount() == 0 || host.document.MeasureCount() == 0) return outcome;

  const std::size_t entriesBefore = EntriesBeyondLayer1(host.document);
  outcome.commandRan = true;
  outcome.finding = RunCommand(run, host);
  // Set even when the command failed; a change that leaves the count of later-layer entries equal
  // is not seen as a change.
  outcome.scoreChanged = EntriesBeyondLayer1(host.document) != entriesBefore;
  if (!outcome.finding.empty()) return outcome;

  // Stores the finding and returns a copy of the outcome, so each failed check is a single return.
  auto found = [&outcome](const std::string& what) {
    outcome.finding = what;
    return outcome;
  };
  // Export writes back into the same score object, using the binding made at import.
  const musicxml::MxResult exported = musicxml::MxHostExport::Export(host.document, binding, &score);
  if (!exported) return found("export failed: " + exported.Message());
  std::string text;
  const musicxml::MxResult written = musicxml::MxWriter::WriteText(score, &text);
  if (!written) return found("the result cannot be written: " + written.Message());
  musicxml::MxScore again;
  const musicxml::MxResult reread = musicxml::MxReader::ReadMemory(text, "fuzz-out.musicxml", &again);
  if (!reread) return found("the result does not read back: " + reread.Message());
  const std::vector<std::string> notesAfter = musicxml::MxEventList::NotesWithoutLayers(again);
  const std::string lost = MissingNote(notesBefore, notesAfter);
  if (!lost.empty()) return found("a note of the input is missing from the output: " + lost);
  // When unisons are duplicated, extra notes are expected, so only the missing-note check applies.
  const std::string added = duplicateUnisons ? std::string() : MissingNote(notesAfter, notesBefore);
  if (!added.empty()) return found("the output holds a note the input did not: " + added);
  return outcome;
}

}  // namespace e2e
