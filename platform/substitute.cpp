/*
 * Stands in for the Windows calls of platform.h on other systems, keeping everything in one State
 * singleton that the substitute functions read and change. Modules registered by a host are the
 * handles GetModuleHandleA answers, and GetProcAddress resolves symbols through their resolvers.
 * Dialog item handles from GetDlgItem carry their dialog and number, so ShowWindow can record
 * visibility that IsDialogItemVisible reports. Message boxes, beeps and metric queries are
 * recorded for tests to inspect and are cleared by ResetUserInterface, while lookup counters and
 * settings persist.
 */
#include "platform/substitute.h"

#if !defined(_WIN32)

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Module {
  std::string name;
  substitute::ProcResolver resolver;
  void* context;
};

// Created on first use through state(), so calls made during static initialisation of other files
// still find it; it is never destroyed before exit.
struct State {
  std::vector<Module*> modules;
  std::map<std::uint32_t, std::string> strings;
  std::map<std::pair<WindowHandle, std::int32_t>, bool> hiddenItems;
  substitute::MessageBoxHook messageBoxHook = nullptr;
  WindowHandle activeWindow = nullptr;
  std::int32_t screenWidth = 1920;
  std::int32_t screenHeight = 1080;
  // Counts every call, including ones with null arguments or unknown names.
  std::uint32_t moduleLookups = 0;
  std::uint32_t procLookups = 0;
  std::uint32_t beeps = 0;
  std::uint32_t lastBeepType = 0;
  std::uint32_t showWindowCalls = 0;
  std::vector<substitute::MessageBoxCall> messageBoxes;
  std::int32_t messageBoxAnswer = 0;
  std::vector<std::uint32_t> beepTypes;
  std::vector<std::uint32_t> failingBeepTypes;
  std::int32_t fullScreenWidth = 1920;
  std::int32_t fullScreenHeight = 1017;
  std::vector<std::int32_t> metricIndexes;
};

State& state() {
  static State instance;
  return instance;
}

bool SameNameIgnoringCase(const std::string& a, const char* b) {
  const std::size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Lets GetProcAddress refuse a handle that is not a live module, such as one already unregistered,
// before casting it.
bool IsRegistered(ModuleHandle module) {
  for (Module* m : state().modules)
    if (m == module) return true;
  return false;
}

// A dialog item handle is a small record that remembers its dialog and number.
struct DialogItem {
  WindowHandle dialog;
  std::int32_t item;
};

}  // namespace

ModuleHandle GetModuleHandleA(const char* name) {
  ++state().moduleLookups;
  if (name == nullptr) return nullptr;
  for (Module* m : state().modules)
    if (SameNameIgnoringCase(m->name, name)) return m;
  return nullptr;
}

ProcAddress GetProcAddress(ModuleHandle module, const char* name) {
  ++state().procLookups;
  // Checks registration before the static_cast, because a handle is otherwise just a pointer.
  if (module == nullptr || name == nullptr || !IsRegistered(module)) return nullptr;
  Module* m = static_cast<Module*>(module);
  return m->resolver ? m->resolver(m->context, name) : nullptr;
}

// Ignores the module: every module shares one string table.
std::int32_t LoadStringA(ModuleHandle, std::uint32_t id, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  auto found = state().strings.find(id);
  if (found == state().strings.end()) {
    buffer[0] = 0;
    return 0;
  }
  std::size_t count = found->second.size();
  // Truncates to size-1 bytes to leave room for the zero; "Hello" with size 4 copies "Hel" and
  // answers 3.
  if (count > std::size_t(size - 1)) count = std::size_t(size - 1);
  std::memcpy(buffer, found->second.data(), count);
  buffer[count] = 0;
  return std::int32_t(count);
}

