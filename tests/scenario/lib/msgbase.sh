# Hudson message bases for the msgbase scenarios, from readable field values
# through the fixture writer. Sourced by the msgbase_* cases; DIR is a
# directory holding the five files.

# new_base DIR: the five files, empty but for the counters record.
new_base() {
  mkdir -p "$1"
  fixture msgbase "$1" <<< $'empty\ninfo lowest=1'
}

# write_info DIR LOWEST HIGHEST TOTAL [BOARD=COUNT...]: MSGINFO.BBS anew.
write_info() {
  local dir=$1 low=$2 high=$3 total=$4; shift 4
  fixture msgbase "$dir" <<< "info lowest=$low highest=$high total=$total active=$(fx "$*")"
}

# add_message DIR NUMBER BOARD ATTRIBUTES MM-DD-YY TO [BLOCK...]: appends the
# text blocks (backslash escapes allowed), the header from Sysop at 12:00 with
# subject "Subject NUMBER", and both index entries.
add_message() {
  local dir=$1 number=$2 board=$3 attributes=$4 date=$5 to=$6 line block
  shift 6
  line="message number=$number board=$board attributes=$attributes time=12:00 date=$date"
  line+=" to=$(fx "$to") from=Sysop subject=$(fx "Subject $number")"
  for block in "$@"; do line+=" block=$(fx_esc "$block")"; done
  fixture msgbase "$dir" <<< "$line"
}

# mark_deleted DIR RECORD...: what deleting does to a header and its index
# entry: DeletedBit in the attributes, -1 and the board in the entry.
mark_deleted() {
  local dir=$1 r; shift
  for r in "$@"; do echo "deleted record=$r"; done | fixture msgbase "$dir"
}

# set_attributes DIR RECORD VALUE: the header's attributes byte, as the BBS
# changes it when a message is read.
set_attributes() { fixture msgbase "$1" <<< "attributes record=$2 value=$3"; }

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
