#!/bin/sh
# The tool against the XML floor on generated piano scores of 4,000 and 16,000
# measures: builds the floor program (pugixml parse + save), runs tool and
# floor alternately, and prints per size the medians of wall time, processor
# time (user + system) and peak resident memory, the tool/floor ratios, the
# tool's growth from the smaller size to the larger, and the ratio of the
# explode stage to the host floor (every frame the explode touches loaded,
# saved and freed once through the host services) from musicxml_bench, and of
# the host calls the explode must make, made alone, to that floor (their
# repetitions interleaved, so that a busy minute falls on all of them).
#
# The same again for a marked score (a staccato on every chord and a slur over
# each pair of chords), whose markings the import, the explode and the export
# carry, at 1,000 and 4,000 measures.
#
# The same for a score written like real music (generate_score --realistic:
# markings and slurs, dynamics and words, lyrics, a second voice in one
# measure in eight, ties and triplets), the tool run with --where-possible,
# at 1,000 and 4,000 measures; and the corpus' real pieces, each run once a
# round, the rounds compared (peak memory: the largest piece's).
#
# Last, once, the tool against MuseScore 3 importing and exporting the same
# file (MUSESCORE_SIZE measures, default 1,000; MUSESCORE_SIZE=0 skips it).
#
#   bench/scale.sh [RUNS]        (default 5 runs of each program per size)
# BUILD (default build/native) names the build folder; SIZES, MARKED_SIZES and
# REALISTIC_SIZES override the sizes (empty or 0 skips that kind of score);
# CORPUS=0 skips the real pieces; BIN
# names a folder of programs already built (nothing is built then).
# The machine may be shared: every ratio compares runs made alternately in the
# same minutes, and the figures are medians.
set -eu
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BUILD=${BUILD:-build/native}
SIZES=${SIZES-"4000 16000"}
MARKED_SIZES=${MARKED_SIZES-"1000 4000"}
REALISTIC_SIZES=${REALISTIC_SIZES-"1000 4000"}
CORPUS=${CORPUS:-1}
REAL=${REAL:-../shared/corpus/real}
MUSESCORE_SIZE=${MUSESCORE_SIZE:-1000}
if [ -z "${BIN:-}" ]; then
  cmake --build "$BUILD" -j2 --target explode-layers generate_score xmlfloor musicxml_bench >/dev/null
  BIN=$BUILD/bin
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# median FILE COLUMN: the median of one column of numbers.
median() {
  cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure FILE COMMAND...: appends "wall cpu peak_kb" of one run to FILE.
measure() {
  out=$1
  shift
  /usr/bin/time -o "$WORK/time" -f '%e %U %S %M' "$@" >/dev/null 2>"$WORK/stderr" || {
    cat "$WORK/stderr" >&2
    exit 1
  }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$WORK/time" >>"$out"
}

# row NAME TOOL_FILE FLOOR_FILE: one line of medians and tool/floor ratios.
row() {
  tw=$(median "$2" 1); fw=$(median "$3" 1)
  tc=$(median "$2" 2); fc=$(median "$3" 2)
  tm=$(median "$2" 3); fm=$(median "$3" 3)
  awk -v s="$1" -v tw="$tw" -v fw="$fw" -v tc="$tc" -v fc="$fc" -v tm="$tm" -v fm="$fm" 'BEGIN {
    printf "%-8s %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %10.0f %10.0f %7.2f\n",
      s, tw, fw, tw / fw, tc, fc, tc / fc, tm / 1024, fm / 1024, tm / fm }'
}

header() {
  printf '%-8s %9s %9s %7s %9s %9s %7s %10s %10s %7s\n' "$1" tool_s floor_s ratio tool_cpu floor_cpu ratio tool_MB floor_MB ratio
}

# table KIND SIZES TOOL_OPTIONS [GENERATOR OPTION]: the table of one kind of score, then its growth;
# nothing when SIZES is empty or 0.
table() {
  kind=$1
  sizes=$2
  options=$3
  shift 3
  case "$sizes" in "" | 0) return 0 ;; esac
  echo "$kind"
  header measures
  : >"$WORK/growth"
  for size in $sizes; do
    "$BIN/generate_score" "$@" "$size" "$WORK/in$size.musicxml"
    : >"$WORK/tool$size"
    : >"$WORK/floor$size"
    run=0
    while [ "$run" -lt "$RUNS" ]; do
      # shellcheck disable=SC2086
      measure "$WORK/tool$size" "$BIN/explode-layers" --quiet $options "$WORK/in$size.musicxml" -o "$WORK/tool.musicxml"
      measure "$WORK/floor$size" "$BIN/xmlfloor" "$WORK/in$size.musicxml" "$WORK/floor.musicxml"
      run=$((run + 1))
    done
    echo "$size $(median "$WORK/tool$size" 1) $(median "$WORK/tool$size" 2)" >>"$WORK/growth"
    row "$size" "$WORK/tool$size" "$WORK/floor$size"
  done
  awk 'NR == 1 { s = $1; w = $2; c = $3 } NR > 1 {
    printf "growth %s -> %s measures (x%.1f input): wall x%.2f, cpu x%.2f\n", s, $1, $1 / s, $2 / w, $3 / c }' "$WORK/growth"
}

