// The processes that explode the page's uploads. A process with threads
// cannot fork a worker reliably (a lock another thread holds at that moment
// stays held in the child), so the server forks these services before it
// starts any thread; each service then works for one request at a time,
// exploding each file in a worker process of its own (one host per
// process, as a batch does). The server's threads wait for a free service.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/report/explodereport.h"
#include "tools/commandline/tooloptions.h"

namespace tools {

// One file to explode: the tool's arguments for it (options only), the
// folder it is stored in under `name`, and whether to engrave its pictures.
struct ExplodeJob {
  std::vector<std::string> arguments;
  std::string folder;
  std::string name;
  bool pictures = false;
};

class ExplodeServices {
 public:
  ExplodeServices() = default;
  ExplodeServices(const ExplodeServices&) = delete;
  ExplodeServices& operator=(const ExplodeServices&) = delete;
  // Ends the services (they see their channel close) and waits for them.
  ~ExplodeServices();

  // Forks `count` services; to be called while the process has one thread.
  // Answers "" or why they could not be started.
  std::string Start(std::int32_t count);

  // A service held for one request, given back when it goes.
  class Lease {
   public:
    Lease(ExplodeServices* services, int channel) : _services(services), _channel(channel) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();
    // Explodes the job in a worker of the service; answers its report (a
    // failed one saying so when the service is gone).
    FileReport Explode(const ExplodeJob& job);

   private:
    ExplodeServices* _services;
    int _channel;
  };

  // Waits for a free service and holds it; its channel is -1 when every service is gone.
  int Take();

 private:
  void Give(int channel, bool working);

  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<int> _free;
  std::vector<int> _channels;
  std::vector<pid_t> _services;
  std::int32_t _working = 0;  // services whose channel still works
};

// What the worker of a job leaves in its folder: the result under the
// upload's name in kResultFolder, and the pictures' HTML or why there are none.
constexpr const char* kResultFolder = "result";
constexpr const char* kPicturesFile = "pictures.html";
constexpr const char* kPicturesProblemFile = "pictures.problem";

// Parses a job's arguments as the command line would; answers "" or the tool's message.
std::string ParseJobOptions(const std::vector<std::string>& arguments, ToolOptions* options);

// Explodes the job's file inside its folder (which also takes every temporary
// file of the run), leaving the result and the pictures there; answers the
// report. The work a service's worker does, in that worker.
FileReport ExplodeStoredUpload(const ExplodeJob& job);

}  // namespace tools
