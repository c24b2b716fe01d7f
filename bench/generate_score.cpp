// Writes the generated piano score of the benchmarks to a file; --marked gives
// every chord a staccato and slurs each pair of chords:
//   generate_score [--marked] MEASURES OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench/generatedscore.h"

int main(int argc, char** argv) {
  const bool marked = argc > 1 && std::strcmp(argv[1], "--marked") == 0;
  char** args = argv + (marked ? 1 : 0);
  if (argc - (marked ? 1 : 0) != 3 || std::atoi(args[1]) < 1) {
    std::fprintf(stderr, "usage: generate_score [--marked] MEASURES OUTPUT\n");
    return 2;
  }
  std::ofstream out(args[2], std::ios::binary);
  out << bench::GenerateScore(std::atoi(args[1]), marked);
  out.close();
  if (!out) {
    std::fprintf(stderr, "generate_score: cannot write %s\n", args[2]);
    return 1;
  }
  return 0;
}
