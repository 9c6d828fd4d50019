#!/usr/bin/env bash
# Writes the demo USERS.BBS (reserved bytes zero) and a LASTREAD.BBS with one
# record per caller. Last-call dates are set relative to today, so the
# marking rules find the same callers whenever the demo is made.
#   usage: gen_users.sh TARGET_DIR     (QUORVANE_FIXTURE: the fixture writer)
set -eu -o pipefail
target=$1
source "$(dirname "$0")/../tools/fixture/quote.sh"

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

number=0
for line in "${users[@]}"; do
  IFS='|' read -r name city data home days level flags up down upkb downkb <<< "$line"
  echo "user name=$(fx_esc "$name") city=$(fx_esc "$city") data=$(fx "$data") home=$(fx "$home")" \
    "last=$(date -d "-$days days" +%m-%d-%y) flags=$flags level=$level uploads=$up" \
    "downloads=$down upkb=$upkb downkb=$downkb"
done | "$QUORVANE_FIXTURE" users "$target/USERS.BBS"
# The last-read record: the caller's number in every word, as a marker.
for ((number = 1; number <= ${#users[@]}; number++)); do
  echo "lastread each=$number"
done | "$QUORVANE_FIXTURE" lastread "$target/LASTREAD.BBS"
