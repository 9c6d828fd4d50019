# Greetings: 897 posts (598 new callers, 299 uploaders of two files each)
# against a USERS.BBS of 1,000, 10,000 and 40,000 callers, the greeted ones
# at its end, into an empty message base. Beside cat of the inputs (and with
# QUORVANE_BENCH_BASE, when set, on the same data). Goals: linear in posts
# plus users; at 40,000 users at least 20x faster than main.
for users in 1000 10000 40000; do
  bbs="$out/greetings-$users"
  pristine="$out/greetings-$users-pristine"
  if [ ! -f "$pristine/.complete" ]; then
    rm -rf "$pristine" && mkdir -p "$pristine"
    perl "$top/bench/greetings_data.pl" "$pristine" "$users" 897
    touch "$pristine/.complete"
  fi
  rm -rf "$bbs" && cp -r "$pristine" "$bbs"
  cat > "$out/greetings-restore.sh" << EOS
cd "$bbs" && cp "$pristine"/MSG*.BBS . && rm -f QUORVANE.DAT && sync
EOS
  commands=("$bin" "cat USERS.BBS SYSTEM.LOG MSGINFO.BBS WELCOME.TXT THANKS.TXT")
  [ -n "$base_bin" ] && commands+=("$base_bin")
  runs=10
  [ -n "$base_bin" ] && runs=3
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 1 --runs "$runs" \
     --prepare "bash $out/greetings-restore.sh" --output null \
     --export-json "$out/greetings-$users.json" "${commands[@]}" > /dev/null)
  bash "$out/greetings-restore.sh"
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$bin" > /dev/null)
  posted=$(($(stat -c %s "$bbs/MSGHDR.BBS") / 187))
  [ "$posted" -eq 897 ] || broken "greetings: $posted messages posted, not 897"
  bash "$out/greetings-restore.sh"
  cat_ms=$(nth_median_ms "$out/greetings-$users.json" 2)
  row greetings "$users" quorvane "$(nth_median_ms "$out/greetings-$users.json" 1)" "$cat_ms" \
    "linear" "$(peak_rss_kb "$bbs" "$bin")"
  row greetings "$users" "cat of the inputs" "$cat_ms" "$cat_ms"
  if [ -n "$base_bin" ]; then
    row greetings "$users" "main (QUORVANE_BENCH_BASE)" \
      "$(nth_median_ms "$out/greetings-$users.json" 3)" "$cat_ms" "main / quorvane >= 20 at 40000"
  fi
done
