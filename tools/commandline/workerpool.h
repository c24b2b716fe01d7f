// Runs the files of a batch in worker processes, a few at a time. Each
// worker is a fork of the tool that works on one file with a substitute host
// of its own (one host lives in one process) and sends its file's report
// back through a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/report/explodereport.h"

namespace tools {

class WorkerPool {
 public:
  // The work of one job, done in a worker process; answers its report.
  using Work = std::function<FileReport(std::size_t job)>;
  // Called in the tool's own process as each job ends, in the order they end.
  using Finished = std::function<void(std::size_t job, FileReport report)>;

  // Runs work(0) to work(count - 1), each in a worker process of its own,
  // at most `workers` at once, and calls `finished` for each. A job whose
  // worker cannot start, dies or sends no complete report gets a failed
  // report saying so (input and output left empty); the others go on.
  static void Run(std::size_t count, std::int32_t workers, const Work& work, const Finished& finished);

  // Answers the number of processors this process may run on (1 at least).
  static std::int32_t CoreCount();

  // Answers the report as bytes for the pipe, and reads them back; Decode
  // answers false on bytes that are not a complete report.
  static std::string Encode(const FileReport& report);
  static bool Decode(const std::string& bytes, FileReport* report);
};

}  // namespace tools
