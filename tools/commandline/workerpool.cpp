/*
 * Runs jobs in forked worker processes, at most a given number at a time, and passes each job's
 * FileReport back to the parent through a pipe. A worker computes its report with the caller's
 * Work function, serializes it with Encode and exits. The parent polls all running pipes and
 * gathers their bytes until end of file. It then reaps the process and decodes the report, or
 * builds a failure report from the exit status. Encode and Decode must lay out fields in the same
 * order through Packer and Unpacker.
 */
#include "tools/commandline/workerpool.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "tools/commandline/toolfiles.h"

namespace tools {
namespace {

// Writes numbers and length-prefixed texts; the reader is the same program, so host byte order serves.
class Packer {
 public:
  // The int32's raw bytes are appended, four per number, in host order.
  void Number(std::int32_t value) { _bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void Text(const std::string& text) {
    // A text is its length as an int32 followed by its bytes: "ab" packs as the number 2 and then
    // 'a' and 'b', six bytes in all.
    Number(std::int32_t(text.size()));
    _bytes += text;
  }
  const std::string& Bytes() const { return _bytes; }

 private:
  std::string _bytes;
};

class Unpacker {
 public:
  explicit Unpacker(const std::string& bytes) : _bytes(bytes) {}
  bool Number(std::int32_t* value) {
    // _at never passes the size, so the subtraction cannot wrap, and a short buffer answers false
    // instead of reading past its end.
    if (_bytes.size() - _at < sizeof *value) return false;
    std::memcpy(value, _bytes.data() + _at, sizeof *value);
    _at += sizeof *value;
    return true;
  }
  bool Text(std::string* text) {
    std::int32_t size = 0;
    // A negative length, or one longer than what remains, marks the bytes as malformed.
    if (!Number(&size) || size < 0 || _bytes.size() - _at < std::size_t(size)) return false;
    text->assign(_bytes, _at, std::size_t(size));
    _at += std::size_t(size);
    return true;
  }
  bool AtEnd() const { return _at == _bytes.size(); }

