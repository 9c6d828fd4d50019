#!/usr/bin/env bash
# Writes a small demo Hudson message base: board 1 holds the greetings (two
# received, one not), board 2 a dozen echomail messages, board 3 messages of
# 1989 and of today. With FOLDER 1, KILLBYNUM 2 10 and KILLBYAGE 3 30 the
# cleanup deletes the two received greetings, two of board 2 and the old ones of board 3.
#   usage: gen_msgbase.sh TARGET_DIR
set -eu
export LC_ALL=C
target=$1
sysop="Sven Sysop"
today=$(date +%m-%d-%y)

byte() { local x; printf -v x '%02x' $(($1 & 255)); printf "\\x$x"; }
word() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); }
# TEXT WIDTH: length byte, the characters, zero filler.
pascal() { byte ${#1}; printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }

for f in MSGHDR MSGTXT MSGIDX MSGTOIDX; do : > "$target/$f.BBS"; done
number=0 total=0
declare -a active
for ((b = 1; b <= 200; b++)); do active[b]=0; done

# message BOARD ATTRIBUTES MM-DD-YY TO SUBJECT TEXT: the text in 255-character
# blocks, its lines ended by CR LF; then header, index and addressee entries.
message() {
  local board=$1 attributes=$2 date=$3 to=$4 subject=$5 text
  text=$(printf '%s\r\n' "${@:6}"; echo x); text=${text%x}
  local first=$(($(stat -c %s "$target/MSGTXT.BBS") / 256)) blocks=0 chunk
  while [ -n "$text" ]; do
    chunk=${text:0:255}; text=${text:255}
    { byte ${#chunk}; printf '%s' "$chunk"; head -c $((255 - ${#chunk})) /dev/zero; } >> "$target/MSGTXT.BBS"
    blocks=$((blocks + 1))
  done
  number=$((number + 1)) total=$((total + 1))
  active[board]=$((active[board] + 1))
  { word $number; word 0; word 0; word 0; word $first; word $blocks
    word 0; word 0; word 0; word 0; byte 0; byte 0; word 0
    byte "$attributes"; byte 0; byte "$board"
    pascal 12:00 5; pascal "$date" 8; pascal "$to" 35; pascal "${sysop:0:35}" 35
    pascal "$subject" 72; } >> "$target/MSGHDR.BBS"
  { word $number; byte "$board"; } >> "$target/MSGIDX.BBS"
  pascal "$to" 35 >> "$target/MSGTOIDX.BBS"
}

private=8 received_private=24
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

{ word 1; word $number; word $total
  for ((b = 1; b <= 200; b++)); do word "${active[b]}"; done; } > "$target/MSGINFO.BBS"
