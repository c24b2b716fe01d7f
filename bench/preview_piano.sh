#!/usr/bin/env bash
# Wall time of explode-layers --preview on a generated 100-measure piano score
# (two staves of four-note chords, every measure exploded), against the same
# run without the preview as the floor, best of a few runs each.
#   bench/preview_piano.sh [--measures N] [--runs N] [--tool PATH]
# Prints both times, the preview's own share and the ratio, with the
# machine's load (other sessions on the same cores stretch every time).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
measures=100
runs=3
tool="$here/build/native/bin/explode-layers"
while [ $# -gt 0 ]; do
  case "$1" in
    --measures) measures="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --tool) tool="$2"; shift 2 ;;
    *) echo "usage: $0 [--measures N] [--runs N] [--tool PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "$0: no tool at $tool (make build-native first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A piano score: four quarter-note chords per measure in each staff, moving by step.
python3 - "$measures" > "$work/piano.musicxml" <<'PY'
import sys
measures = int(sys.argv[1])
steps = "CDEFGAB"
def chord(base, octave, staff):
    notes = []
    for i, offset in enumerate((0, 2, 4, 7)):
        step = (base + offset) % 7
        shift = (base + offset) // 7
        chord_tag = "<chord/>" if i else ""
        notes.append(f"<note>{chord_tag}<pitch><step>{steps[step]}</step><octave>{octave + shift}</octave></pitch>"
                     f"<duration>1</duration><voice>{1 if staff == 1 else 5}</voice><type>quarter</type><staff>{staff}</staff></note>")
    return "".join(notes)
out = ['<?xml version="1.0" encoding="UTF-8"?>',
       '<score-partwise version="4.0"><part-list><score-part id="P1"><part-name>Piano</part-name></score-part></part-list><part id="P1">']
for m in range(1, measures + 1):
    body = []
    if m == 1:
        body.append("<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                    "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>")
    body += [chord((m + beat) % 7, 4, 1) for beat in range(4)]
    body.append("<backup><duration>4</duration></backup>")
    body += [chord((m + beat + 3) % 7, 2, 2) for beat in range(4)]
    out.append(f'<measure number="{m}">' + "".join(body) + "</measure>")
out.append("</part></score-partwise>")
print("".join(out))
PY

# Runs the tool with the given extra arguments `runs` times; answers the best
# wall time and the best processor time (user + system, the renderer included), in seconds.
best_times() {
  local wall="" cpu="" times
  for _ in $(seq 1 "$runs"); do
    times=$( { TIMEFORMAT='%R %U %S'; time "$tool" "$work/piano.musicxml" -o "$work/out.musicxml" --quiet "$@"; } 2>&1 )
    read -r wall cpu < <(echo "$times $wall $cpu" | awk '{ w = $1; c = $2 + $3;
      if ($4 != "" && $4 < w) w = $4; if ($5 != "" && $5 < c) c = $5; print w, c }')
  done
  echo "$wall $cpu"
}

read -r plain plainCpu < <(best_times)
read -r preview previewCpu < <(best_times --preview "$work/piano.html")
svgs=$(grep -o '<svg ' "$work/piano.html" | wc -l)
printf 'piano score of %d measures, best of %d runs (load: %s)\n' "$measures" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  without --preview: %.3f s wall, %.3f s processor (floor)\n' "$plain" "$plainCpu"
printf '  with --preview:    %.3f s wall, %.3f s processor (%d SVG elements, page of %d bytes)\n' \
  "$preview" "$previewCpu" "$svgs" "$(stat -c %s "$work/piano.html")"
awk -v p="$preview" -v f="$plain" -v pc="$previewCpu" -v fc="$plainCpu" 'BEGIN {
  printf "  ratio to the floor: %.1f wall, %.1f processor\n", p / f, pc / fc }'
