# Message base cleanup on a full base: 32,767 messages of about 2 KB on 200
# boards, about 10,000 of them deleted by KILLBYAGE (boards 1-100), KILLBYNUM
# (boards 101-200) and as received greetings (board 1). Goal: within 3x the
# time of cat MSGHDR.BBS MSGIDX.BBS > /dev/null, measured in the same run.
# The goal's run holds the cleanup's keywords only; the same run with a
# REPORT file (which gives the deletion count) and a run without a message
# base are shown beside it: each file that is replaced whole (QUORVANE.DAT,
# MSGINFO.BBS, the report) costs about a millisecond of creating, syncing and
# renaming on an ext4 disk. A second floor, the durable one, reads the three
# files the cleanup changes and writes the same changed bytes in place with an
# fdatasync of each (bench/durable_floor.cpp): what keeping the change through
# a power cut costs at the least, before any journal or run state.
bbs="$out/msgbase"
pristine="$out/msgbase-pristine"
bare="$out/msgbase-none"
rm -rf "$bbs" "$pristine" "$bare" && mkdir -p "$bbs" "$pristine" "$bare"
# Dated relative to today, as the run's KILLBYAGE cut-off is.
bash "$top/bench/gen_msgbase_bench.sh" "$pristine"
{
  printf 'MAXLEVEL 10\r\nFOLDER 1\r\n'
  for first in $(seq 1 10 91); do
    printf 'KILLBYAGE'; for b in $(seq "$first" $((first + 9))); do printf ' %d 80' "$b"; done; printf '\r\n'
  done
  for first in $(seq 101 10 191); do
    printf 'KILLBYNUM'; for b in $(seq "$first" $((first + 9))); do printf ' %d 120' "$b"; done; printf '\r\n'
  done
} > "$pristine/QUORVANE.CTL"
{ printf 'REPORT REPORT.TXT\r\n'; cat "$pristine/QUORVANE.CTL"; } > "$pristine/REPORT.CTL"
: > "$pristine/FLSEARCH.CTL"
cp "$pristine"/* "$bbs/"
cp "$pristine/QUORVANE.CTL" "$pristine/FLSEARCH.CTL" "$bare/"
# The freshly made base goes to the disk first: its writeback would otherwise
# still be running under the first measurements and slow every sync in them.
sync
# Only the files the cleanup changes are put back before each run, and synced:
# a base is not freshly written when its cleanup starts, and writing pages that
# are still on their way to the disk waits for them.
changed="MSGHDR.BBS MSGIDX.BBS MSGINFO.BBS"
cat > "$out/msgbase-restore.sh" << EOS
cd "$bbs" && for f in $changed; do cp "$pristine/\$f" . || exit 1; done && sync $changed
EOS
restore="bash $out/msgbase-restore.sh"
$restore
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$top/build/quorvane" > /dev/null)
floor_args=""
for f in $changed; do
  "$floor_bin" diff "$pristine/$f" "$bbs/$f" > "$out/msgbase-$f.patch" ||
    broken "msgbase: $f changed in length"
  floor_args="$floor_args apply $f $out/msgbase-$f.patch"
done
[ -s "$out/msgbase-MSGHDR.BBS.patch" ] || broken "msgbase: the cleanup changed no header"
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 5 --runs 60 --prepare "$restore" \
   --export-json "$out/msgbase.json" "$top/build/quorvane" "cat MSGHDR.BBS MSGIDX.BBS" \
   "$top/build/quorvane -REPORT.CTL" "$floor_bin$floor_args" \
   ${base_bin:+"$base_bin"} > /dev/null)
(cd "$bare" && QUORVANE_DRIVES="C=$bare" hyperfine -N --warmup 3 --runs 40 \
   --export-json "$out/msgbase-none.json" "$top/build/quorvane" > /dev/null)
cleanup_ms=$(nth_median_ms "$out/msgbase.json" 1)
cat_ms=$(nth_median_ms "$out/msgbase.json" 2)
deleted=$(grep -a 'messages deleted' "$bbs/REPORT.TXT" | tr -d '\r')
[ -n "$deleted" ] || broken "msgbase: no deletion count in the report"
row msgbase 32767 quorvane "$cleanup_ms" "$cat_ms" "x cat <= 3"
row msgbase 32767 "cat MSGHDR MSGIDX" "$cat_ms" "$cat_ms"
row msgbase 32767 "quorvane with REPORT" "$(nth_median_ms "$out/msgbase.json" 3)" "$cat_ms"
row msgbase 32767 "quorvane without a base" "$(median_ms "$out/msgbase-none.json")" "$cat_ms"
durable_ms=$(nth_median_ms "$out/msgbase.json" 4)
row msgbase 32767 "read, same writes, fdatasync" "$durable_ms" "$cat_ms"
row msgbase 32767 "quorvane / durable floor" "$cleanup_ms" "$durable_ms"
if [ -n "$base_bin" ]; then
  row msgbase 32767 "main (QUORVANE_BENCH_BASE)" "$(nth_median_ms "$out/msgbase.json" 5)" "$cat_ms" \
    "no faster than quorvane"
fi
