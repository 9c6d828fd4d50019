# User tools: inactivity marking and purge of a USERS.BBS of 100,000 records,
# every tenth of them silent for 400 days, so that the MARKUSER rule marks
# and the purge removes 10,000. Measured side by side with a plain copy of
# the same file, and with the same run without the user jobs (BASE.CTL), whose
# time the other jobs and start-up take. Goal: marking plus purge within 3
# times the copy's median.
bbs="$out/users"
rm -rf "$bbs" && mkdir -p "$bbs"
bash "$top/bench/gen_users_bench.sh" "$bbs/USERS.ORIG" 100000
printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nMARKUSER 90\r\nPURGEUSER\r\n' > "$bbs/QUORVANE.CTL"
printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\n' > "$bbs/BASE.CTL"
: > "$bbs/FLSEARCH.CTL"
# CONFIG.BBS with LastReadInUse 0: only USERS.BBS is purged.
"$QUORVANE_FIXTURE" config "$bbs/CONFIG.BBS" <<< 'config lastread=0'
# Every run starts from the original file; the copy copies the same file.
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 3 --runs 40 \
   --prepare "cp $bbs/USERS.ORIG $bbs/USERS.BBS" --output null \
   --export-json "$out/users.json" \
   -n users "$top/build/quorvane" \
   -n base "$top/build/quorvane -BASE.CTL" \
   -n copy "cp $bbs/USERS.BBS /tmp/x" ${base_bin:+-n main "$base_bin"} > /dev/null)
# The measured command does the work: 90,000 callers are left.
cp "$bbs/USERS.ORIG" "$bbs/USERS.BBS"
(cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$top/build/quorvane" > /dev/null)
left=$(($(stat -c %s "$bbs/USERS.BBS") / 158))
read -r users_ms base_ms copy_ms main_ms < <(sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' \
  "$out/users.json" | awk '{ printf "%.3f ", $1 * 1000 } END { print "" }')
[ "$left" -eq 90000 ] || broken "users: $left callers left, not 90000"
# The goal is the user jobs' own share: the run less the run without them.
net_ms=$(awk -v a="$users_ms" -v z="$base_ms" 'BEGIN { printf "%.3f", a - z }')
# The peak resident set of a run that does the work, from the original file.
cp "$bbs/USERS.ORIG" "$bbs/USERS.BBS"
rss_kb=$(peak_rss_kb "$bbs" "$bin")
row users 100000 quorvane "$users_ms" "$copy_ms" "" "$rss_kb"
row users 100000 "quorvane without user jobs" "$base_ms" "$copy_ms"
row users 100000 "user jobs alone" "$net_ms" "$copy_ms" "x cp <= 3"
row users 100000 cp "$copy_ms" "$copy_ms"
if [ -n "$base_bin" ]; then
  row users 100000 "main (QUORVANE_BENCH_BASE)" "$main_ms" "$copy_ms" "no faster than quorvane"
fi
