#!/usr/bin/env bash
# Writes the demo CONFIG.BBS: one record of 9711 bytes, zero except for the
# fields Quorvane reads (OwnNet at 600, OwnNode at 602, SysopName at 766,
# LastReadInUse at 805).
#   usage: gen_config.sh TARGET_DIR
set -eu
target=$1
own_net=2
own_node=5
sysop_name="Sven Sysop"
last_read_in_use=1

file="$target/CONFIG.BBS"
# put OFFSET HEXBYTES...: writes the bytes at OFFSET.
put() {
  local offset=$1; shift
  printf "$(printf '\\x%s' "$@")" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2> /dev/null
}
word() { printf '%02x %02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
text() {
  local s=$1 i
  printf '%02x' "${#s}"
  for ((i = 0; i < ${#s}; i++)); do printf ' %02x' "'${s:i:1}"; done
}

head -c 9711 /dev/zero > "$file"
put 600 $(word "$own_net")
put 602 $(word "$own_node")
put 766 $(text "$sysop_name")
put 805 "$(printf '%02x' "$last_read_in_use")"
