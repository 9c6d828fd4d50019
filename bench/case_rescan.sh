# Rescan: RESCAN of 3,000 messages on each of 5 of 10 boards of a 32,767-
# message base, asked in one area manager request, beside
# cat MSGHDR.BBS MSGTXT.BBS, at 1,000, 2,000 and 3,000 messages a board,
# and beside a cp of the packet it writes. Goal: every cost linear; 5 x 3,000
# within 2x the cat. The request, the reply and the packet are put back
# before each run. Every message has a text of its own, of 7 lines in 2
# blocks, as in a full base of a real system: the cleanup's base, whose
# messages share 8-block texts, would export four times the text it holds.
# The durable floor reads the two files and writes a new file of the
# packet's size, synced with its directory (bench/durable_floor.cpp), as the
# rescan must before the request is marked.
base="$out/rescan-base-own"
if [ ! -f "$base/.complete" ]; then
  rm -rf "$base" && mkdir -p "$base"
  bash "$top/bench/gen_msgbase_bench.sh" "$base" 10 7
  touch "$base/.complete"
fi
for count in 1000 2000 3000; do
  bbs="$out/rescan-$count"
  rm -rf "$bbs" && mkdir -p "$bbs/NET" "$bbs/OUT"
  for f in MSGHDR.BBS MSGTXT.BBS MSGINFO.BBS MSGIDX.BBS MSGTOIDX.BBS; do
    ln -s "$base/$f" "$bbs/$f" 2> /dev/null || true
  done
  head -c 9711 /dev/zero > "$bbs/CONFIG.BBS"
  printf '\x02\x00\x01\x00' | dd of="$bbs/CONFIG.BBS" bs=1 seek=600 conv=notrunc status=none
  printf 'MAXLEVEL 10\r\nMATRIX C:\\NET\r\nOUTBOUND C:\\OUT\r\nAREAMAINT\r\nPASSWORD 2/5 PW\r\n' \
    > "$bbs/QUORVANE.CTL"
  : > "$bbs/FLSEARCH.CTL"
  for b in 2 3 4 5 6; do printf '%d BOARD%d 2/5\r\n' "$b" "$b"; done > "$bbs/AREAS.BBS"
  lines=$(for b in 2 3 4 5 6; do printf 'RESCAN BOARD%d %d\r' "$b" "$count"; done)
  perl -e 'print pack("a36 a36 a72 a20 v v v v v v a8 v v v", "Node Sysop", "Quorvane", "PW",
             " 3 Dec 89  22:10:00", 0, 1, 5, 0, 2, 2, "", 0, 0, 0), $ARGV[0], "\0"' "$lines" \
    > "$bbs/REQUEST.ORIG"
  cat > "$out/rescan-restore.sh" << EOS
cd "$bbs" && rm -rf NET OUT && mkdir NET OUT && cp REQUEST.ORIG NET/1.MSG && cp AREAS.BBS.ORIG AREAS.BBS && sync
EOS
  cp "$bbs/AREAS.BBS" "$bbs/AREAS.BBS.ORIG"
  # A cp of the packet, the bare write of the output, is timed beside.
  bash "$out/rescan-restore.sh"
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$bin" MAINT > /dev/null)
  (cd "$bbs" && ls -l OUT) | grep -q '\.OUT$' || broken "rescan: no packet written at $count"
  cp "$bbs"/OUT/*.OUT "$out/rescan-$count.packet"
  packet_size=$(stat -c %s "$out/rescan-$count.packet")
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 2 --runs 20 \
     --prepare "bash $out/rescan-restore.sh" --output null \
     --export-json "$out/rescan-$count.json" "$bin MAINT" "cat MSGHDR.BBS MSGTXT.BBS" \
     "cp $out/rescan-$count.packet $out/rescan-packet.copy" \
     "$floor_bin read MSGHDR.BBS read MSGTXT.BBS new $out/rescan-packet.copy $packet_size" \
     > /dev/null)
  bash "$out/rescan-restore.sh"
  json="$out/rescan-$count.json"
  cat_ms=$(nth_median_ms "$json" 2)
  row rescan $((5 * count)) quorvane "$(nth_median_ms "$json" 1)" "$cat_ms" "x cat <= 2 at 15000" \
    "$(peak_rss_kb "$bbs" "$bin" MAINT)"
  row rescan $((5 * count)) "cat MSGHDR MSGTXT" "$cat_ms" "$cat_ms"
  row rescan $((5 * count)) "cp of the packet" "$(nth_median_ms "$json" 3)" "$cat_ms"
  row rescan $((5 * count)) "read, packet written, synced" "$(nth_median_ms "$json" 4)" "$cat_ms"
  rm -f "$out/rescan-packet.copy"
done
