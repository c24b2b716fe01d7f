#!/usr/bin/env bash
# The long run of the command's property test: random scores with chords,
# tuplets, ties, grace notes, articulations and slurs, each judged against
# the rules (notes and markings, per staff all or nothing). One core.
#   bench/explode_property.sh [--scores N] [--build-dir DIR]
# Exit status 0 when every score passes; a failure names its seed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scores=100000
build="$here/build/native"
while [ $# -gt 0 ]; do
  case "$1" in
    --scores) scores="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--scores N] [--build-dir DIR]" >&2; exit 2 ;;
  esac
done

cmake --build "$build" -j1 --target explode_property_test zkexplodelayers >/dev/null
start=$(date +%s)
ZK_PROPERTY_SCORES="$scores" "$build/bin/explode_property_test" --gtest_brief=1
echo "explode_property: $scores random scores passed in $(( $(date +%s) - start )) s"