WindowHandle GetDlgItem(WindowHandle dialog, std::int32_t item) {
  if (dialog == nullptr) return nullptr;
  // Handles live as long as the process, like the items of a dialog that
  // stays open; map nodes keep their addresses.
  static std::map<std::pair<WindowHandle, std::int32_t>, DialogItem> handles;
  // Repeated calls with the same dialog and item answer the same pointer, so handles can be
  // compared and ShowWindow always finds the same record.
  return &handles.try_emplace({dialog, item}, DialogItem{dialog, item}).first->second;
}

std::int32_t ShowWindow(WindowHandle window, std::int32_t command) {
  ++state().showWindowCalls;
  if (window == nullptr) return 0;
  // Precondition: the window must be a handle from GetDlgItem, because any other pointer is read
  // as a DialogItem.
  const DialogItem* item = static_cast<const DialogItem*>(window);
  // A pair seen for the first time is inserted as not hidden, so items start visible.
  bool& hidden = state().hiddenItems[{item->dialog, item->item}];
  const bool wasVisible = !hidden;
  hidden = (command == 0);
  // Any command other than 0 shows the item; the answer is the visibility before the call.
  return wasVisible ? 1 : 0;
}

std::int32_t MessageBoxA(WindowHandle owner, const char* text, const char* caption, std::uint32_t type) {
  // Records the call before the hook runs, keeping whether the caption was null, which the
  // empty-string substitution would otherwise hide.
  state().messageBoxes.push_back({owner, text ? text : "", caption ? caption : "", caption == nullptr, type});
  if (state().messageBoxHook == nullptr) return state().messageBoxAnswer;
  return state().messageBoxHook(text ? text : "", caption ? caption : "", type);
}

std::int32_t MessageBeep(std::uint32_t type) {
  ++state().beeps;
  state().lastBeepType = type;
  state().beepTypes.push_back(type);
  // A failing beep is still counted and recorded; only its answer changes.
  for (std::uint32_t failing : state().failingBeepTypes)
    if (failing == type) return 0;
  return 1;
}

WindowHandle GetActiveWindow() { return state().activeWindow; }

std::int32_t GetSystemMetrics(std::int32_t index) {
  state().metricIndexes.push_back(index);
  // The full-screen indexes are checked first; any index other than these four answers 0.
  if (index == substitute::kFullScreenClientWidth) return state().fullScreenWidth;
  if (index == substitute::kFullScreenClientHeight) return state().fullScreenHeight;
  if (index == 0) return state().screenWidth;
  if (index == 1) return state().screenHeight;
  return 0;
}

namespace {

// Decodes one UTF-8 sequence at text[i]; answers its code point and advances i,
// or answers -1 for an invalid, overlong or truncated sequence.
std::int32_t DecodeUtf8(const unsigned char* text, std::int32_t length, std::int32_t& i) {
  // Precondition: i < length, which the caller's loop guarantees.
  const unsigned char lead = text[i];
  std::int32_t extra;
  std::int32_t point;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    point = lead & 0x07;
  } else {
    return -1;
  }
  // Requires the last continuation byte at i+extra to lie before length; a lead byte 0xC3 at the
  // last position is truncated.
  if (i + extra > length - 1) return -1;  // truncated sequence
  for (std::int32_t k = 1; k <= extra; ++k) {
    const unsigned char next = text[i + k];
    if ((next & 0xC0) != 0x80) return -1;
    point = (point << 6) | (next & 0x3F);
  }
  // Indexed by the number of continuation bytes; the smallest code point each length may encode,
  // so C0 80, which decodes to 0, is rejected as overlong.
  static const std::int32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Also rejects code points above the Unicode range and UTF-16 surrogate halves, which UTF-8 must
  // not encode.
  if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
  i += extra + 1;
  return point;
}

}  // namespace

