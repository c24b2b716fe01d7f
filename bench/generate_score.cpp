// Writes the generated piano score of the benchmarks to a file:
//   generate_score MEASURES OUTPUT
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/generatedscore.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: generate_score MEASURES OUTPUT\n");
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << bench::GenerateScore(std::atoi(argv[1]));
  out.close();
  if (!out) {
    std::fprintf(stderr, "generate_score: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
