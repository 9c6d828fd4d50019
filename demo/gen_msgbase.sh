#!/usr/bin/env bash
# Writes a small demo Hudson message base: board 1 holds the greetings (two
# received, one not), board 2 a dozen echomail messages, board 3 messages of
# 1989 and of today. With FOLDER 1, KILLBYNUM 2 10 and KILLBYAGE 3 30 the
# cleanup deletes the two received greetings, two of board 2 and the old ones of board 3.
#   usage: gen_msgbase.sh TARGET_DIR     (QUORVANE_FIXTURE: the fixture writer)
set -eu -o pipefail
target=$1
source "$(dirname "$0")/../tools/fixture/quote.sh"
sysop="Sven Sysop"
today=$(date +%m-%d-%y)

number=0
declare -a active
for ((b = 1; b <= 200; b++)); do active[b]=0; done

# message BOARD ATTRIBUTES MM-DD-YY TO SUBJECT LINE...: one message from the
# Sysop at 12:00, its lines ended by CR LF.
message() {
  local board=$1 attributes=$2 date=$3 to=$4 subject=$5 text
  shift 5
  text=$(printf '%s\r\n' "$@"; echo x); text=${text%x}
  number=$((number + 1))
  active[board]=$((active[board] + 1))
  echo "message number=$number board=$board attributes=$attributes time=12:00 date=$date" \
    "to=$(fx "$to") from=$(fx "$sysop") subject=$(fx "$subject") text=$(fx "$text")"
}

private=8 received_private=24
{
  echo empty
  for name in "John Doe" "Jane Roe" "Per Hansen"; do
    attributes=$received_private
    [ "$name" = "Per Hansen" ] && attributes=$private
    message 1 $attributes "$today" "$name" "Welcome" "Hello $name, welcome to the board!" "" \
      "--- Quorvane 1.0"
  done
  for ((i = 1; i <= 12; i++)); do
    message 2 0 "$today" "All" "Echo message $i" "This is echomail message $i." "--- GoldED"
  done
  message 3 0 11-20-89 "All" "An old one" "Written in 1989."
  message 3 0 12-01-89 "All" "Another old one" "Also written in 1989."
  message 3 0 "$today" "All" "A new one" "Written today."
  counts=
  for ((b = 1; b <= 200; b++)); do
    [ "${active[b]}" -eq 0 ] || counts+=" $b=${active[b]}"
  done
  echo "info lowest=1 highest=$number total=$number active=\"${counts# }\""
} | "$QUORVANE_FIXTURE" msgbase "$target"
