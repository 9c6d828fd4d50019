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
# what_if_listing: the listing of a what-if console (stdin), BBS paths relative;
# change_kinds: the change lines of a listing (stdin, heading first) as KIND PATH.
what_if_listing() { sed -n '/^What if: /,$p' | sed "s|$BBS/||g"; }
change_kinds() { tail -n +2 | sed -E 's/^  ([a-z]+) +(.*)  [0-9]+ -> [0-9]+ bytes.*$/\1 \2/'; }
listing=$(what_if_listing < "$BBS/.sums/what-if.console")
# What changes and how; the sizes and record counts are checked against the
# real run below, so that a change of what a job writes does not touch this.
# The robot's moves, notices and flow files stand in both lists.
robot_moves=$(cat <<'T'
renamed IN/GOT.ZIP -> FWD/GOT.ZIP
created NET/2.MSG
created NET/3.MSG
created OUT/00020005.HLO
created OUT/00020007.REQ
created OUT/00020007.FLO
T
)
want_changes=$(cat <<T
created FILES.LST
replaced REPORT.TXT
created NEWFILES.LST
created TOP.LST
replaced USERS.BBS
replaced MSGINFO.BBS
appended MSGTOIDX.BBS
replaced MSGIDX.BBS
appended MSGTXT.BBS
replaced MSGHDR.BBS
created QUORVANE.DAT
$robot_moves
created NET/4.MSG
replaced NET/1.MSG
replaced AREAS.BBS
replaced SYSTEM.LOG
created LIB/19891203.DAY
replaced BT.LOG
created LIB/19891203.BT
T
)
changes=$(change_kinds <<<"$listing")
[ "$changes" = "$want_changes" ] || { fail "what-if changes differ:"; diff <(echo "$want_changes") <(echo "$changes"); }
[ "$(head -n 1 <<<"$listing")" = "What if: $(wc -l <<<"$want_changes") changes, none made on the host" ] ||
  fail "heading is $(head -n 1 <<<"$listing")"

# A what-if ROBOT run lists only what the robot and the run state would change.
run_quorvane '1989-12-04 09:05:30' --what-if ROBOT
expect_tree_unchanged
robot_changes=$(normalised_console | what_if_listing | change_kinds)
[ "$robot_changes" = "appended REPORT.TXT"$'\n'"$robot_moves"$'\n'"created QUORVANE.DAT" ] ||
  fail "what-if ROBOT changes: $robot_changes"

# The same run for real: the same console before the listing, and the listing
# names exactly the files it changes, with their sizes before and after and
# the records that differ.
snapshot_bbs
run_quorvane '1989-12-04 09:05:30'
cmp -s <(normalised_console) <(sed '/^What if: /,$d' "$BBS/.sums/what-if.console") ||
  fail "console of the what-if run differs from the real run's: $(diff <(normalised_console) "$BBS/.sums/what-if.console" | head)"
size_of() { if [ -f "$1" ]; then stat -c %s "$1"; else echo 0; fi; }
# changed_records BEFORE AFTER SIZE: records that differ, one only in either counting.
changed_records() {
  local a=$(size_of "$1") b=$(size_of "$2") n=0 i
  local longest=$(( a > b ? a : b ))
  for (( i = 0; i * $3 < longest; i++ )); do
    cmp -s <(dd if="$1" bs="$3" skip=$i count=1 status=none 2> /dev/null) \
      <(dd if="$2" bs="$3" skip=$i count=1 status=none 2> /dev/null) || n=$((n + 1))
  done
  echo $n
}
line_form='^([a-z]+) +(([^ ]+) -> )?([^ ]+)  ([0-9]+) -> ([0-9]+) bytes(, ([0-9]+) records? of ([0-9]+) bytes changed)?$'
named=()
while read -r line; do
  [[ "$line" =~ $line_form ]] ||
    { fail "listing line not understood: $line"; continue; }
  kind=${BASH_REMATCH[1]} from=${BASH_REMATCH[3]} path=${BASH_REMATCH[4]}
  before=${BASH_REMATCH[5]} after=${BASH_REMATCH[6]} records=${BASH_REMATCH[8]} size=${BASH_REMATCH[9]}
  old="$BBS/.before/${from:-$path}"
  [ -z "$from" ] || { named+=("$from"); [ -e "$BBS/$from" ] && fail "$from still there after the real run"; }
  named+=("$path")
  [ "$(size_of "$old")" = "$before" ] || fail "$line: $(size_of "$old") bytes before"
  [ "$(size_of "$BBS/$path")" = "$after" ] || fail "$line: $(size_of "$BBS/$path") bytes after the real run"
  [ -z "$size" ] || [ "$(changed_records "$old" "$BBS/$path" "$size")" = "$records" ] ||
    fail "$line: $(changed_records "$old" "$BBS/$path" "$size") records changed in the real run"
done < <(tail -n +2 <<<"$listing")
grep -q 'records\? of 158 bytes' <<<"$listing" || fail "USERS.BBS has no record count"
expect_changed_only "${named[@]}"
