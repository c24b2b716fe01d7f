#!/usr/bin/env bash
# A longer run of the page server's load test (tests/tools/page/page_load_test.js):
# more uploads and more at a time than `make test` sends, on 127.0.0.1 only,
# bounded by the test's own deadline. Prints the test's lines, with the
# server's resident memory before and after.
#   bench/page_load.sh [--uploads N] [--concurrency N] [--tool PATH] [--corpus DIR]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
uploads=1000
concurrency=16
tool="$here/build/native/bin/explode-layers"
corpus="$here/../shared/corpus"
while [ $# -gt 0 ]; do
  case "$1" in
    --uploads) uploads="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --tool) tool="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    *) echo "usage: $0 [--uploads N] [--concurrency N] [--tool PATH] [--corpus DIR]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "$0: no tool at $tool (make build-native first)" >&2; exit 1; }
ZK_TOOL="$tool" ZK_CORPUS_DIR="$corpus" NODE_PATH="$here/tools/page/node_modules" \
  ZK_PAGE_LOAD_UPLOADS="$uploads" ZK_PAGE_LOAD_CONCURRENCY="$concurrency" \
  node "$here/tests/tools/page/page_load_test.js"
