#!/usr/bin/env bash
# Fuzzes the whole pipeline (read -> import -> explode with a selection and
# options taken from the input -> export -> read back) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time, seeded
# with the corpus. Builds its own clang configuration; runs on one core.
#   bench/fuzz_pipeline.sh [--seconds N] [--build-dir DIR] [--corpus DIR] [--jobs N]
# Exit status 0 when the run ends without a finding; crashing inputs are left
# in the build folder (crash-*, oom-*, timeout-*).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=300
build="$here/build/fuzz-pipeline"
corpus="$here/../shared/corpus"
jobs=2
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--build-dir DIR] [--corpus DIR] [--jobs N]" >&2; exit 2 ;;
  esac
done

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DZK_BUILD_TESTS=OFF -DZK_WITH_MUSICXML=ON -DZK_FUZZ_PIPELINE=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target pipeline_fuzz >/dev/null

# Seeds: every edge case and the real pieces small enough to run quickly,
# each behind a few run prefixes (see tests/e2e/pipeline_fuzz.cpp): the whole
# score without options; the whole score from the second beat with unisons
# duplicated; the first staff's first two measures to the third beat, both options;
# the whole score with passages exploded where possible.
seeds="$build/corpus"
mkdir -p "$seeds"
prefixes=('\x00\x00\xff\x00\xff\x00\x00\x00' '\x01\x00\xff\x00\xff\x02\x00\x00' '\x03\x00\x00\x00\x01\x00\x04\x00'
  '\x04\x00\xff\x00\xff\x00\x00\x00')
for file in "$corpus"/edge/* "$corpus"/real/*; do
  [ -f "$file" ] || continue
  [ "$(stat -c %s "$file")" -le 100000 ] || continue
  for p in "${!prefixes[@]}"; do
    seed="$seeds/$(basename "$file").$p"
    [ -f "$seed" ] || { printf "${prefixes[$p]}" >"$seed"; cat "$file" >>"$seed"; }
  done
done

cd "$build"
ASAN_OPTIONS=detect_leaks=1 "$build/bin/pipeline_fuzz" -max_total_time="$seconds" -max_len=131072 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 "$seeds"
