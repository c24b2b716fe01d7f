#include "simhost/host.h"

#include <algorithm>
#include <cstring>

#include "platform/substitute.h"

namespace simhost {
namespace {

// Set by each constructor; cleared only by the destructor of the host it names.
Host* gCurrent = nullptr;

platform::ProcAddress ResolveForModule(void* context, const char* name) {
  return static_cast<const Host*>(context)->Resolve(name);
}

}  // namespace

// A null or empty name leaves the host current but unregistered.
Host::Host(const char* moduleName) {
  gCurrent = this;
  if (moduleName != nullptr && *moduleName != 0)
    _module = platform::substitute::RegisterModule(moduleName, &ResolveForModule, this);
}

Host::~Host() {
  if (_module != nullptr) platform::substitute::UnregisterModule(_module);
  // Cleared only if no later host has replaced this one.
  if (gCurrent == this) gCurrent = nullptr;
}

Host* Host::Current() { return gCurrent; }

void Host::Withhold(const std::string& service) { _withheld.insert(service); }

void Host::StandIn(const std::string& service, platform::ProcAddress address) {
  _standIns[service] = address;
}

void Host::FailCall(const std::string& service, std::uint32_t nth) { _failures[service].push_back(nth); }

void Host::ClearFailures() { _failures.clear(); }

std::vector<std::string> Host::CallLog() const { return std::vector<std::string>(_callLog.begin(), _callLog.end()); }

// The first use of a literal scans the rows by text, so two literals with equal text share a row;
// the literal's address is then cached. Rows are only ever appended, so cached indexes stay valid,
// and ClearCallLog only zeroes the counts.
Host::ServiceCalls& Host::CallsOf(const char* service) {
  auto known = _rowByLiteral.find(service);
  if (known != _rowByLiteral.end()) return _calls[known->second];
  std::size_t row = 0;
  while (row < _calls.size() && _calls[row].name != service) ++row;
  if (row == _calls.size()) _calls.push_back(ServiceCalls{service});
  _rowByLiteral.emplace(service, row);
  return _calls[row];
}

const Host::ServiceCalls* Host::FindCalls(const std::string& service) const {
  for (const ServiceCalls& calls : _calls)
    if (calls.name == service) return &calls;
  return nullptr;
}

std::uint32_t Host::CallCount(const std::string& service) const {
  const ServiceCalls* calls = FindCalls(service);
  return calls == nullptr ? 0 : calls->calls;
}

void Host::ClearCallLog() {
  _callLog.clear();
  for (ServiceCalls& calls : _calls) calls.calls = 0;
  _allCalls = 0;
}

bool Host::Enter(const char* service) { return Count(service, CallsOf(service)); }

bool Host::Enter(const char* service, std::uint32_t version) {
  ServiceCalls& calls = CallsOf(service);
  calls.lastVersion = version;
  return Count(service, calls);
}

// Checks the per-service count and, under "*", the count over all services since the last clear.
// With no planned failures, no lookup is made. Example: FailCall("*", 3) makes the third call of
// any service fail.
bool Host::Count(const char* service, ServiceCalls& calls) {
  if (_keepCallLog) _callLog.push_back(service);
  const std::uint32_t count = ++calls.calls;
  const std::uint32_t overall = ++_allCalls;
  return _failures.empty() || !(Fails(service, count) || Fails("*", overall));
}

// std::less<> lets the map be searched with a string_view without building a string.
bool Host::Fails(std::string_view service, std::uint32_t nth) const {
  auto found = _failures.find(service);
  return found != _failures.end() && std::find(found->second.begin(), found->second.end(), nth) != found->second.end();
}

std::uint32_t Host::LastVersion(const std::string& service) const {
  const ServiceCalls* calls = FindCalls(service);
  return calls == nullptr ? 0 : calls->lastVersion;
}

void Host::NoteVersion(const char* service, std::uint32_t version) { CallsOf(service).lastVersion = version; }

platform::ProcAddress Host::Resolve(const char* name) const {
  if (name == nullptr || _withheld.count(name) != 0) return nullptr;
  auto standIn = _standIns.find(name);
  if (standIn != _standIns.end()) return standIn->second;
  for (const ServiceEntry& entry : AllServices())
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  return nullptr;
}

}  // namespace simhost
