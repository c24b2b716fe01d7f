/*
 * Shows the plug-in's alerts and reads or drives the host's document window. Every alert passes
 * through _ShowAlert, which turns window-shading off around the modal box. The PKString overloads
 * copy both texts with _AlertTexts and then call the byte-text overloads. Each view-state query
 * reads a fresh window-information record through _ReadWindowInfo, picks one field, and gives a
 * default when the host has no record. The scrolling, menu, redraw and dialog methods pass plain
 * numbers to host services together with the framework version.
 */
#include "tonaroframework/utilities/pkui.h"

#include <cstring>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/score/pkstaff.h"
#include "tonaropdk/eregion.h"
#include "tonaropdk/hkbinding.h"
#include "tonaropdk/hkservices.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
constexpr std::uint32_t kExclamationSound = 0x30;
constexpr std::uint32_t kPlainBeep = 0xFFFFFFFF;
constexpr std::int32_t kFullScreenWidthMetric = 16;
constexpr std::int32_t kFullScreenHeightMetric = 17;
constexpr int kLastStaffTried = 101;

// Host menu command numbers, by MENU_COMMANDS value.
constexpr std::int32_t kMenuCommandNumbers[] = {0,     12106, 12112, 10602, 35622, 10611, 10612,
                                                10613, 10614, 10615, 10616, 10617, 10618, 10619};

}  // namespace

std::int32_t PKUI::_ShowAlert(const char *message, const char *caption, const char *defaultCaption,
                              std::uint32_t flags) {
  // Shading is switched off for as long as the modal box is up, then set to allowed again
  // regardless of its earlier value.
  AllowWindowshade(false);
  const std::int32_t answer =
      platform::MessageBoxA(platform::GetActiveWindow(), message, caption != nullptr ? caption : defaultCaption, flags);
  AllowWindowshade(true);
  return answer;
}

// The two flags keep a null string apart from an empty one, so that Message() and Caption() can
// return null and _ShowAlert falls back to the default caption.
PKUI::_AlertTexts::_AlertTexts(PKString *message, PKString *caption)
    : _hasMessage(message != nullptr), _hasCaption(caption != nullptr) {
  // Each byte text is copied before the next is asked for: a string rebuilds
  // its byte text on every request, and both may be the same string.
  if (_hasMessage) _message = message->GetCString();
  if (_hasCaption) _caption = caption->GetCString();
}

bool PKUI::AlertError(const char *message, const char *caption) {
  _ShowAlert(message, caption, "Error", kFlagsError);
  return true;
}

bool PKUI::AlertError(PKString *message, PKString *caption) {
  const _AlertTexts texts(message, caption);
  return AlertError(texts.Message(), texts.Caption());
}

int PKUI::AlertYesNo(const char *message, const char *caption) {
  const std::int32_t answer = _ShowAlert(message, caption, "Error", kFlagsYesNo);
  // Example: a system answer of 6 gives 0, 7 gives 1, and any other code gives 2.
  if (answer == kAnswerYes) return 0;
  if (answer == kAnswerNo) return 1;
  return 2;
}

int PKUI::AlertYesNo(PKString *message, PKString *caption) {
  const _AlertTexts texts(message, caption);
  return AlertYesNo(texts.Message(), texts.Caption());
}

bool PKUI::AlertNeutral(const char *message, const char *caption) {
  _ShowAlert(message, caption, "", kFlagsOk);
  return true;
}

bool PKUI::AlertNeutral(PKString *message, PKString *caption) {
  const _AlertTexts texts(message, caption);
  return AlertNeutral(texts.Message(), texts.Caption());
}

bool PKUI::AlertInfo(const char *message, const char *caption) {
  _ShowAlert(message, caption, "Information", kFlagsInformation);
  return true;
}

bool PKUI::AlertInfo(PKString *message, PKString *caption) {
  const _AlertTexts texts(message, caption);
  return AlertInfo(texts.Message(), texts.Caption());
}

void PKUI::Beep() {
  // MessageBeep answers zero when it fails; the fallback's own result is ignored.
  if (platform::MessageBeep(kExclamationSound) == 0) platform::MessageBeep(kPlainBeep);
}

int PKUI::GetScreenWidth() { return platform::GetSystemMetrics(kFullScreenWidthMetric); }

int PKUI::GetScreenHeight() { return platform::GetSystemMetrics(kFullScreenHeightMetric); }

