// The plug-in's contact with the user and with the host's document window:
// modal alerts, the beep, the screen's size, the host's view state, scrolling,
// host menu commands, redrawing and the host's selection dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "tonaroframework/foundation/pkbase.h"

class PKString;

class PKUI : public __PKBase {
 public:
  // Host commands MenuCommand can run; the values index the host's command
  // numbers.
  enum MENU_COMMANDS {
    MENU_NONE = 0,
    MENU_COMMAND_1,
    MENU_COMMAND_2,
    MENU_COMMAND_3,
    MENU_COMMAND_4,
    MENU_COMMAND_5,
    MENU_COMMAND_6,
    MENU_COMMAND_7,
    MENU_COMMAND_8,
    MENU_COMMAND_9,
    MENU_COMMAND_10,
    MENU_COMMAND_11,
    MENU_COMMAND_12,
    MENU_COMMAND_13,
  };

  // Message box flags and answers of the system.
  static constexpr std::uint32_t kFlagsOk = 0x00;
  static constexpr std::uint32_t kFlagsYesNo = 0x04;
  static constexpr std::uint32_t kFlagsError = 0x10;
  static constexpr std::uint32_t kFlagsInformation = 0x40;
  static constexpr std::int32_t kAnswerYes = 6;
  static constexpr std::int32_t kAnswerNo = 7;
  // Selection dialog kinds of the host.
  static constexpr std::int16_t kArticulationDialog = 1;
  static constexpr std::int16_t kTextExpressionDialog = 4;

  // Shows an error box (caption "Error" when null); always true.
  bool AlertError(const char *message, const char *caption);
  bool AlertError(PKString *message, PKString *caption);
  // Asks yes or no (caption "Error" when null); 0 for Yes, 1 for No, 2 for any
  // other answer.
  int AlertYesNo(const char *message, const char *caption);
  int AlertYesNo(PKString *message, PKString *caption);
  // Shows a plain box without icon (empty caption when null); always true.
  bool AlertNeutral(const char *message, const char *caption);
  bool AlertNeutral(PKString *message, PKString *caption);
  // Shows an information box (caption "Information" when null); always true.
  bool AlertInfo(const char *message, const char *caption);
  bool AlertInfo(PKString *message, PKString *caption);

  // Sounds the exclamation sound, or the plain beep when that fails.
  void Beep();
  // Answers the client area of a full-screen window on the primary screen, in
  // pixels.
  int GetScreenWidth();
  int GetScreenHeight();

  // Answers whether the document shows page view; false without window
  // information.
  bool IsPageView();
  // Answers the current page in page view; 0 otherwise or without window
  // information.
  int GetCurrentPage();
  // Answers the current measure in scroll view; 0 otherwise or without window
  // information.
  int GetCurrentMeasure();
  // Answers the zoom in percent; 100 without window information.
  int GetZoomLevel();
  // Answers the document window; null without window information.
  platform::WindowHandle GetDocumentWindow();

  // Scrolls to a measure of a staff (0: the first staff that exists); nothing
  // when no staff exists.
  void MoveToMeasure(int measure, int staff);
  // Runs a host menu command; false for an unknown command or when the host
  // answers 0.
  bool MenuCommand(MENU_COMMANDS command);
  // Redraws the whole document.
  void RedrawDocument();
  // Opens the host's selection dialog with `id` preselected; answers the chosen
  // number, 0 when cancelled.
  unsigned short DisplayTextExpressionDialog(unsigned short id);
  unsigned short DisplayArticulationDialog(unsigned short id);

  // The host window information record's size and the fields read from it.
  static constexpr int kWindowInfoCleared = 260;
  static constexpr int kWindowOffset = 260;
  static constexpr int kViewKindOffset = 268;
  static constexpr int kZoomOffset = 270;
  static constexpr int kPageOffset = 272;
  static constexpr int kMeasureOffset = 274;

 private:
  struct WindowInfo {
    bool available = false;
    std::uint32_t window = 0;
    std::uint16_t viewKind = 0;
    std::int16_t zoom = 100;
    std::int16_t page = 0;
    std::int16_t measure = 0;
  };
  static WindowInfo _ReadWindowInfo();
  static std::int32_t _ShowAlert(const char *message, const char *caption, const char *defaultCaption,
                                 std::uint32_t flags);
  // The byte texts of an alert's message and caption, copied at once (null
  // for a null string).
  class _AlertTexts {
   public:
    _AlertTexts(PKString *message, PKString *caption);
    const char *Message() const { return _hasMessage ? _message.c_str() : nullptr; }
    const char *Caption() const { return _hasCaption ? _caption.c_str() : nullptr; }

   private:
    bool _hasMessage;
    bool _hasCaption;
    std::string _message;
    std::string _caption;
  };
  unsigned short _SelectionDialog(std::int16_t kind, unsigned short id);
};
