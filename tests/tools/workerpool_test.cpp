// The worker processes of a batch: every job's report comes back whole,
// however many run at once, and a worker that dies fails its job only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <set>
#include <vector>

#include "tools/commandline/workerpool.h"

namespace {

using tools::FileReport;
using tools::StaffOutcome;
using tools::StaffReport;
using tools::WorkerPool;

// A report that carries every field, different for each job.
FileReport ReportOf(std::size_t job) {
  // Jobs with job % 3 == 1 fail as usage errors, and each job has job % 4 staves: job 7 fails with
  // "no score 7" and has three staves. The output path holds a quote and a newline and the part
  // name holds a zero byte, so the encoding must carry any bytes.
  FileReport report;
  report.input = "in/" + std::to_string(job) + ".musicxml";
  report.output = "out/\"" + std::to_string(job) + "\"\n.musicxml";
  report.done = job % 3 != 1;
  report.usageError = job % 3 == 1;
  report.error = report.done ? "" : "no score " + std::to_string(job);
  for (std::size_t s = 0; s < job % 4; ++s) {
    StaffReport staff;
    staff.slot = std::int32_t(s + 1);
    staff.staff = std::int32_t(s + 10);
    staff.part = "P" + std::to_string(s);
    staff.partName = std::string("Name \xc3\xa9 ") + std::string(1, '\0') + "end";
    staff.staffInPart = 2;
    staff.partStaves = 3;
    staff.outcome = StaffOutcome(std::int32_t(s + job) % 8);
    staff.layers = std::int32_t(job);
    staff.measures = {{1, 2}, {std::int32_t(job), std::int32_t(job + 4)}};
    staff.layer = 2;
    staff.measure = std::int32_t(s);
    staff.notes = 5;
    staff.changed = s % 2 == 0;
    staff.split = s % 2 == 1;
    staff.passages = {{{1, 2}, StaffOutcome::kExploded, 3, 0},
                      {{4, std::int32_t(job + 4)}, StaffOutcome(std::int32_t(job) % 8), std::int32_t(s), 1}};
    staff.leftAlone = {{{3, 3}, StaffOutcome::kOtherLayerHoldsMusic, std::int32_t(job % 4)}};
    report.staves.push_back(staff);
  }
  return report;
}

// Compares every field that ReportOf sets, down to each passage and each left-alone entry, and
// answers false at the first difference.
bool SameReport(const FileReport& a, const FileReport& b) {
  if (a.input != b.input || a.output != b.output || a.done != b.done || a.usageError != b.usageError ||
      a.error != b.error || a.staves.size() != b.staves.size())
    return false;
  for (std::size_t i = 0; i < a.staves.size(); ++i) {
    const StaffReport& x = a.staves[i];
    const StaffReport& y = b.staves[i];
    if (x.slot != y.slot || x.staff != y.staff || x.part != y.part || x.partName != y.partName ||
        x.staffInPart != y.staffInPart || x.partStaves != y.partStaves || x.outcome != y.outcome ||
        x.layers != y.layers || !(x.measures == y.measures) || x.layer != y.layer || x.measure != y.measure ||
        x.notes != y.notes || x.changed != y.changed || x.split != y.split ||
        x.passages.size() != y.passages.size() || x.leftAlone.size() != y.leftAlone.size())
      return false;
    for (std::size_t p = 0; p < x.passages.size(); ++p)
      if (!(x.passages[p].measures == y.passages[p].measures) || x.passages[p].outcome != y.passages[p].outcome ||
          x.passages[p].layers != y.passages[p].layers || x.passages[p].notes != y.passages[p].notes)
        return false;
    for (std::size_t p = 0; p < x.leftAlone.size(); ++p)
      if (!(x.leftAlone[p].measures == y.leftAlone[p].measures) || x.leftAlone[p].reason != y.leftAlone[p].reason ||
          x.leftAlone[p].layer != y.leftAlone[p].layer)
        return false;
  }
  return true;
}

TEST(WorkerPool, EveryReportComesBackWholeFromItsOwnProcess) {
  constexpr std::size_t kJobs = 9;
  // One, three and sixteen workers, the last being more workers than there are jobs.
  for (std::int32_t workers : {1, 3, 16}) {
    SCOPED_TRACE(workers);
    std::vector<FileReport> reports(kJobs);
    std::vector<int> calls(kJobs, 0);
    std::set<pid_t> processes;
    WorkerPool::Run(
        kJobs, workers,
        [](std::size_t job) {
          FileReport report = ReportOf(job);
          // Runs in the worker; the process id travels back at the end of the error text.
          report.error += "|" + std::to_string(getpid());  // which process did the work
          return report;
        },
        [&](std::size_t job, FileReport report) {
          ++calls[job];
          // The last bar is the one appended above, since no error text from ReportOf holds one.
          const std::size_t bar = report.error.rfind('|');
          ASSERT_NE(std::string::npos, bar);
          processes.insert(pid_t(std::stol(report.error.substr(bar + 1))));
          // Removing the tag lets SameReport compare against a fresh ReportOf.
          report.error.erase(bar);
          reports[job] = std::move(report);
        });
    for (std::size_t job = 0; job < kJobs; ++job) {
      // Each job is reported exactly once.
      EXPECT_EQ(1, calls[job]) << job;
      EXPECT_TRUE(SameReport(ReportOf(job), reports[job])) << job;
    }
    // Nine distinct process ids, even with one worker, mean that each job ran in its own process
    // and that none of them was the test's own.
    EXPECT_EQ(kJobs, processes.size());
    EXPECT_EQ(0u, processes.count(getpid()));
  }
}

TEST(WorkerPool, AWorkerThatDiesFailsOnlyItsJob) {
  std::vector<FileReport> reports(5);
  WorkerPool::Run(
      5, 2,
      [](std::size_t job) {
        // Job 1 kills its own process and job 3 exits cleanly without a report; both must fail
        // with a matching message, while jobs 0, 2 and 4 come back whole.
        if (job == 1) std::raise(SIGKILL);
        if (job == 3) _exit(0);  // ends without sending a report
        return ReportOf(job);
      },
      [&](std::size_t job, FileReport report) { reports[job] = std::move(report); });
  EXPECT_FALSE(reports[1].done);
  EXPECT_NE(std::string::npos, reports[1].error.find("stopped on signal " + std::to_string(SIGKILL)))
      << reports[1].error;
  EXPECT_FALSE(reports[3].done);
  EXPECT_NE(std::string::npos, reports[3].error.find("without a report")) << reports[3].error;
  for (std::size_t job : {0u, 2u, 4u}) EXPECT_TRUE(SameReport(ReportOf(job), reports[job])) << job;
}

TEST(WorkerPool, DecodeRefusesBytesThatAreNotAWholeReport) {
  // Job 7's report is a failed one with three staves, so the encoding has a good deal to carry.
  const std::string bytes = WorkerPool::Encode(ReportOf(7));
  FileReport decoded;
  ASSERT_TRUE(WorkerPool::Decode(bytes, &decoded));
  EXPECT_TRUE(SameReport(ReportOf(7), decoded));
  // Every proper prefix, the empty one included, must be refused, and so must the whole bytes with
  // one extra byte at the end.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(WorkerPool::Decode(bytes.substr(0, cut), &decoded)) << cut;
  EXPECT_FALSE(WorkerPool::Decode(bytes + "x", &decoded));
}

}  // namespace