// Nothing is cached, so each query sees the host's current window at the time of the call.
PKUI::WindowInfo PKUI::_ReadWindowInfo() {
  // Room for the host's whole record; only the first part is cleared, as the
  // host expects.
  std::uint8_t record[1024];
  std::memset(record, 0, kWindowInfoCleared);
  WindowInfo info;
  info.available = HK_GetCurrentWindowInfo(record, kVersion) != 0;
  // When the host answers 0, the defaults are kept: zoom 100, page, measure and window 0.
  if (!info.available) return info;
  // Fields are copied byte by byte from fixed offsets, so the buffer needs no alignment; for
  // example, the zoom is the two bytes at 270 and 271.
  std::memcpy(&info.window, record + kWindowOffset, sizeof info.window);
  std::memcpy(&info.viewKind, record + kViewKindOffset, sizeof info.viewKind);
  std::memcpy(&info.zoom, record + kZoomOffset, sizeof info.zoom);
  std::memcpy(&info.page, record + kPageOffset, sizeof info.page);
  std::memcpy(&info.measure, record + kMeasureOffset, sizeof info.measure);
  return info;
}

bool PKUI::IsPageView() {
  const WindowInfo info = _ReadWindowInfo();
  // A nonzero viewKind means page view; GetCurrentPage and GetCurrentMeasure use the same test, so
  // at most one of them answers nonzero.
  return info.available && info.viewKind != 0;
}

int PKUI::GetCurrentPage() {
  const WindowInfo info = _ReadWindowInfo();
  return info.available && info.viewKind != 0 ? info.page : 0;
}

int PKUI::GetCurrentMeasure() {
  const WindowInfo info = _ReadWindowInfo();
  return info.available && info.viewKind == 0 ? info.measure : 0;
}

int PKUI::GetZoomLevel() {
  const WindowInfo info = _ReadWindowInfo();
  return info.available ? info.zoom : 100;
}

platform::WindowHandle PKUI::GetDocumentWindow() {
  const WindowInfo info = _ReadWindowInfo();
  if (!info.available) return nullptr;
  // The host's handle is a 32-bit value; it is widened to a handle of this
  // build.
  return reinterpret_cast<platform::WindowHandle>(static_cast<std::uintptr_t>(info.window));
}

void PKUI::MoveToMeasure(int measure, int staff) {
  if (staff == 0) {
    // Staffs 1 through 101 are tried in order, and the loop stops at the first that loads; if 1
    // and 2 fail and 3 loads, the scroll goes to staff 3.
    for (int candidate = 1; candidate <= kLastStaffTried && staff == 0; ++candidate) {
      PKStaff record;
      if (record.Load(std::uint16_t(candidate))) staff = candidate;
    }
    if (staff == 0) return;
  }
  // Measure and staff are narrowed to 16 bits, so values outside that range wrap.
  HK_ScrollTo(std::int16_t(measure), std::int16_t(staff), kVersion);
}

bool PKUI::MenuCommand(MENU_COMMANDS command) {
  const int index = int(command);
  // The range check uses the table's 14 entries; MENU_NONE passes the check and sends 0 to the
  // host.
  if (index < 0 || index >= int(sizeof kMenuCommandNumbers / sizeof kMenuCommandNumbers[0])) return false;
  return HK_ExecuteMenuItem(kMenuCommandNumbers[index], kVersion) != 0;
}

void PKUI::RedrawDocument() {
  std::int32_t unused = 0;
  EREGION selection{}, document{};
  // Only the document region is passed on, so the whole document is redrawn rather than the
  // selection.
  HK_GetCurERegions(&unused, &selection, &document, kVersion);
  HK_RedrawMusic(&document, kVersion);
}

unsigned short PKUI::_SelectionDialog(std::int16_t kind, unsigned short id) {
  std::uint16_t selected = id;
  std::int16_t changed = 0;
  // A host answer of 0 is treated as cancel and skips the redraw; otherwise `selected` holds the
  // host's choice, which starts as `id`.
  if (HK_SelectionDialog(platform::GetActiveWindow(), kind, &selected, &changed, kVersion) == 0) return 0;
  if (changed != 0) RedrawDocument();
  return selected;
}

unsigned short PKUI::DisplayTextExpressionDialog(unsigned short id) {
  return _SelectionDialog(kTextExpressionDialog, id);
}

unsigned short PKUI::DisplayArticulationDialog(unsigned short id) { return _SelectionDialog(kArticulationDialog, id); }