table "chords only" "$SIZES" ""
# Real scores carry markings: their import, explode and export must stay linear too.
# The host numbers smart shapes with 16 bits: past about 4,000 measures the
# marked score's slurs and their copies no longer fit, and the command leaves
# the staves as they were.
table "a staccato on every chord and a slur over each pair (generate_score --marked)" "$MARKED_SIZES" "" --marked
table "written like real music (generate_score --realistic), the tool with --where-possible" "$REALISTIC_SIZES" \
  --where-possible --realistic

# corpus FOLDER: the real pieces, a round of the tool over all of them timed
# as one command, then a round of the floor, alternately; a round's memory is
# its largest piece's.
corpus() {
  : >"$WORK/toolsum"
  : >"$WORK/floorsum"
  run=0
  while [ "$run" -lt "$RUNS" ]; do
    measure "$WORK/toolsum" sh -c 'tool=$1; out=$2; shift 2
      for file; do "$tool" --quiet --where-possible "$file" -o "$out" || exit 1; done' \
      sh "$BIN/explode-layers" "$WORK/tool.musicxml" "$1"/*.musicxml
    measure "$WORK/floorsum" sh -c 'floor=$1; out=$2; shift 2
      for file; do "$floor" "$file" "$out" || exit 1; done' sh "$BIN/xmlfloor" "$WORK/floor.musicxml" "$1"/*.musicxml
    run=$((run + 1))
  done
  echo "the corpus' real pieces summed ($(ls "$1"/*.musicxml | wc -l) files, $(du -sh "$1" | cut -f1)), the tool with --where-possible"
  header pieces
  row all "$WORK/toolsum" "$WORK/floorsum"
}
[ "$CORPUS" = 0 ] || [ ! -d "$REAL" ] || corpus "$REAL"

# The explode stage against the host floor, in one benchmark run, and the
# host calls the explode cannot do without (insertions, saves of the filled
# layers, the reloads that bring their entry numbers) made alone against the
# same floor: the least the explode can take through these host services.
"$BIN/musicxml_bench" --benchmark_filter='BM_(Explode|HostFrames|HostExplodeCalls)/8000' --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$WORK/bench.csv"
awk -F, '/_median"/ { gsub(/"/, "", $1); t[$1] = $3; u[$1] = $4 } END {
  e = t["BM_Explode/8000_median"]; h = t["BM_HostFrames/8000_median"]; c = t["BM_HostExplodeCalls/8000_median"]
  printf "explode %.1f ms, host floor %.1f ms (8,000 measures, medians of 5): ratio %.2f\n", e, h, e / h
  printf "the explode'"'"'s host calls alone %.1f ms: ratio %.2f to the host floor, the explode %.2f times them\n", c, c / h, e / c
  # Processor time, which other programs running at once disturb less than the wall clock.
  e = u["BM_Explode/8000_median"]; c = u["BM_HostExplodeCalls/8000_median"]
  printf "in processor time: the explode %.1f ms, its host calls alone %.1f ms: the explode %.2f times them\n", e, c, e / c }' "$WORK/bench.csv"

# The tool against MuseScore 3 reading and writing the same score.
if [ "$MUSESCORE_SIZE" -gt 0 ] && command -v mscore3 >/dev/null; then
  "$BIN/generate_score" "$MUSESCORE_SIZE" "$WORK/musescore.musicxml"
  : >"$WORK/musescore"
  : >"$WORK/toolonce"
  export QT_QPA_PLATFORM=offscreen
  measure "$WORK/musescore" mscore3 -o "$WORK/musescore.out.musicxml" "$WORK/musescore.musicxml"
  measure "$WORK/toolonce" "$BIN/explode-layers" --quiet "$WORK/musescore.musicxml" -o "$WORK/tool.musicxml"
  awk -v s="$MUSESCORE_SIZE" -v t="$(median "$WORK/toolonce" 1)" -v m="$(median "$WORK/musescore" 1)" 'BEGIN {
    printf "MuseScore 3 import and export of %s measures %.2f s, the tool %.2f s: the tool takes 1/%.0f of it\n", s, m, t, m / t }'
fi
