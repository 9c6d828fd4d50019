# Writers of Hudson message base files for the msgbase scenarios, from
# readable field values, little-endian as the BBS lays them out. Sourced by
# the msgbase_* cases; DIR is a directory holding the five files.

_byte() { local x; printf -v x '%02x' $(( $1 & 255 )); printf "\\x$x"; }
_le16() { _byte $(( $1 & 255 )); _byte $(( ($1 >> 8) & 255 )); }
# TEXT WIDTH: length byte, the characters, zero filler up to the width.
_pascal() { local LC_ALL=C; _byte ${#1}; printf '%s' "$1"; head -c $(( $2 - ${#1} )) /dev/zero; }

# new_base DIR: the five files, empty but for the counters record.
new_base() {
  mkdir -p "$1"
  : > "$1/MSGHDR.BBS"; : > "$1/MSGTXT.BBS"; : > "$1/MSGIDX.BBS"; : > "$1/MSGTOIDX.BBS"
  write_info "$1" 1 0 0
}

# write_info DIR LOWEST HIGHEST TOTAL [BOARD=COUNT...]: MSGINFO.BBS anew.
write_info() {
  local dir=$1 low=$2 high=$3 total=$4 b pair; shift 4
  local -a counts
  for ((b = 1; b <= 200; ++b)); do counts[b]=0; done
  for pair in "$@"; do counts[${pair%=*}]=${pair#*=}; done
  { _le16 "$low"; _le16 "$high"; _le16 "$total"
    for ((b = 1; b <= 200; ++b)); do _le16 "${counts[b]}"; done; } > "$dir/MSGINFO.BBS"
}

# add_message DIR NUMBER BOARD ATTRIBUTES MM-DD-YY TO [BLOCK...]: appends the
# header, both index entries and the text blocks (printf escapes allowed).
add_message() {
  local LC_ALL=C dir=$1 number=$2 board=$3 attributes=$4 date=$5 to=$6 block text
  shift 6
  local first=$(( $(stat -c %s "$dir/MSGTXT.BBS") / 256 ))
  for block in "$@"; do
    text=$(printf -- "$block"; echo x); text=${text%x}
    { _byte ${#text}; printf '%s' "$text"; head -c $(( 255 - ${#text} )) /dev/zero; } >> "$dir/MSGTXT.BBS"
  done
  { _le16 "$number"; _le16 0; _le16 0; _le16 0; _le16 "$first"; _le16 $#
    _le16 0; _le16 0; _le16 0; _le16 0; _byte 0; _byte 0; _le16 0
    _byte "$attributes"; _byte 0; _byte "$board"
    _pascal 12:00 5; _pascal "$date" 8; _pascal "$to" 35; _pascal Sysop 35
    _pascal "Subject $number" 72; } >> "$dir/MSGHDR.BBS"
  { _le16 "$number"; _byte "$board"; } >> "$dir/MSGIDX.BBS"
  _pascal "$to" 35 >> "$dir/MSGTOIDX.BBS"
}

# mark_deleted DIR RECORD...: what deleting does to a header and its index
# entry: DeletedBit in the attributes, -1 and the board in the entry.
mark_deleted() {
  local dir=$1 r attributes board; shift
  for r in "$@"; do
    attributes=$(od -An -tu1 -j $(( r * 187 + 24 )) -N1 "$dir/MSGHDR.BBS")
    board=$(od -An -tu1 -j $(( r * 187 + 26 )) -N1 "$dir/MSGHDR.BBS")
    _byte $(( attributes | 1 )) | dd of="$dir/MSGHDR.BBS" bs=1 seek=$(( r * 187 + 24 )) conv=notrunc status=none
    { _le16 -1; _byte "$board"; } | dd of="$dir/MSGIDX.BBS" bs=1 seek=$(( r * 3 )) conv=notrunc status=none
  done
}

# expect_base WANT_DIR: the five files of the BBS hold the same bytes.
expect_base() {
  local f
  for f in MSGHDR.BBS MSGTXT.BBS MSGIDX.BBS MSGTOIDX.BBS MSGINFO.BBS; do
    cmp -s "$1/$f" "$BBS/$f" || fail "$f differs from the expected bytes"
  done
}

# expect_console_tail FIRST_LINE: stdin is the console from the line that
# starts with FIRST_LINE to the end (other jobs write before the cleanup).
expect_console_tail() {
  local want; want=$(mktemp)
  cat > "$want"
  if ! cmp -s "$want" <(normalised_console | sed -n "/^$1/,\$p"); then
    fail "console differs:"; diff <(cat -A "$want") <(normalised_console | sed -n "/^$1/,\$p" | cat -A) | head -20
  fi
  rm -f "$want"
}
