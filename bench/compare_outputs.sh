#!/usr/bin/env bash
# Runs two builds of explode-layers on every MusicXML file of the folders given
# (default: the corpus' real/ and edge/) with the same options and lists the
# files whose outputs (or exit statuses) differ byte for byte.
#
#   bench/compare_outputs.sh OLD_TOOL NEW_TOOL [FOLDER...] [-- TOOL OPTIONS]
#
# Exit status 1 when any file differs.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_TOOL NEW_TOOL [FOLDER...] [-- TOOL OPTIONS]" >&2
  exit 2
fi
old=$1
new=$2
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
folders=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  folders+=("$1")
  shift
done
[ $# -gt 0 ] && shift
options=("$@")
[ ${#folders[@]} -gt 0 ] || folders=("$here/../shared/corpus/real" "$here/../shared/corpus/edge")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
compared=0
differ=0
for folder in "${folders[@]}"; do
  for file in "$folder"/*; do
    case "$file" in *.musicxml | *.xml | *.mxl) ;; *) continue ;; esac
    name=$(basename "$file")
    set +e
    "$old" --quiet "${options[@]}" "$file" -o "$scratch/old-$name" 2>/dev/null
    oldStatus=$?
    "$new" --quiet "${options[@]}" "$file" -o "$scratch/new-$name" 2>/dev/null
    newStatus=$?
    set -e
    compared=$((compared + 1))
    if [ $oldStatus -ne $newStatus ]; then
      echo "$name: exit status $oldStatus, now $newStatus"
      differ=$((differ + 1))
    elif [ $oldStatus -eq 0 ] && ! cmp -s "$scratch/old-$name" "$scratch/new-$name"; then
      echo "$name: the output differs"
      differ=$((differ + 1))
    fi
    rm -f "$scratch/old-$name" "$scratch/new-$name"
  done
done
echo "$compared files compared, $differ differ"
[ $differ -eq 0 ]
