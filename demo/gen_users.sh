#!/usr/bin/env bash
# Writes the demo USERS.BBS (158-byte records, reserved bytes zero) and a
# LASTREAD.BBS with one 400-byte record per caller. Last-call dates are set
# relative to today, so the marking rules find the same callers whenever the
# demo is made.
#   usage: gen_users.sh TARGET_DIR
set -eu
export LC_ALL=C  # names hold code page 865 bytes: one byte, one character
target=$1

# One caller a line: name|city|data phone|home phone|days since the last
# call|security level|flags (1 = marked for deletion, 16 = protected)|
# uploads|downloads|upload Kb|download Kb. City names are code page 865.
users=(
  "Sven Sysop|Bergen|47-55-000001|47-55-000002|400|255|16|12|40|900|2100"
  "Kari Nordmann|Oslo|47-22-123456|47-22-654321|3|10|0|4|17|310|1650"
  "John Doe|Trondheim||47-73-111111|120|10|0|0|2|0|85"
  "Per Hansen|Stavanger||47-51-222222|200|5|0|1|9|60|720"
  "Ann Berg|Troms\x9b||47-77-333333|20|20|0|7|31|540|2880"
  "Old Deleted|Bod\x9b||47-75-444444|800|10|1|0|0|0|0"
)

bytes=()
field_text() {  # OFFSET WIDTH TEXT: length byte, characters, zero filler
  local offset=$1 width=$2 s
  s=$(printf '%b' "$3")
  bytes[offset]=$(printf '%02x' "${#s}")
  local i
  for ((i = 0; i < ${#s} && i < width; i++)); do
    bytes[offset + 1 + i]=$(printf '%02x' "'${s:i:1}")
  done
}
field_word() {  # OFFSET VALUE: signed 16-bit, little-endian
  bytes[$1]=$(printf '%02x' $(($2 & 255)))
  bytes[$1 + 1]=$(printf '%02x' $((($2 >> 8) & 255)))
}

: > "$target/USERS.BBS"
: > "$target/LASTREAD.BBS"
number=0
for line in "${users[@]}"; do
  IFS='|' read -r name city data home days level flags up down upkb downkb <<< "$line"
  for ((i = 0; i < 158; i++)); do bytes[i]=00; done
  field_text 0 35 "$name"
  field_text 36 25 "$city"
  field_text 78 12 "$data"
  field_text 91 12 "$home"
  field_text 110 8 "$(date -d "-$days days" +%m-%d-%y)"
  bytes[119]=$(printf '%02x' "$flags")
  field_word 132 "$level"
  field_word 136 "$up"
  field_word 138 "$down"
  field_word 140 "$upkb"
  field_word 142 "$downkb"
  printf "$(printf '\\x%s' "${bytes[@]}")" >> "$target/USERS.BBS"
  # The last-read record: the caller's number in every word, as a marker.
  number=$((number + 1))
  printf "$(printf '\\x%02x\\x00' $(for ((i = 0; i < 200; i++)); do echo $number; done))" \
    >> "$target/LASTREAD.BBS"
done
