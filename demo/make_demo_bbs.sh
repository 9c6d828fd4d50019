#!/usr/bin/env bash
# Makes the demo BBS from the readable sources in demo/source: text files get
# the CR LF line ends the BBS programs write. The target is made anew.
#   usage: make_demo_bbs.sh TARGET_DIR   (QUORVANE_FIXTURE: the fixture writer,
#          default build/quorvane_fixture)
set -eu
src=$(cd "$(dirname "$0")/source" && pwd)
target=$1
rm -rf "$target"
mkdir -p "$target"
(cd "$src" && find . -type d) | while read -r dir; do mkdir -p "$target/$dir"; done
(cd "$src" && find . -type f) | while read -r file; do
  sed 's/$/\r/' "$src/$file" > "$target/$file"
done
# Binary files of the other programs are written by generator scripts from
# the readable field values inside them, through the fixture writer.
top=$(cd "$(dirname "$0")/.." && pwd)
export QUORVANE_FIXTURE=${QUORVANE_FIXTURE:-$top/build/quorvane_fixture}
if [ ! -x "$QUORVANE_FIXTURE" ]; then
  echo "$QUORVANE_FIXTURE missing: build first (tools/build.sh)" >&2
  exit 1
fi
for gen in "$(dirname "$0")"/gen_*.sh; do
  [ -e "$gen" ] && bash "$gen" "$target"
done
echo "demo BBS made in $target"