 private:
  // This is a reference, so the Unpacker must not outlive the string it reads.
  const std::string& _bytes;
  std::size_t _at = 0;
};

void PackSpans(const std::vector<MeasureSpan>& spans, Packer* out) {
  out->Number(std::int32_t(spans.size()));
  for (const MeasureSpan& span : spans) {
    out->Number(span.first);
    out->Number(span.last);
  }
}

// Reads the count and then that many first/last pairs, as PackSpans wrote them, appending each
// span to the vector.
bool UnpackSpans(Unpacker* in, std::vector<MeasureSpan>* spans) {
  std::int32_t count = 0;
  if (!in->Number(&count) || count < 0) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    MeasureSpan span;
    if (!in->Number(&span.first) || !in->Number(&span.last)) return false;
    spans->push_back(span);
  }
  return true;
}

// The implode's details of a staff: the layers it gathered, the measures it left alone.
void PackImplode(const StaffReport& staff, Packer* out) {
  out->Number(std::int32_t(staff.imploded.size()));
  for (std::int32_t layer : staff.imploded) out->Number(layer);
  out->Number(std::int32_t(staff.implodeLeftAlone.size()));
  for (const LeftAloneMeasures& group : staff.implodeLeftAlone) {
    out->Text(group.reason);
    PackSpans(group.measures, out);
  }
}

bool UnpackImplode(Unpacker* in, StaffReport* staff) {
  std::int32_t layers = 0;
  if (!in->Number(&layers) || layers < 0) return false;
  for (std::int32_t i = 0; i < layers; ++i) {
    std::int32_t layer = 0;
    if (!in->Number(&layer)) return false;
    staff->imploded.push_back(layer);
  }
  std::int32_t groups = 0;
  if (!in->Number(&groups) || groups < 0) return false;
  for (std::int32_t i = 0; i < groups; ++i) {
    LeftAloneMeasures group;
    if (!in->Text(&group.reason) || !UnpackSpans(in, &group.measures)) return false;
    staff->implodeLeftAlone.push_back(std::move(group));
  }
  return true;
}

// The field order here is the wire format. UnpackStaff reads slot through changed, UnpackPassages
// reads split through the left-alone spans, and UnpackImplode reads the rest. A field added here
// must be read at the same place there.
void PackStaff(const StaffReport& staff, Packer* out) {
  out->Number(staff.slot);
  out->Number(staff.staff);
  out->Text(staff.part);
  out->Text(staff.partName);
  out->Number(staff.staffInPart);
  out->Number(staff.partStaves);
  out->Number(std::int32_t(staff.outcome));
  out->Number(staff.layers);
  out->Number(std::int32_t(staff.measures.size()));
  for (const MeasureSpan& span : staff.measures) {
    out->Number(span.first);
    out->Number(span.last);
  }
  out->Number(staff.layer);
  out->Number(staff.measure);
  out->Number(staff.notes);
  out->Number(staff.changed ? 1 : 0);
  out->Number(staff.split ? 1 : 0);
  out->Number(std::int32_t(staff.passages.size()));
  for (const PassageReport& passage : staff.passages) {
    out->Number(passage.measures.first);
    out->Number(passage.measures.last);
    out->Number(std::int32_t(passage.outcome));
    out->Number(passage.layers);
    out->Number(passage.notes);
  }
  out->Number(std::int32_t(staff.leftAlone.size()));
  for (const LeftAloneSpan& span : staff.leftAlone) {
    out->Number(span.measures.first);
    out->Number(span.measures.last);
    out->Number(std::int32_t(span.reason));
    out->Number(span.layer);
  }
  PackImplode(staff, out);
}

bool UnpackOutcome(Unpacker* in, StaffOutcome* outcome) {
  std::int32_t value = 0;
  // Values outside 0 to kHostRefused are refused rather than cast to an enumerator.
  if (!in->Number(&value) || value < 0 || value > std::int32_t(StaffOutcome::kHostRefused)) return false;
  *outcome = StaffOutcome(value);
  return true;
}

// Reads the passages of a staff and the measures outside them.
bool UnpackPassages(Unpacker* in, StaffReport* staff) {
  std::int32_t split = 0;
  std::int32_t count = 0;
  if (!in->Number(&split) || !in->Number(&count) || count < 0) return false;
  staff->split = split != 0;
  for (std::int32_t i = 0; i < count; ++i) {
    PassageReport passage;
    if (!in->Number(&passage.measures.first) || !in->Number(&passage.measures.last) ||
        !UnpackOutcome(in, &passage.outcome) || !in->Number(&passage.layers) || !in->Number(&passage.notes))
      return false;
    staff->passages.push_back(passage);
  }
  if (!in->Number(&count) || count < 0) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    LeftAloneSpan span;
    if (!in->Number(&span.measures.first) || !in->Number(&span.measures.last) || !UnpackOutcome(in, &span.reason) ||
        !in->Number(&span.layer))
      return false;
    staff->leftAlone.push_back(span);
  }
  return true;
}

bool UnpackStaff(Unpacker* in, StaffReport* staff) {
  std::int32_t outcome = 0;
  std::int32_t spans = 0;
  std::int32_t changed = 0;
  if (!in->Number(&staff->slot) || !in->Number(&staff->staff) || !in->Text(&staff->part) ||
      !in->Text(&staff->partName) || !in->Number(&staff->staffInPart) || !in->Number(&staff->partStaves) ||
      !in->Number(&outcome) || !in->Number(&staff->layers) || !in->Number(&spans) || spans < 0)
    return false;
  // The staff's own outcome is bounded by kHiddenLayerHolds and is read as an int32 first, so an
  // out-of-range value never becomes a StaffOutcome.
  if (outcome < 0 || outcome > std::int32_t(StaffOutcome::kHiddenLayerHolds)) return false;
  staff->outcome = StaffOutcome(outcome);
  for (std::int32_t i = 0; i < spans; ++i) {
    MeasureSpan span;
    if (!in->Number(&span.first) || !in->Number(&span.last)) return false;
    staff->measures.push_back(span);
  }
  if (!in->Number(&staff->layer) || !in->Number(&staff->measure) || !in->Number(&staff->notes) || !in->Number(&changed))
    return false;
  staff->changed = changed != 0;
  return UnpackPassages(in, staff) && UnpackImplode(in, staff);
}

FileReport FailedJob(const std::string& why) {
  FileReport report;
  report.error = why;
  return report;
}

// One running worker: its process, the read end of its pipe, the index of its job and the bytes
// read from it so far.
struct Worker {
  pid_t pid = -1;
  int pipe = -1;
  std::size_t job = 0;
  std::string bytes;
};

// Starts a worker for the job; false (with the reason) when it cannot.
bool Start(std::size_t job, const WorkerPool::Work& work, Worker* worker, std::string* why) {
  int ends[2];
  if (pipe(ends) != 0) {
    *why = std::string("cannot start a worker process (") + std::strerror(errno) + ")";
    return false;
  }
  // Whatever the tool has buffered must not be written twice.
  std::cout.flush();
  std::cerr.flush();
  // fflush(nullptr) flushes every C stdio output stream, which flushing cout and cerr alone does
  // not reach.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    *why = std::string("cannot start a worker process (") + std::strerror(errno) + ")";
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (pid == 0) {
    close(ends[0]);
    // work runs in the child, so whatever it changes in memory stays there; only the encoded
    // report comes back.
    const FileReport report = work(job);
    // The exit status is 0 for a finished job, 1 for a report that is not done and 3 for a report
    // that could not be sent. The parent looks at the status only when no report decodes.
    const bool sent = WriteToDescriptor(ends[1], WorkerPool::Encode(report));
    close(ends[1]);
    std::cout.flush();
    // _exit: the parent's exit handlers and buffers are not the worker's to run.
    _exit(sent ? (report.done ? 0 : 1) : 3);
  }
  // The parent closes its copy of the write end; otherwise its read would never see end of file
  // when the worker exits.
  close(ends[1]);
  worker->pid = pid;
  worker->pipe = ends[0];
  worker->job = job;
  worker->bytes.clear();
  return true;
}

// Collects the worker's end and answers its report.
FileReport Finish(Worker* worker) {
  close(worker->pipe);
  int status = 0;
  // waitpid is retried when a signal interrupts it, so the worker is not left unreaped.
  while (waitpid(worker->pid, &status, 0) < 0 && errno == EINTR) {
  }
  FileReport report;
  // A report that decodes wins over the exit status, so a worker that sent its report is judged by
  // the report alone.
  if (WorkerPool::Decode(worker->bytes, &report)) return report;
  if (WIFSIGNALED(status))
    return FailedJob("the worker process stopped on signal " + std::to_string(WTERMSIG(status)) + " (" +
                     strsignal(WTERMSIG(status)) + ")");
  return FailedJob("the worker process ended without a report (exit status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

}  // namespace

// Flags go as the numbers 1 or 0, and the staves follow their count, each in PackStaff's layout.
std::string WorkerPool::Encode(const FileReport& report) {
  Packer out;
  out.Text(report.input);
  out.Text(report.output);
  out.Number(report.done ? 1 : 0);
  out.Number(report.usageError ? 1 : 0);
  out.Text(report.error);
  out.Number(std::int32_t(report.staves.size()));
  for (const StaffReport& staff : report.staves) PackStaff(staff, &out);
  return out.Bytes();
}

bool WorkerPool::Decode(const std::string& bytes, FileReport* report) {
  Unpacker in(bytes);
  FileReport read;
  std::int32_t done = 0;
  std::int32_t usage = 0;
  std::int32_t staves = 0;
  if (!in.Text(&read.input) || !in.Text(&read.output) || !in.Number(&done) || !in.Number(&usage) ||
      !in.Text(&read.error) || !in.Number(&staves) || staves < 0)
    return false;
  read.done = done != 0;
  read.usageError = usage != 0;
  for (std::int32_t i = 0; i < staves; ++i) {
    StaffReport staff;
    if (!UnpackStaff(&in, &staff)) return false;
    read.staves.push_back(std::move(staff));
  }
  // Trailing bytes make the whole decode fail. The report is assigned only on full success, so a
  // failed decode leaves it untouched.
  if (!in.AtEnd()) return false;
  *report = std::move(read);
  return true;
}

std::int32_t WorkerPool::CoreCount() {
  cpu_set_t cores;
  // CPU_COUNT of the affinity mask counts the cores this process may run on, which can be fewer
  // than those online. The online count, and then 1, serve as fallbacks.
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? std::int32_t(online) : 1;
}

void WorkerPool::Run(std::size_t count, std::int32_t workers, const Work& work, const Finished& finished) {
  // A workers value below 1 runs the jobs one at a time.
  const std::size_t limit = workers < 1 ? 1 : std::size_t(workers);
  std::vector<Worker> running;
  std::size_t next = 0;
  while (next < count || !running.empty()) {
    while (running.size() < limit && next < count) {
      Worker worker;
      std::string why;
      // A job whose worker cannot start is reported at once through finished, and the loop goes on
      // with the next job.
      if (Start(next, work, &worker, &why))
        running.push_back(worker);
      else
        finished(next, FailedJob(why));
      ++next;
    }
    // running is empty here only when every remaining job failed to start, which leaves next equal
    // to count and ends the loop.
    if (running.empty()) continue;
    std::vector<pollfd> waits;
    for (const Worker& worker : running) waits.push_back(pollfd{worker.pipe, POLLIN, 0});
    // A timeout of -1 blocks until some pipe has data or reaches end of file.
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      // Without poll, read the workers one by one: a blocking read still ends at each worker's exit.
      for (pollfd& wait : waits) wait.revents = POLLIN;
    }
    // Walking backward lets a finished worker be erased without shifting the entries still to be
    // visited, which keeps waits[i] paired with running[i].
    for (std::size_t i = running.size(); i-- > 0;) {
      // revents may hold POLLHUP as well as POLLIN; any nonzero value leads to a read.
      if (waits[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(running[i].pipe, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        running[i].bytes.append(buffer, std::size_t(got));
        continue;
      }
      // A read of 0 bytes is end of file, meaning the worker has closed its pipe, so it is reaped
      // and reported. A read error other than EINTR ends the worker the same way.
      const std::size_t job = running[i].job;
      FileReport report = Finish(&running[i]);
      running.erase(running.begin() + std::ptrdiff_t(i));
      // finished is called as workers end, so jobs can arrive out of order; the job index tells
      // which one each report belongs to.
      finished(job, std::move(report));
    }
  }
}

}  // namespace tools
