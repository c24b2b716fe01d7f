// The substitute for the system outside Windows. A host program makes itself
// findable under a module name and answers symbol names with addresses; tests
// fill the string table, watch message boxes and dialog items, and count
// lookups. None of this exists on Windows, where the system answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::substitute {

// Answers the address of a named symbol of the module, or null.
using ProcResolver = ProcAddress (*)(void* context, const char* name);

// Makes a module findable by GetModuleHandleA under `name`; answers its handle,
// null if the name is empty. A second registration under a name replaces the first.
ModuleHandle RegisterModule(const char* name, ProcResolver resolver, void* context);

// Removes the module; later lookups of its name answer null.
void UnregisterModule(ModuleHandle module);

// Number of GetModuleHandleA and GetProcAddress calls made in this process.
std::uint32_t ModuleLookupCount();
std::uint32_t ProcLookupCount();

// Sets (or with null text removes) string resource `id` of every module.
void SetStringResource(std::uint32_t id, const char* text);
void ClearStringResources();

// Called by MessageBoxA instead of showing anything; answers the button.
using MessageBoxHook = std::int32_t (*)(const char* text, const char* caption, std::uint32_t type);
void SetMessageBoxHook(MessageBoxHook hook);

// Number of MessageBeep calls and the type of the last one.
std::uint32_t BeepCount();
std::uint32_t LastBeepType();

// Visibility of dialog item `item` of `dialog` as ShowWindow left it
// (items start visible); the number of ShowWindow calls made.
bool IsDialogItemVisible(WindowHandle dialog, std::int32_t item);
std::uint32_t ShowWindowCount();

// The window GetActiveWindow answers, and the screen size GetSystemMetrics answers.
void SetActiveWindow(WindowHandle window);
void SetScreenSize(std::int32_t width, std::int32_t height);

// GetSystemMetrics indexes of the client area of a full-screen window, and its size there.
constexpr std::int32_t kFullScreenClientWidth = 16;
constexpr std::int32_t kFullScreenClientHeight = 17;
void SetFullScreenClientSize(std::int32_t width, std::int32_t height);

// One MessageBoxA call as it was made.
struct MessageBoxCall {
  WindowHandle owner;
  std::string text;
  std::string caption;
  bool nullCaption;
  std::uint32_t type;
};
// Every MessageBoxA call since the last reset, in order.
const std::vector<MessageBoxCall>& MessageBoxCalls();
// What MessageBoxA answers when no hook is set (0 until set).
void SetMessageBoxAnswer(std::int32_t answer);
// The type of every MessageBeep call since the last reset, in order.
const std::vector<std::uint32_t>& BeepTypes();
// Makes MessageBeep of that type answer 0 (failure) until the next reset.
void FailBeeps(std::uint32_t type);
// The index of every GetSystemMetrics call since the last reset, in order.
const std::vector<std::int32_t>& MetricIndexes();
// Forgets the recorded message boxes, beeps and metrics, the answer, the hook
// and the beep failures, and clears the active window.
void ResetUserInterface();

}  // namespace platform::substitute