std::int32_t MultiByteToWideChar(std::uint32_t codePage, std::uint32_t, const char* text,
                                 std::int32_t length, char16_t* wide, std::int32_t wideLength) {
  if (codePage != kCodePageUtf8 || text == nullptr || wideLength < 0) return 0;
  // With length -1 the terminating zero is converted and counted, so "ab" answers 3; a zero inside
  // an explicit length decodes as an ordinary character.
  if (length < 0) length = std::int32_t(std::strlen(text)) + 1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::int32_t units = 0;
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t point = DecodeUtf8(bytes, length, i);
    if (point < 0) return 0;
    const std::int32_t needed = point >= 0x10000 ? 2 : 1;
    if (wideLength > 0) {
      // Fails as a whole rather than converting a prefix when the output does not fit, though
      // units before the failure have already been written.
      if (units + needed > wideLength) return 0;
      if (needed == 2) {
        // Splits into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
        wide[units] = char16_t(0xD800 + ((point - 0x10000) >> 10));
        wide[units + 1] = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
      } else {
        wide[units] = char16_t(point);
      }
    }
    units += needed;
  }
  return units;
}

namespace substitute {

ModuleHandle RegisterModule(const char* name, ProcResolver resolver, void* context) {
  // Null or empty names are refused, because GetModuleHandleA could never find them.
  if (name == nullptr || *name == 0) return nullptr;
  for (Module* m : state().modules) {
    // Re-registering a name under any case keeps the same handle and only replaces the resolver
    // and context.
    if (SameNameIgnoringCase(m->name, name)) {
      m->resolver = resolver;
      m->context = context;
      return m;
    }
  }
  // Owned by the modules list until UnregisterModule deletes it.
  Module* module = new Module{name, resolver, context};
  state().modules.push_back(module);
  return module;
}

// An unknown handle is ignored, so unregistering twice does nothing.
void UnregisterModule(ModuleHandle module) {
  auto& modules = state().modules;
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    if (*it == module) {
      // After this the handle dangles; IsRegistered keeps GetProcAddress from using it, but
      // callers must not pass it to other functions.
      delete *it;
      modules.erase(it);
      return;
    }
  }
}

std::uint32_t ModuleLookupCount() { return state().moduleLookups; }
std::uint32_t ProcLookupCount() { return state().procLookups; }

void SetStringResource(std::uint32_t id, const char* text) {
  if (text == nullptr)
    state().strings.erase(id);
  else
    state().strings[id] = text;
}

void ClearStringResources() { state().strings.clear(); }

void SetMessageBoxHook(MessageBoxHook hook) { state().messageBoxHook = hook; }

std::uint32_t BeepCount() { return state().beeps; }
std::uint32_t LastBeepType() { return state().lastBeepType; }

bool IsDialogItemVisible(WindowHandle dialog, std::int32_t item) {
  auto found = state().hiddenItems.find({dialog, item});
  return found == state().hiddenItems.end() || !found->second;
}

std::uint32_t ShowWindowCount() { return state().showWindowCalls; }

void SetActiveWindow(WindowHandle window) { state().activeWindow = window; }

void SetScreenSize(std::int32_t width, std::int32_t height) {
  state().screenWidth = width;
  state().screenHeight = height;
}

void SetFullScreenClientSize(std::int32_t width, std::int32_t height) {
  state().fullScreenWidth = width;
  state().fullScreenHeight = height;
}

const std::vector<MessageBoxCall>& MessageBoxCalls() { return state().messageBoxes; }

void SetMessageBoxAnswer(std::int32_t answer) { state().messageBoxAnswer = answer; }

const std::vector<std::uint32_t>& BeepTypes() { return state().beepTypes; }

void FailBeeps(std::uint32_t type) { state().failingBeepTypes.push_back(type); }

const std::vector<std::int32_t>& MetricIndexes() { return state().metricIndexes; }

// Leaves lookup counters, beep count and last type, ShowWindow state and count, string resources
// and screen sizes as they were.
void ResetUserInterface() {
  State& current = state();
  current.messageBoxes.clear();
  current.messageBoxAnswer = 0;
  current.messageBoxHook = nullptr;
  current.beepTypes.clear();
  current.failingBeepTypes.clear();
  current.metricIndexes.clear();
  current.activeWindow = nullptr;
}

}  // namespace substitute
}  // namespace platform

#endif
