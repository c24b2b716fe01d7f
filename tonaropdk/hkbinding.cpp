/*
 * Holds the process-wide binding state and finds host services. GetTonaroHandle and FindService
 * each cache their result with the generation it was found in, and look it up again once
 * gHostGeneration moves on. ForgetTonaroHost advances the generation and resets the version, edit
 * depth and shade flag, so every cache goes stale at once.
 */
#include "tonaropdk/hkbinding.h"

std::uint32_t RunningTonaroVersion = kTonaroFrameworkVersion;
bool __bWindowshadeAllowed = true;
std::int32_t TonaroEditDepth = 0;

void SetTonaroFrameworkVersion(std::uint32_t version) { RunningTonaroVersion = version; }

std::uint32_t GetTonaroFrameworkVersion() { return RunningTonaroVersion; }

// The version given is discarded.
void SetMinRequiredVersion(std::uint32_t) {}

void AllowWindowshade(bool allow) { __bWindowshadeAllowed = allow; }

namespace {

// The current host generation; slots of an older one look their service up again.
std::uint32_t gHostGeneration = 1;

}  // namespace

platform::ModuleHandle GetTonaroHandle() {
  // Starting at 0 against a global of 1 makes the first call look the module up.
  static std::uint32_t generation = 0;
  static platform::ModuleHandle module = nullptr;
  if (generation != gHostGeneration) {
    // A null result is cached as well, so a missing host is not searched for again until the next
    // generation.
    module = platform::GetModuleHandleA("TONARO.EXE");
    if (module == nullptr) module = platform::GetModuleHandleA("VADOVAD.EXE");
    generation = gHostGeneration;
  }
  return module;
}

void ForgetTonaroHost() {
  ++gHostGeneration;
  RunningTonaroVersion = kTonaroFrameworkVersion;
  TonaroEditDepth = 0;
  __bWindowshadeAllowed = true;
}

namespace tonaropdk::binding {

platform::ProcAddress FindService(ServiceSlot& slot, const char* name) {
  if (slot.generation != gHostGeneration) {
    // A null address is cached too, so Call keeps answering its fallback without a fresh lookup.
    slot.address = platform::GetProcAddress(GetTonaroHandle(), name);
    slot.generation = gHostGeneration;
  }
  return slot.address;
}

}  // namespace tonaropdk::binding
