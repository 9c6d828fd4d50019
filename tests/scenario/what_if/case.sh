# A what-if run over a BBS on which every job is configured, with a received
# file to move out of the inbound: the jobs print what they print in a real
# run, then the list of what they would change; the host tree stays exactly
# as it was, names, sizes, modes, times and contents, down to the directories.
source "$SCENARIO_LIB/run.sh"
put_whole_bbs
printf 'INBOUND C:\\IN\r\n' >> "$BBS/QUORVANE.CTL"
mkfile IN/GOT.ZIP 7 '1989-12-04 06:00:00'
echo "old report" > "$BBS/REPORT.TXT"
source "$SCENARIO_LIB/tree.sh"
tree_sum > "$BBS/.sums/before"
run_quorvane '1989-12-04 09:05:30' --what-if
expect_tree_unchanged
normalised_console > "$BBS/.sums/what-if.console"
listing=$(sed -n '/^What if: /,$p' "$BBS/.sums/what-if.console" | sed "s|$BBS/||g")
want_listing=$(cat <<'T'
What if: 24 changes, none made on the host
  created   FILES.LST  0 -> 503 bytes
  replaced  REPORT.TXT  11 -> 651 bytes
  created   NEWFILES.LST  0 -> 362 bytes
  created   TOP.LST  0 -> 360 bytes
  replaced  USERS.BBS  474 -> 316 bytes, 1 record of 158 bytes changed
  replaced  MSGINFO.BBS  406 -> 406 bytes, 1 record of 406 bytes changed
  appended  MSGTOIDX.BBS  108 -> 180 bytes, 2 records of 36 bytes changed
  replaced  MSGIDX.BBS  9 -> 15 bytes, 4 records of 3 bytes changed
  appended  MSGTXT.BBS  768 -> 1280 bytes, 2 records of 256 bytes changed
  replaced  MSGHDR.BBS  561 -> 935 bytes, 4 records of 187 bytes changed
  renamed   IN/GOT.ZIP -> FWD/GOT.ZIP  7 -> 7 bytes
  created   OUT/00020005.HLO  0 -> 33 bytes
  created   NET/2.MSG  0 -> 233 bytes
  created   NET/3.MSG  0 -> 234 bytes
  created   OUT/00020007.FLO  0 -> 21 bytes
  created   OUT/00020007.REQ  0 -> 7 bytes
  created   NET/4.MSG  0 -> 392 bytes
  replaced  NET/1.MSG  202 -> 202 bytes
  replaced  AREAS.BBS  42 -> 44 bytes
  created   QUORVANE.DAT  0 -> 28 bytes, 1 record of 28 bytes changed
  replaced  SYSTEM.LOG  300 -> 216 bytes
  created   LIB/19891203.DAY  0 -> 84 bytes
  replaced  BT.LOG  82 -> 36 bytes
  created   LIB/19891203.BT  0 -> 48 bytes
T
)
[ "$listing" = "$want_listing" ] || { fail "what-if listing differs:"; diff <(echo "$want_listing") <(echo "$listing"); }

# The same run for real: the same console before the listing, and the listing
# names exactly the files it changes, with their sizes after it.
snapshot_bbs
run_quorvane '1989-12-04 09:05:30'
cmp -s <(normalised_console) <(sed '/^What if: /,$d' "$BBS/.sums/what-if.console") ||
  fail "console of the what-if run differs from the real run's: $(diff <(normalised_console) "$BBS/.sums/what-if.console" | head)"
named=()
while read -r kind path rest; do
  set -- $rest
  if [ "$kind" = renamed ]; then
    [ -e "$BBS/$path" ] && fail "$path still there after the real run"
    named+=("$path"); path=$2; set -- "${@:3}"
  fi
  named+=("$path")
  if [ "$kind" = erased ]; then
    [ -e "$BBS/$path" ] && fail "$path still there after the real run"
  elif [ "$(stat -c %s "$BBS/$path" 2> /dev/null)" != "$3" ]; then
    fail "$path is not $3 bytes after the real run"
  fi
done < <(tail -n +2 <<<"$listing")
expect_changed_only "${named[@]}"
