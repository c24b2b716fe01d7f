#!/usr/bin/env bash
# Wall time of a batch of explode-layers with one worker process against two:
# the corpus copied a few times under distinct names into a temporary folder,
# each setting run a few times, the best time of each kept.
#   bench/batch_jobs.sh [--copies N] [--runs N] [--tool PATH] [--corpus DIR]
# Prints both times and their ratio (-j 2 / -j 1), with the machine's load:
# on two free cores the ratio is near 0.5. Where other sessions keep the
# cores busy and the kernel shares time between sessions (autogroup), the
# batch gets one session's share whatever its number of workers, and the
# ratio tells little.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
copies=4
runs=3
tool="$here/build/native/bin/explode-layers"
corpus="$here/../shared/corpus"
while [ $# -gt 0 ]; do
  case "$1" in
    --copies) copies="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --tool) tool="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    *) echo "usage: $0 [--copies N] [--runs N] [--tool PATH] [--corpus DIR]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "$0: no tool at $tool (make build-native first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
for copy in $(seq 1 "$copies"); do
  for file in "$corpus"/real/* "$corpus"/edge/*; do
    cp "$file" "$work/in/$copy-$(basename "$file")"
  done
done
files=$(ls "$work/in" | wc -l)

# Runs a batch with N workers; answers its wall time in seconds.
batch_time() {
  rm -rf "$work/out"
  local start end
  start=$(date +%s%N)
  "$tool" "$work"/in/* -o "$work/out/" -j "$1" --quiet
  end=$(date +%s%N)
  awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# The two settings take turns, so that a change in the machine's load falls on both.
one=""
two=""
for run in $(seq 1 "$runs"); do
  t1=$(batch_time 1)
  t2=$(batch_time 2)
  one=$(awk -v a="$one" -v b="$t1" 'BEGIN { print (a == "" || b < a) ? b : a }')
  two=$(awk -v a="$two" -v b="$t2" 'BEGIN { print (a == "" || b < a) ? b : a }')
done
printf 'files: %d, best of %d runs each, cores online: %s, load: %s, autogroup: %s\n' "$files" "$runs" \
  "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null || echo -)"
printf -- '-j 1: %s s\n-j 2: %s s\n' "$one" "$two"
awk -v a="$two" -v b="$one" 'BEGIN { printf "-j 2 / -j 1: %.2f\n", a / b }'
