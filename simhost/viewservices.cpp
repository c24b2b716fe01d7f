// Services about the document window, the linked parts and the open
// documents: window information, scrolling, menu commands, selection dialogs,
// current part and current document.
#include <cstring>

#include "simhost/host.h"
#include "simhost/serviceentry.h"
#include "tonaropdk/hostabi.h"

namespace simhost {
namespace {

// Offsets of the window information record the host fills.
constexpr int kWindowOffset = 260;
constexpr int kViewKindOffset = 268;
constexpr int kZoomOffset = 270;
constexpr int kPageOffset = 272;
constexpr int kMeasureOffset = 274;
// The caller's path record is this many bytes, its terminating 0 included, so at most 259 bytes of
// a path fit.
constexpr std::size_t kPathSize = 260;
// The answer of HK_GetNextZorvanDocument that stands for the current document.
constexpr std::int32_t kCurrentDocument = -1;

// Copies the value's bytes to a byte offset, so the caller's record needs no alignment; the width
// written is the size of the argument's type, so each ViewState field's type decides how many
// bytes land at its offset.
template <class Value>
void Put(void *record, int offset, Value value) {
  std::memcpy(static_cast<std::uint8_t *>(record) + offset, &value, sizeof value);
}

std::int32_t TONARO_CALL GetCurrentWindowInfo(void *info, std::uint32_t version) {
  if (!EnterService("HK_GetCurrentWindowInfo", version) || info == nullptr) return 0;
  const ViewState &view = Host::Current()->session.view;
  // With no view available the record is left as the caller gave it and 0 is answered.
  if (!view.available) return 0;
  Put(info, kWindowOffset, view.window);
  Put(info, kViewKindOffset, view.pageView);
  Put(info, kZoomOffset, view.zoom);
  Put(info, kPageOffset, view.page);
  Put(info, kMeasureOffset, view.measure);
  return 1;
}

std::int32_t TONARO_CALL ScrollTo(std::int32_t measure, std::int32_t staff, std::uint32_t version) {
  if (!EnterService("HK_ScrollTo", version)) return 0;
  // Scrolling is only logged in the session; measure and staff are narrowed to 16 bits on the way
  // in.
  Host::Current()->session.scrolls.emplace_back(std::int16_t(measure), std::int16_t(staff));
  return 1;
}

std::int32_t TONARO_CALL ExecuteMenuItem(std::int32_t command, std::uint32_t version) {
  if (!EnterService("HK_ExecuteMenuItem", version)) return 0;
  Session &session = Host::Current()->session;
  session.menuCommands.push_back(command);
  // The answer is the session's preset menuAnswer, whatever the command.
  return session.menuAnswer;
}

// `selected` holds the preselected definition and receives the chosen one;
// `changed` receives whether the user changed definitions.
std::int32_t TONARO_CALL SelectionDialog(platform::WindowHandle owner, std::int32_t kind, void *selected, void *changed,
                                         std::uint32_t version) {
  if (!EnterService("HK_SelectionDialog", version) || selected == nullptr || changed == nullptr) return 0;
  Session &session = Host::Current()->session;
  // The preselected definition is read before any answer is written back, so the logged dialog
  // keeps the caller's value.
  std::uint16_t preselected;
  std::memcpy(&preselected, selected, sizeof preselected);
  session.dialogs.push_back({owner, std::int16_t(kind), preselected});
  // An answer of 0 stands for a cancelled dialog: neither `selected` nor `changed` is written.
  if (session.dialogAnswer == 0) return 0;
  // A choice of 0 leaves the preselected definition in `selected`.
  if (session.dialogChoice != 0) std::memcpy(selected, &session.dialogChoice, sizeof session.dialogChoice);
  std::memcpy(changed, &session.dialogChanged, sizeof session.dialogChanged);
  return session.dialogAnswer;
}

std::int32_t TONARO_CALL GetCurrentPartID(std::uint32_t version) {
  if (!EnterService("HK_GetCurrentPartID", version)) return -1;
  return Host::Current()->session.currentPart;
}

std::int32_t TONARO_CALL SetCurrentPartID(std::int32_t part, std::uint32_t version) {
  if (!EnterService("HK_SetCurrentPartID", version)) return 0;
  Session &session = Host::Current()->session;
  // Only an id present in the session's linked parts becomes current; any other leaves the current
  // part as it was and answers 0.
  for (const LinkedPart &linked : session.parts)
    if (linked.id == part) {
      session.currentPart = std::int16_t(part);
      return 1;
    }
  return 0;
}

std::int32_t TONARO_CALL GetNextPartID(std::int32_t part, std::uint32_t version) {
  if (!EnterService("HK_GetNextPartID", version)) return -1;
  const std::vector<LinkedPart> &parts = Host::Current()->session.parts;
  // The loop stops before the last part, so both the last part and an unknown id answer -1; for
  // parts 0, 3, 5, asking after 0 answers 3 and after 5 answers -1.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i].id == part) return parts[i + 1].id;
  return -1;
}

// Answers the open document after `previous` (0: the first; -1: the current
// one), -1 when that is the current document, 0 after the last.
std::int32_t TONARO_CALL GetNextDocument(std::int32_t previous, std::uint32_t version) {
  if (!EnterService("HK_GetNextZorvanDocument", version)) return 0;
  const Host &host = *Host::Current();
  // The current-document marker is turned into the current document's number, and the search takes
  // the first open document, in OpenDocuments' order, whose number is greater; with documents 1,
  // 2, 4 open and 2 current, 0 answers 1, 1 answers -1 (document 2 is current), -1 answers 4 and 4
  // answers 0.
  const std::int32_t after = previous == kCurrentDocument ? host.settings.currentDocument : previous;
  for (std::int16_t document : OpenDocuments(host))
    if (document > after) return document == host.settings.currentDocument ? kCurrentDocument : document;
  return 0;
}

std::int32_t TONARO_CALL SetCurrentDocument(std::int32_t document, std::uint32_t version) {
  if (!EnterService("HK_SetCurrentZorvanDocument", version)) return 0;
  // The document number is narrowed to 16 bits before the switch.
  return SwitchDocument(*Host::Current(), std::int16_t(document)) ? 1 : 0;
}

// Fills the caller's 260-byte record with the document's path; 0 when it has
// none.
std::int32_t TONARO_CALL GetDocumentPath(std::int32_t document, void *path, std::uint32_t version) {
  if (!EnterService("HK_GetDocumentPath", version) || path == nullptr) return 0;
  const auto &paths = Host::Current()->session.documentPaths;
  auto found = paths.find(std::int16_t(document));
  if (found == paths.end()) return 0;
  // Longer paths are cut to 259 bytes so the terminating 0 written next stays inside the record.
  const std::size_t count = found->second.size() < kPathSize - 1 ? found->second.size() : kPathSize - 1;
  std::memcpy(path, found->second.data(), count);
  static_cast<char *>(path)[count] = 0;
  return 1;
}

}  // namespace

// Appends each view service under its service name; GetNextDocument and SetCurrentDocument are
// registered under the Zorvan names they also pass to EnterService.
void AppendViewServices(std::vector<ServiceEntry> &services) {
  services.insert(services.end(), {
                                      MakeService("HK_GetCurrentWindowInfo", &GetCurrentWindowInfo),
                                      MakeService("HK_ScrollTo", &ScrollTo),
                                      MakeService("HK_ExecuteMenuItem", &ExecuteMenuItem),
                                      MakeService("HK_SelectionDialog", &SelectionDialog),
                                      MakeService("HK_GetCurrentPartID", &GetCurrentPartID),
                                      MakeService("HK_SetCurrentPartID", &SetCurrentPartID),
                                      MakeService("HK_GetNextPartID", &GetNextPartID),
                                      MakeService("HK_GetNextZorvanDocument", &GetNextDocument),
                                      MakeService("HK_SetCurrentZorvanDocument", &SetCurrentDocument),
                                      MakeService("HK_GetDocumentPath", &GetDocumentPath),
                                  });
}

}  // namespace simhost
