// Services about the host session rather than the score: layers, documents,
// the settings folder, edits, dialogs.
#include <cstring>

#include "simhost/host.h"
#include "simhost/serviceentry.h"
#include "tonaropdk/hostabi.h"

namespace simhost {
namespace {

std::int32_t TONARO_CALL GetMaxLayers(std::uint32_t version) {
  // The answer comes from the settings unchanged, with no check against the layers actually used.
  if (!EnterService("HK_GetMaxLayers", version)) return 0;
  return Host::Current()->settings.maxLayersAnswer;
}

std::int32_t TONARO_CALL GetShowLayer(std::int32_t layer, std::uint32_t version) {
  if (!EnterService("HK_GetShowLayer", version)) return 0;
  const auto& hidden = Host::Current()->settings.hiddenLayers;
  // A negative layer answers 0, while a layer beyond the hiddenLayers list counts as shown and
  // answers 1.
  if (layer < 0) return 0;
  return (std::size_t(layer) < hidden.size() && hidden[std::size_t(layer)]) ? 0 : 1;
}

std::int32_t TONARO_CALL GetCurrentDocument(std::uint32_t version) {
  // The function's name differs from the service name; the log and the table both use the service
  // name.
  if (!EnterService("HK_GetCurrentZorvanDocument", version)) return 0;
  return Host::Current()->settings.currentDocument;
}

// Fills the caller's 260-byte buffer with the settings folder.
std::int32_t TONARO_CALL GetTonaroPath(std::int32_t, char* path, std::uint32_t version) {
  if (!EnterService("HK_GetTonaroPath", version) || path == nullptr) return 0;
  const std::string& folder = Host::Current()->settings.settingsFolder;
  // At most 259 bytes are copied so the terminating zero at path[count] stays within 260 bytes; a
  // longer folder is cut off.
  const std::size_t count = folder.size() < 259 ? folder.size() : 259;
  std::memcpy(path, folder.data(), count);
  path[count] = 0;
  return 1;
}

// An accepted edit remembers the document so that cancelling it puts it back.
std::int32_t TONARO_CALL StartEdit(const char* text, std::uint32_t version) {
  if (!EnterService("HK_StartTonaroEdit", version)) return 0;
  Host& host = *Host::Current();
  // An editAnswer of 0 refuses the edit and keeps no copy of the document; the same answer is
  // returned either way.
  if (host.editAnswer != 0) StartDocumentEdit(host, text);
  return host.editAnswer;
}

std::int32_t TONARO_CALL EndEdit(std::uint32_t version) {
  if (!EnterService("HK_EndTonaroEdit", version)) return 0;
  // Whether an edit was open is not reported: the call answers editAnswer even when there was
  // nothing to end.
  EndDocumentEdit(*Host::Current());
  return Host::Current()->editAnswer;
}

std::int32_t TONARO_CALL CancelEdit(std::uint32_t version) {
  if (!EnterService("HK_CancelTonaroEdit", version)) return 0;
  // As with ending, a cancel with no open edit still answers editAnswer.
  CancelDocumentEdit(*Host::Current());
  return Host::Current()->editAnswer;
}

std::int32_t TONARO_CALL ShowHideDlgItem(platform::WindowHandle, std::int32_t, std::int32_t,
                                         std::uint32_t version) {
  if (!EnterService("HK_ShowHideDlgItem", version)) return 0;
  // The dialog is not touched; the call only answers dialogAnswer.
  return Host::Current()->dialogAnswer;
}

// Answers the dialog's item as the system knows it, the way the host does.
platform::WindowHandle TONARO_CALL GetDlgCntl(platform::WindowHandle dialog, std::int32_t item,
                                              std::uint32_t version) {
  if (!EnterService("HK_GetDlgCntl", version)) return nullptr;
  return platform::GetDlgItem(dialog, item);
}

std::int32_t TONARO_CALL AnalyzeChord(std::int32_t, std::int32_t, std::int32_t, std::uint32_t version) {
  if (!EnterService("HK_AnalyzeChord", version)) return 0;
  // Every request is accepted with 1 and no analysis takes place.
  return 1;
}

// The score's name is the settings' part name; a linked part's is its own.
const char* TONARO_CALL GetPartName(std::int32_t part, std::uint32_t version) {
  if (!EnterService("HK_GetPartName", version)) return nullptr;
  // Part 0 is never matched in the list, so the score and any unknown ID both fall back to the
  // settings' part name; the returned pointer is valid as long as that string is not changed.
  for (const LinkedPart& linked : Host::Current()->session.parts)
    if (linked.id == part && part != 0) return linked.name.c_str();
  return Host::Current()->settings.partName.c_str();
}

// Builds rows the same way as MakeService in serviceentry.h.
template <class Function>
ServiceEntry Service(const char* name, Function function) {
  return ServiceEntry{name, reinterpret_cast<platform::ProcAddress>(function)};
}

}  // namespace

void AppendSessionServices(std::vector<ServiceEntry>& services) {
  services.insert(services.end(), {
                                      Service("HK_GetMaxLayers", &GetMaxLayers),
                                      Service("HK_GetShowLayer", &GetShowLayer),
                                      Service("HK_GetCurrentZorvanDocument", &GetCurrentDocument),
                                      Service("HK_GetTonaroPath", &GetTonaroPath),
                                      Service("HK_StartTonaroEdit", &StartEdit),
                                      Service("HK_EndTonaroEdit", &EndEdit),
                                      Service("HK_CancelTonaroEdit", &CancelEdit),
                                      Service("HK_ShowHideDlgItem", &ShowHideDlgItem),
                                      Service("HK_GetDlgCntl", &GetDlgCntl),
                                      Service("HK_AnalyzeChord", &AnalyzeChord),
                                      Service("HK_GetPartName", &GetPartName),
                                  });
}

}  // namespace simhost
