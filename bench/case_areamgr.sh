# Area manager: AREAS.BBS of 5,000 conferences and 62, 250 or 1,000 requests
# of 10 joins and leaves each, side by side with a cat of the same inputs
# (and with QUORVANE_BENCH_BASE, when set, on the same data). Goals: every
# cost linear in the requests; 250 requests at least 10x faster than main.
# Before each run the requests and AREAS.BBS are put back and synced.
for requests in 62 250 1000; do
  bbs="$out/areamgr-$requests"
  pristine="$out/areamgr-$requests-pristine"
  if [ ! -f "$pristine/.complete" ]; then
    rm -rf "$pristine" && mkdir -p "$pristine"
    perl "$top/bench/areamgr_bbs.pl" "$pristine" 5000 "$requests"
    touch "$pristine/.complete"
  fi
  rm -rf "$bbs" && cp -r "$pristine" "$bbs"
  cat > "$out/areamgr-restore.sh" << EOS
cd "$bbs" && rm -rf NET && cp -r "$pristine/NET" . && cp "$pristine/AREAS.BBS" . && sync
EOS
  inputs="AREAS.BBS $(cd "$bbs" && ls NET/*.MSG | sort -V | tr '\n' ' ')"
  commands=("$bin MAINT" "cat $inputs")
  [ -n "$base_bin" ] && commands+=("$base_bin MAINT")
  runs=10
  [ -n "$base_bin" ] && [ "$requests" -ge 1000 ] && runs=3
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 1 --runs "$runs" \
     --prepare "bash $out/areamgr-restore.sh" --output null \
     --export-json "$out/areamgr-$requests.json" "${commands[@]}" > /dev/null)
  bash "$out/areamgr-restore.sh"
  cat_ms=$(nth_median_ms "$out/areamgr-$requests.json" 2)
  row areamgr "$requests" quorvane "$(nth_median_ms "$out/areamgr-$requests.json" 1)" "$cat_ms" \
    "linear" "$(peak_rss_kb "$bbs" "$bin" MAINT)"
  row areamgr "$requests" "cat of the inputs" "$cat_ms" "$cat_ms"
  if [ -n "$base_bin" ]; then
    row areamgr "$requests" "main (QUORVANE_BENCH_BASE)" \
      "$(nth_median_ms "$out/areamgr-$requests.json" 3)" "$cat_ms" "main / quorvane >= 10 at 250"
  fi
done
