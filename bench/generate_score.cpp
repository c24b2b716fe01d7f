// Writes the generated piano score of the benchmarks to a file; --marked gives
// every chord a staccato and slurs each pair of chords, --realistic writes it
// like real music (markings, slurs, dynamics, words, lyrics, a second voice
// now and then, ties and triplets):
//   generate_score [--marked | --realistic] MEASURES OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench/generatedscore.h"

int main(int argc, char** argv) {
  const bool marked = argc > 1 && std::strcmp(argv[1], "--marked") == 0;
  const bool realistic = argc > 1 && std::strcmp(argv[1], "--realistic") == 0;
  const int options = (marked || realistic) ? 1 : 0;
  char** args = argv + options;
  if (argc - options != 3 || std::atoi(args[1]) < 1) {
    std::fprintf(stderr, "usage: generate_score [--marked | --realistic] MEASURES OUTPUT\n");
    return 2;
  }
  const int measures = std::atoi(args[1]);
  std::ofstream out(args[2], std::ios::binary);
  out << (realistic ? bench::GenerateRealisticScore(measures) : bench::GenerateScore(measures, marked));
  out.close();
  if (!out) {
    std::fprintf(stderr, "generate_score: cannot write %s\n", args[2]);
    return 1;
  }
  return 0;
}
