# Log library: the daily cut of a SYSTEM.LOG and a binkd log of 256, 512 and
# 1,024 MB each, 64 days of lines up to today, into LOGLIBDIR. Beside cp of
# both logs, cp of both followed by a sync of the copies (the cut syncs every
# library file before the log gives up its lines), and the same run without
# LOGLIB, whose log analysis is in the run too (and with QUORVANE_BENCH_BASE,
# when set, on the same data). Goal: the cut within 1.5x cp of both at 1 GB.
source "$top/bench/log_bench_files.sh"
for mb in 256 512 1024; do
  pristine=$(log_pristine "$mb")
  bbs="$out/logcut-$mb"
  rm -rf "$bbs" && mkdir -p "$bbs/LIB" "$bbs/copy"
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nLOGLIB daily binkley BINKD.LOG\r\nLOGLIBDIR LIB\r\n' \
    > "$bbs/QUORVANE.CTL"
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\n' > "$bbs/BASE.CTL"
  : > "$bbs/FLSEARCH.CTL"
  cat > "$out/logcut-restore.sh" << EOS
cd "$bbs" && rm -rf LIB copy QUORVANE.DAT && mkdir LIB copy &&
  cp "$pristine/SYSTEM.LOG" "$pristine/BINKD.LOG" . && sync
EOS
  cat > "$out/logcut-cpsync.sh" << EOS
cd "$bbs" && cp SYSTEM.LOG BINKD.LOG copy/ && sync copy/SYSTEM.LOG copy/BINKD.LOG
EOS
  commands=("$bin" "cp SYSTEM.LOG BINKD.LOG copy/" "bash $out/logcut-cpsync.sh" "$bin -BASE.CTL")
  [ -n "$base_bin" ] && commands+=("$base_bin")
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 1 --runs 5 \
     --prepare "bash $out/logcut-restore.sh" --output null \
     --export-json "$out/logcut-$mb.json" "${commands[@]}" > /dev/null)
  bash "$out/logcut-restore.sh"
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$bin" > /dev/null)
  days=$(ls "$bbs/LIB" | wc -l)
  [ "$days" -eq 126 ] || broken "logcut: $days library files, not 126"
  json="$out/logcut-$mb.json"
  cp_ms=$(nth_median_ms "$json" 2)
  bash "$out/logcut-restore.sh"
  row logcut "$mb" quorvane "$(nth_median_ms "$json" 1)" "$cp_ms" "x cp <= 1.5 at 1024" \
    "$(peak_rss_kb "$bbs" "$bin")"
  row logcut "$mb" "cp of both logs" "$cp_ms" "$cp_ms"
  row logcut "$mb" "cp of both, synced" "$(nth_median_ms "$json" 3)" "$cp_ms"
  row logcut "$mb" "quorvane without LOGLIB" "$(nth_median_ms "$json" 4)" "$cp_ms"
  [ -n "$base_bin" ] && row logcut "$mb" "main (QUORVANE_BENCH_BASE)" "$(nth_median_ms "$json" 5)" "$cp_ms"
  rm -rf "$bbs/LIB" "$bbs/copy" "$bbs/SYSTEM.LOG" "$bbs/BINKD.LOG"
done
