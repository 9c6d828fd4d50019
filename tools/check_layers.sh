#!/usr/bin/env bash
# Checks that every #include "folder/file" in src/ points down the layers
# below, or stays in its own folder, that no file includes itself through
# others, and that test helpers (folder/testing/*.h) serve tests alone.
# Layers are strictly ordered and the folders of one layer do not
# include each other, so any folder cycle shows up as an upward or sideways
# include; cycles of files (which header guards hide from the compiler) are
# found by tsort.
#   usage: tools/check_layers.sh [--graph]   (--graph prints folder -> folder counts)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"

# Top to bottom; the README's Layout table names the same order.
layers=(
  "driver"                                  # the run sequence
  "config"                                  # the control file and CONFIG.BBS, read at start-up
  "filelists logscan loglib robot areamgr"  # the jobs
  "msgbase users"                           # the message base and the user file, with their jobs
  "netmail"                                 # netmail files, outbound names and flow files
  "run"                                     # the run context, settings, run state
  "util"                                    # text, dates, record coding
  "platform"                                # the host and the Dos layer
)

# file:line:#include "x/y.h" -> "file x/y.h", for every quoted include
edges=$(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . |
  sed -E 's|^\./([^:]*):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*|\1 \2|')

if [ "${1:-}" = "--graph" ]; then
  echo "$edges" | awk '{split($1, a, "/"); split($2, b, "/"); if (a[1] != b[1]) print a[1] " -> " b[1]}' |
    sort | uniq -c
  exit 0
fi

failed=0
layer_of() {  # folder -> its layer's index, or nothing
  local i
  for i in "${!layers[@]}"; do
    for f in ${layers[$i]}; do
      if [ "$f" = "$1" ]; then echo "$i"; return 0; fi
    done
  done
  return 0
}

for dir in */; do
  dir=${dir%/}
  if [ -z "$(layer_of "$dir")" ]; then
    echo "src/$dir is in no layer: add it to tools/check_layers.sh and the README's Layout table"
    failed=1
  fi
done

declare -A layer_cache
while read -r file target; do
  [ -n "$file" ] || continue
  from=${file%%/*}
  to=${target%%/*}
  if [ "$to" = "$target" ]; then
    echo "src/$file: #include \"$target\" names no folder"
    failed=1
    continue
  fi
  case "$target" in
    */testing/*)
      case "$file" in
        *_test.cpp | */testing/*) ;;
        *) echo "src/$file: #include \"$target\" is a test helper, for tests only"; failed=1 ;;
      esac ;;
  esac
  [ "$from" = "$to" ] && continue
  for f in "$from" "$to"; do
    [ -n "${layer_cache[$f]+x}" ] || layer_cache[$f]=$(layer_of "$f")
  done
  lf=${layer_cache[$from]}
  lt=${layer_cache[$to]}
  if [ -z "$lf" ] || [ -z "$lt" ]; then
    [ -n "$lt" ] || { echo "src/$file: #include \"$target\" is of no known folder"; failed=1; }
    continue
  fi
  if [ "$lt" -lt "$lf" ]; then
    echo "src/$file: #include \"$target\" points up ($from is below $to)"
    failed=1
  elif [ "$lt" -eq "$lf" ]; then
    echo "src/$file: #include \"$target\" points sideways ($from and $to share a layer)"
    failed=1
  fi
done <<< "$edges"

# tsort prints the files of each loop it meets on standard error.
if ! loops=$(echo "$edges" | tsort 2>&1 > /dev/null) || [ -n "$loops" ]; then
  echo "include cycle among these files:"
  echo "$loops" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' | sed 's/^/  src\//'
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  printf 'layer check failed; the layers from the top:'
  printf ' [%s]' "${layers[@]}"
  echo
  exit 1
fi
echo "layer check: every include points down"
