#!/usr/bin/env bash
# A full file-list run over 200 areas of 2,000 catalogue entries (400,000
# entries, a tenth missing), side by side with a find that stats every file
# of the same tree. Goal: the run within 2x the time of the find.
# The BBS is made once and kept in $out/filelists (remove it to remake it).
# QUORVANE_BENCH_BIN names another binary to time (default: the release build).
bbs="$out/filelists"
bin=${QUORVANE_BENCH_BIN:-$top/build/quorvane}
if [ ! -f "$bbs/.complete" ]; then
  "$top/bench/make_filelists_bbs.sh" "$bbs" 200 2000 > /dev/null
  touch "$bbs/.complete"
fi
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 2 --runs 10 \
   --export-json "$out/filelists.json" \
   "$bin" "find AREAS -type f -printf '%s %TY%Tm%Td\n'" ${base_bin:+"$base_bin"} > /dev/null)
# The first median is the run's, the second the find's.
find_ms=$(nth_median_ms "$out/filelists.json" 2)
row filelists 400000 quorvane "$(nth_median_ms "$out/filelists.json" 1)" "$find_ms" "x find <= 2" \
  "$(peak_rss_kb "$bbs" "$bin")"
row filelists 400000 "find -printf" "$find_ms" "$find_ms"
if [ -n "$base_bin" ]; then
  row filelists 400000 "main (QUORVANE_BENCH_BASE)" "$(nth_median_ms "$out/filelists.json" 3)" \
    "$find_ms" "no faster than quorvane"
fi
