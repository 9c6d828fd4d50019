#!/usr/bin/env bash
# Sets up, builds, makes the demo BBS in demo/bbs and runs a full run on it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
"$top/demo/make_demo_bbs.sh" "$top/demo/bbs"
cd "$top/demo/bbs"
QUORVANE_DRIVES="C=$top/demo/bbs" "$top/build/quorvane"
echo "== report file REPORT.TXT:"
cat REPORT.TXT
