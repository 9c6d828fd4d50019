#!/usr/bin/env bash
# Writes a USERS.BBS of COUNT 158-byte records for the user tools benchmark:
# every tenth caller last called 400 days ago, the others yesterday.
#   usage: gen_users_bench.sh FILE COUNT
set -eu
export LC_ALL=C
file=$1
count=$2
recent=$(date -d '-1 day' +%m-%d-%y)
old=$(date -d '-400 days' +%m-%d-%y)

record() {  # NAME MM-DD-YY LEVEL: one record, reserved bytes zero
  local name=$1 date=$2 level=$3 i
  local -a b
  for ((i = 0; i < 158; i++)); do b[i]=00; done
  b[0]=$(printf '%02x' "${#name}")
  for ((i = 0; i < ${#name}; i++)); do b[1 + i]=$(printf '%02x' "'${name:i:1}"); done
  b[110]=08
  for ((i = 0; i < 8; i++)); do b[111 + i]=$(printf '%02x' "'${date:i:1}"); done
  b[119]=00
  b[132]=$(printf '%02x' $((level & 255)))
  b[133]=$(printf '%02x' $((level >> 8)))
  printf "$(printf '\\x%s' "${b[@]}")"
}

block="$file.block"
: > "$block"
for n in 1 2 3 4 5 6 7 8 9; do record "Bench Caller $n" "$recent" 10 >> "$block"; done
record "Silent Caller" "$old" 10 >> "$block"
# Double the block until it covers COUNT records, then cut.
cp "$block" "$file"
while [ "$(stat -c %s "$file")" -lt $((count * 158)) ]; do
  cat "$file" "$file" > "$block" && mv "$block" "$file"
done
rm -f "$block"
truncate -s $((count * 158)) "$file"
