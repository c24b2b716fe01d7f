/*
 * Finds the plug-in's exports by name in one of two ways, chosen at build time. With
 * ZK_PLUGIN_PATH defined, it opens that shared library with dlopen, answers lookups with dlsym and
 * keeps any load error. Otherwise it searches a fixed table of the six export functions linked
 * into the test. Either constructor passes Bind a lambda over Find, so the exports are looked up
 * while the object is being built.
 */
#include "tests/support/pluginlibrary.h"

#if defined(ZK_PLUGIN_PATH)
#include <dlfcn.h>
#else
#include <cstring>

#include "zkexplodelayers/zkexports.h"
#endif

namespace testsupport {

#if defined(ZK_PLUGIN_PATH)

PluginLibrary::PluginLibrary() : PluginLibrary(ZK_PLUGIN_PATH) {}

PluginLibrary::PluginLibrary(const char* path) {
  // RTLD_NOW resolves all of the library's symbols at load, so an unresolved one fails here with a
  // message instead of at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
  _handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (_handle == nullptr) {
    const char* message = dlerror();
    // dlerror can answer null, so a fixed text keeps error() from being empty after a failed open;
    // Bind is then never called.
    _error = message ? message : "dlopen failed";
    return;
  }
  Bind([this](const char* name) { return Find(name); });
}

PluginLibrary::~PluginLibrary() {
  if (_handle != nullptr) dlclose(_handle);
}

void* PluginLibrary::Find(const char* name) const {
  return _handle == nullptr ? nullptr : dlsym(_handle, name);
}

#else

namespace {

struct Export {
  const char* name;
  void* address;
};

const Export kExports[] = {
    {"TonaroExtensionVersion", reinterpret_cast<void*>(&TonaroExtensionVersion)},
    {"TonaroExtensionInit", reinterpret_cast<void*>(&TonaroExtensionInit)},
    {"TonaroExtensionEnumerate", reinterpret_cast<void*>(&TonaroExtensionEnumerate)},
    {"TonaroExtensionTerminate", reinterpret_cast<void*>(&TonaroExtensionTerminate)},
    {"TonaroExtensionGetMenuStatus", reinterpret_cast<void*>(&TonaroExtensionGetMenuStatus)},
    {"TonaroExtensionInvoke", reinterpret_cast<void*>(&TonaroExtensionInvoke)},
};

}  // namespace

PluginLibrary::PluginLibrary() {
  Bind([this](const char* name) { return Find(name); });
}

PluginLibrary::~PluginLibrary() = default;

void* PluginLibrary::Find(const char* name) const {
  // A linear search on the exact name; any other name answers null.
  for (const Export& e : kExports)
    if (std::strcmp(e.name, name) == 0) return e.address;
  return nullptr;
}

#endif

}  // namespace testsupport
