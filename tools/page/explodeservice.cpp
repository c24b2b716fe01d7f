/*
 * Runs the page server's explode jobs in forked service processes, each reached over a Unix socket
 * pair. Start forks the services, and each one loops in Serve: it receives a job message, runs
 * ExplodeStoredUpload through a one-job WorkerPool so that every file gets a worker process of its
 * own, and sends back the encoded report. Server threads get a channel from Take and wrap it in a
 * Lease; the Lease returns the channel to the free list when it goes, while a broken channel is
 * dropped and lowers the count of working services.
 */
#include "tools/page/explodeservice.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/preview/explodepreview.h"
#include "tools/commandline/fileexplode.h"
#include "tools/commandline/toolfiles.h"
#include "tools/commandline/workerpool.h"

namespace tools {
namespace {

// Reads exactly size bytes, retrying reads interrupted by a signal; end of stream or an error
// answers false, which is how a closed channel ends Serve and fails Explode.
bool ReadAll(int channel, std::size_t size, std::string* bytes) {
  bytes->assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t count = read(channel, &(*bytes)[got], size - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    got += std::size_t(count);
  }
  return true;
}

// A message is a count of texts, then each text with its length before it.
bool Send(int channel, const std::vector<std::string>& texts) {
  std::string bytes;
  // Numbers go as four raw bytes in native order, which works because both ends are forks of one
  // process. For example, {"a","bc"} takes 4+4+1+4+2 = 15 bytes.
  auto number = [&bytes](std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
  number(std::uint32_t(texts.size()));
  for (const std::string& text : texts) {
    number(std::uint32_t(text.size()));
    bytes += text;
  }
  return WriteToDescriptor(channel, bytes);
}

// Reads the count first, then each length and its text; any part missing answers false.
bool Receive(int channel, std::vector<std::string>* texts) {
  std::string bytes;
  std::uint32_t count = 0;
  if (!ReadAll(channel, sizeof count, &bytes)) return false;
  std::memcpy(&count, bytes.data(), sizeof count);
  texts->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    if (!ReadAll(channel, sizeof size, &bytes)) return false;
    std::memcpy(&size, bytes.data(), sizeof size);
    texts->emplace_back();
    if (!ReadAll(channel, size, &texts->back())) return false;
  }
  return true;
}

std::vector<std::string> JobMessage(const ExplodeJob& job) {
  // The three fixed fields come first, so ReadJob takes everything after the third text as
  // arguments.
  std::vector<std::string> texts = {job.folder, job.name, job.pictures ? "1" : "0"};
  texts.insert(texts.end(), job.arguments.begin(), job.arguments.end());
  return texts;
}

bool ReadJob(const std::vector<std::string>& texts, ExplodeJob* job) {
  if (texts.size() < 3) return false;
  job->folder = texts[0];
  job->name = texts[1];
  job->pictures = texts[2] == "1";
  job->arguments.assign(texts.begin() + 3, texts.end());
  return true;
}

// The life of a service: one job after the other from its channel, each in a worker process.
void Serve(int channel) {
  std::vector<std::string> texts;
  ExplodeJob job;
  // Ends when the server closes the channel or sends a malformed message; the service then exits
  // in Start.
  while (Receive(channel, &texts) && ReadJob(texts, &job)) {
    FileReport report;
    // The worker takes the host, so a crash loses only this job; WorkerPool then hands over a
    // failed report, so there is always a report to send.
    WorkerPool::Run(
        1, 1, [&job](std::size_t) { return ExplodeStoredUpload(job); },
        [&report](std::size_t, FileReport done) { report = std::move(done); });
    if (!Send(channel, {WorkerPool::Encode(report)})) break;
  }
}

// A report with only its error set.
FileReport Failed(const std::string& why) {
  FileReport report;
  report.error = why;
  return report;
}

}  // namespace

std::string ParseJobOptions(const std::vector<std::string>& arguments, ToolOptions* options) {
  // Builds an argv the way the command line would have it, program name first.
  std::vector<std::string> line = {"explode-layers"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  // The input and output are the server's business; the parse needs a stand-in for them.
  line.push_back("--dry-run");
  line.push_back("upload.musicxml");
  std::vector<char*> argv;
  for (std::string& argument : line) argv.push_back(&argument[0]);
  return ParseToolOptions(int(argv.size()), argv.data(), options);
}

FileReport ExplodeStoredUpload(const ExplodeJob& job) {
  ToolOptions options;
  const std::string problem = ParseJobOptions(job.arguments, &options);
  if (!problem.empty()) return Failed(problem);
  // This runs in the worker process, so the change of directory and environment stays there. The
  // relative name and result paths then resolve inside the folder, and temporary files land in it
  // too.
  if (chdir(job.folder.c_str()) != 0 || setenv("TMPDIR", job.folder.c_str(), 1) != 0)
    return Failed(std::string("cannot enter the upload's folder (") + std::strerror(errno) + ")");
  FileReport report;
  PreviewScores scores;
  // The status is not used; the report carries the outcome.
  ExplodeFile(options, job.name, std::string(kResultFolder) + "/" + job.name, &report,
              job.pictures ? &scores : nullptr);
  if (!job.pictures || !report.done) return report;
  std::vector<StaffEngraving> engravings;
  const std::string why = EngraveChangedStaves(report, scores, &engravings);
  // Exactly one of the two files is written: the problem, or the pictures.
  if (!why.empty())
    WriteWholeFile(kPicturesProblemFile, why);
  else
    WriteWholeFile(kPicturesFile, StavesHtml(report, scores.measures, engravings));
  return report;
}

ExplodeServices::~ExplodeServices() {
  // Closing the channels first makes each service's Receive fail so that it exits; waiting before
  // closing would block forever.
  for (int channel : _channels) close(channel);
  for (pid_t service : _services) {
    while (waitpid(service, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string ExplodeServices::Start(std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    // The server keeps ends[0] and the service keeps ends[1]. Services started before a failure
    // stay recorded, so the destructor still ends them.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      return std::string("cannot make a channel to an explode service (") + std::strerror(errno) + ")";
    const pid_t pid = fork();
    if (pid < 0) {
      close(ends[0]);
      close(ends[1]);
      return std::string("cannot start an explode service (") + std::strerror(errno) + ")";
    }
    if (pid == 0) {
      // The service keeps only its own end: the others' channels close when the server goes.
      for (int channel : _channels) close(channel);
      close(ends[0]);
      Serve(ends[1]);
      // _exit skips the exit handlers and static destructors of the copied process.
      _exit(0);
    }
    close(ends[1]);
    _channels.push_back(ends[0]);
    _free.push_back(ends[0]);
    _services.push_back(pid);
    // This is unlocked because Start runs before any thread exists.
    ++_working;
  }
  return std::string();
}

int ExplodeServices::Take() {
  std::unique_lock<std::mutex> lock(_mutex);
  // Wakes when a channel is free or no service works any more; in the second case it answers -1.
  _changed.wait(lock, [this] { return !_free.empty() || _working == 0; });
  if (_free.empty()) return -1;
  const int channel = _free.back();
  _free.pop_back();
  return channel;
}

void ExplodeServices::Give(int channel, bool working) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // A working channel goes back to the free list. A broken one does not, and lowering _working
    // lets waiting Take calls give up once it reaches zero.
    if (working)
      _free.push_back(channel);
    else
      --_working;
  }
  _changed.notify_all();
}

ExplodeServices::Lease::~Lease() {
  // Explode sets the channel to -1 when it gave it up, so a broken channel is never given back
  // twice.
  if (_channel >= 0) _services->Give(_channel, true);
}

FileReport ExplodeServices::Lease::Explode(const ExplodeJob& job) {
  if (_channel < 0) return Failed("no explode service is running");
  std::vector<std::string> answer;
  FileReport report;
  // Anything other than one text holding a complete report counts as a service that is gone.
  if (Send(_channel, JobMessage(job)) && Receive(_channel, &answer) && answer.size() == 1 &&
      WorkerPool::Decode(answer[0], &report))
    return report;
  // The service is gone: it is not given back.
  _services->Give(_channel, false);
  _channel = -1;
  return Failed("the explode service stopped");
}

}  // namespace tools
