# A run with nothing to do but start, read a one-line control file and write
# the run state. Goal: at most 5 ms wall time.
bbs="$out/startup"
rm -rf "$bbs" && mkdir -p "$bbs"
printf 'MAXLEVEL 10\r\n' > "$bbs/QUORVANE.CTL"
: > "$bbs/FLSEARCH.CTL"
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 20 --runs 300 \
   --export-json "$out/startup.json" "$top/build/quorvane" > /dev/null)
row startup 1 quorvane "$(median_ms "$out/startup.json")" "" "<= 5 ms" "$(peak_rss_kb "$bbs" "$bin")"
