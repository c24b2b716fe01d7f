// One run of the whole pipeline on fuzzer input: read a MusicXML score,
// import it into the substitute host, run the plug-in's command on a
// selection with options, export, write and read the result back. The first
// bytes of the input choose the run; the rest is the document:
//
// | byte | meaning                                                             |
// |------|---------------------------------------------------------------------|
// | 0    | bit 0 duplicate unisons, bit 1 centre rests, bit 2 where possible   |
// | 1, 2 | first staff slot (from 1 on, modulo the staves) and how many more   |
// | 3, 4 | first measure (from 1 on, modulo the measures) and how many more    |
// | 5, 6 | start and end offset in eighths (end 0: the end of the measure)     |
// | 7    | nonzero: the host refuses its call number 4 x (byte 7)              |
//
// The run must leave no frame loaded, and the result must read back holding
// every note of the input (no others, unless unisons are duplicated).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace e2e {

// What one run did.
struct PipelineRun {
  bool commandRan = false;     // the input was a score the pipeline could take to the command
  bool scoreChanged = false;   // the command changed the score
  std::string finding;         // "" or what went wrong
};

// Runs the pipeline on the input. The plug-in finds the host once per
// process, so every run of a process shares one substitute host.
PipelineRun RunPipeline(const std::uint8_t* data, std::size_t size);

}  // namespace e2e
