# A run with nothing to do but start, read a one-line control file and write
# the run state. Goal: at most 5 ms wall time.
bbs="$out/startup"
rm -rf "$bbs" && mkdir -p "$bbs"
printf 'MAXLEVEL 10\r\n' > "$bbs/QUORVANE.CTL"
: > "$bbs/FLSEARCH.CTL"
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 20 --runs 300 \
   --export-json "$out/startup.json" "$top/build/quorvane" > /dev/null)
echo "startup: median $(median_ms "$out/startup.json") ms (goal: 5 ms)"
