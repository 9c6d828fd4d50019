# A run with nothing to do but start, read a one-line control file and write
# the run state. Goal: at most 5 ms wall time.
bbs="$out/startup"
rm -rf "$bbs" && mkdir -p "$bbs"
printf 'MAXLEVEL 10\r\n' > "$bbs/QUORVANE.CTL"
: > "$bbs/FLSEARCH.CTL"
commands=("$top/build/quorvane")
[ -n "$base_bin" ] && commands+=("$base_bin")
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 20 --runs 300 \
   --export-json "$out/startup.json" "${commands[@]}" > /dev/null)
row startup 1 quorvane "$(median_ms "$out/startup.json")" "" "<= 5 ms" "$(peak_rss_kb "$bbs" "$bin")"
if [ -n "$base_bin" ]; then
  row startup 1 "main (QUORVANE_BENCH_BASE)" "$(nth_median_ms "$out/startup.json" 2)" "" "" \
    "$(peak_rss_kb "$bbs" "$base_bin")"
fi
