# Log analysis of a SYSTEM.LOG of 256, 512 and 1,024 MB: the first run reads
# it all (no greetings: FOLDER is not set), the next one skips all of it up
# to the stamp the first one kept. Each beside wc -l of the same log (and
# with QUORVANE_BENCH_BASE, when set, on the same data). Goals at 1 GB: the
# first run within 2x wc -l, the skipping run within 1.5x.
source "$top/bench/log_bench_files.sh"
for mb in 256 512 1024; do
  pristine=$(log_pristine "$mb")
  bbs="$out/logscan-$mb"
  rm -rf "$bbs" && mkdir -p "$bbs"
  ln "$pristine/SYSTEM.LOG" "$bbs/SYSTEM.LOG"  # only read
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\n' > "$bbs/QUORVANE.CTL"
  : > "$bbs/FLSEARCH.CTL"
  first=("$bin" "wc -l SYSTEM.LOG")
  [ -n "$base_bin" ] && first+=("$base_bin")
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 1 --runs 10 \
     --prepare "rm -f $bbs/QUORVANE.DAT" --output null \
     --export-json "$out/logscan-$mb-first.json" "${first[@]}" > /dev/null)
  # The skipping runs start from the stamp of a whole first run.
  rm -f "$bbs/QUORVANE.DAT"
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$bin" > /dev/null)
  cp "$bbs/QUORVANE.DAT" "$bbs/QUORVANE.KEPT"
  skip=("$bin" "wc -l SYSTEM.LOG")
  [ -n "$base_bin" ] && skip+=("$base_bin")
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 1 --runs 10 \
     --prepare "cp $bbs/QUORVANE.KEPT $bbs/QUORVANE.DAT" --output null \
     --export-json "$out/logscan-$mb-skip.json" "${skip[@]}" > /dev/null)
  for run in first skip; do
    json="$out/logscan-$mb-$run.json"
    wc_ms=$(nth_median_ms "$json" 2)
    goal="x wc -l <= 2 at 1024"
    [ "$run" = skip ] && goal="x wc -l <= 1.5 at 1024"
    rss=""
    [ "$run" = first ] && rm -f "$bbs/QUORVANE.DAT" && rss=$(peak_rss_kb "$bbs" "$bin")
    row logscan "$mb" "quorvane, $run run" "$(nth_median_ms "$json" 1)" "$wc_ms" "$goal" "$rss"
    row logscan "$mb" "wc -l ($run)" "$wc_ms" "$wc_ms"
    [ -n "$base_bin" ] && row logscan "$mb" "main, $run run" "$(nth_median_ms "$json" 3)" "$wc_ms"
  done
  rm -f "$bbs/SYSTEM.LOG"
done
