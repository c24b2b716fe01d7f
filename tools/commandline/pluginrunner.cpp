/*
 * Loads a plug-in library with dlopen, binds its exports, then drives them in the host's order.
 * Load must succeed before Run, because Run refuses while the invoke export is unbound. The runner
 * owns the library handle and closes it when destroyed. The default libraries are looked for
 * beside the running program.
 */
#include "tools/commandline/pluginrunner.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tools {
namespace {

// The host's command description record is larger than what the plug-in fills.
constexpr std::size_t kDescriptionRecordSize = 256;
// The menu text is read from this offset in the description record, in a field of at most
// kTextFieldSize bytes.
constexpr std::size_t kMenuTextOffset = 128;
constexpr std::size_t kTextFieldSize = 64;

}  // namespace

PluginRunner::~PluginRunner() {
  if (_handle != nullptr) dlclose(_handle);
}

std::string PluginRunner::LibraryBesideTool(const std::string& library, const std::string& built) {
  std::vector<char> self(4096, 0);
  // readlink does not end the path with a zero byte, so the answer's length bounds it; one byte of
  // the buffer is kept spare.
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) {
    std::string folder(self.data(), std::size_t(length));
    folder = folder.substr(0, folder.find_last_of('/'));
    // A program at /usr/local/bin/tool looks for /usr/local/bin/../lib/ followed by the library's
    // name.
    const std::string beside = folder + "/../lib/" + library;
    if (access(beside.c_str(), R_OK) == 0) return beside;
  }
  return built;
}

std::string PluginRunner::DefaultPath(bool implode) {
  const std::string library = implode ? "libzkimplodelayers.so" : "libzkexplodelayers.so";
#if defined(ZK_BUILT_PLUGIN) && defined(ZK_BUILT_IMPLODE_PLUGIN)
  return LibraryBesideTool(library, implode ? ZK_BUILT_IMPLODE_PLUGIN : ZK_BUILT_PLUGIN);
#else
  // Without the build's paths the bare name is passed on, and dlopen then looks for it along its
  // library search path.
  return LibraryBesideTool(library, library);
#endif
}

std::string PluginRunner::Load(const std::string& path) {
  _path = path;
  // RTLD_NOW resolves the library's symbols on load, so an unresolved one fails here rather than
  // during the command. RTLD_LOCAL keeps them from libraries loaded later.
  _handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (_handle == nullptr) {
    const char* reason = dlerror();
    return "cannot load the plug-in " + path + ": " + (reason ? reason : "unknown reason");
  }
  const char* missing = _exports.Bind([this](const char* name) { return dlsym(_handle, name); });
  if (missing != nullptr) {
    _exports = TonaroExtensionExports();  // Run refuses a half-found plug-in
    const bool command = std::strcmp(missing, "TonaroExtensionInvoke") == 0;
    return "the plug-in " + path + " lacks the export " + missing + (command ? " (it cannot run the command)" : "");
  }
  return std::string();
}

std::string PluginRunner::Run(EREGION* selection, const std::string& command) {
  if (_exports.invoke == nullptr) return "no plug-in loaded";
  _exports.version(kTonaroFrameworkVersion);
  std::uint32_t flags = 0;
  _exports.init(0, &flags);
  std::vector<char> record(kDescriptionRecordSize, 0);
  if (_exports.enumerate(0, 0, record.data()) == 0) return "the plug-in " + _path + " describes no command";
  // strnlen bounds the text by the field, so a field the plug-in fills to its end needs no zero
  // byte.
  _menuText.assign(&record[kMenuTextOffset], strnlen(&record[kMenuTextOffset], kTextFieldSize));
  if (_menuText != command) return "the plug-in " + _path + " offers \"" + _menuText + "\", not \"" + command + "\"";
  if (_exports.menuStatus(0) == 0) return "the plug-in " + _path + " reports its command disabled";
  const std::int32_t result = _exports.invoke(0, 0, selection, 0);
  // terminate follows invoke whatever the command answered.
  _exports.terminate(0);
  if (result == 0) return "the command reported failure";
  return std::string();
}

}  // namespace tools
