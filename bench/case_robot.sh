# File robot: 62, 125 or 250 new files in FORWARDDIR, each forwarded to 20
# nodes, with a FORWARDMSG notice to each node's SysOp and (NOMSG.CTL) the
# same run without notices, beside a cp -r of the files and a cp -r of the
# notices a run wrote (what writing their bytes costs, without syncs; and with
# a sync of their file system after, as the robot syncs its unit). Goal:
# every cost linear; the run with notices within 3x the run without at 250
# files. Before each run the outbound, the netmail folder and the run state go.
for files in 62 125 250; do
  bbs="$out/robot-$files"
  rm -rf "$bbs" && mkdir -p "$bbs/FWD" "$bbs/OUT" "$bbs/MAIL"
  nodes=$(for n in $(seq 1 20); do printf ' 2/%d' $((100 + n)); done)
  printf 'MAXLEVEL 10\r\nOUTBOUND C:\\OUT\r\nFORWARDDIR C:\\FWD\r\nMATRIX C:\\MAIL\r\n' > "$bbs/NOMSG.CTL"
  printf 'FORWARD *.ZIP%s\r\n' "$nodes" >> "$bbs/NOMSG.CTL"
  { cat "$bbs/NOMSG.CTL"; printf 'FORWARDMSG FWD.MSG\r\n'; } > "$bbs/QUORVANE.CTL"
  printf 'Hello,\r\n$fl is waiting for you.\r\n' > "$bbs/FWD.MSG"
  : > "$bbs/FLSEARCH.CTL"
  head -c 9711 /dev/zero > "$bbs/CONFIG.BBS"
  printf '\x02\x00\x01\x00' | dd of="$bbs/CONFIG.BBS" bs=1 seek=600 conv=notrunc status=none
  for i in $(seq 1 "$files"); do head -c 2048 /dev/urandom > "$bbs/FWD/F$i.ZIP"; done
  # Files stamped in the 2-second step of the run wait for the next one.
  touch -d "2 minutes ago" "$bbs"/FWD/*.ZIP
  cat > "$out/robot-restore.sh" << EOS
cd "$bbs" && rm -rf OUT MAIL QUORVANE.DAT /tmp/quorvane-bench-copy && mkdir OUT MAIL && sync
EOS
  # The notices of one run, kept as the floor's input.
  bash "$out/robot-restore.sh"
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" "$bin" ROBOT > /dev/null)
  rm -rf "$bbs/NOTICES" && mv "$bbs/MAIL" "$bbs/NOTICES"
  [ "$(ls "$bbs/NOTICES" | wc -l)" -eq $((files * 20)) ] || broken "robot: not every notice was written"
  (cd "$bbs" && QUORVANE_DRIVES="C=$bbs" hyperfine -N --warmup 0 --runs 3 \
     --prepare "bash $out/robot-restore.sh" --output null \
     --export-json "$out/robot-$files.json" \
     "$bin ROBOT" "$bin ROBOT -NOMSG.CTL" "cp -r FWD /tmp/quorvane-bench-copy" \
     "cp -r NOTICES /tmp/quorvane-bench-copy" \
     "bash -c 'cp -r NOTICES /tmp/quorvane-bench-copy && sync -f /tmp/quorvane-bench-copy'" \
     > /dev/null)
  bash "$out/robot-restore.sh"
  json="$out/robot-$files.json"
  bare_ms=$(nth_median_ms "$json" 2)
  row robot "$files" "quorvane with notices" "$(nth_median_ms "$json" 1)" "$bare_ms" \
    "x no notices <= 3" "$(peak_rss_kb "$bbs" "$bin" ROBOT)"
  bash "$out/robot-restore.sh"
  row robot "$files" "quorvane without notices" "$bare_ms" "$bare_ms"
  row robot "$files" "cp -r of the files" "$(nth_median_ms "$json" 3)" "$bare_ms"
  row robot "$files" "cp -r of the notices" "$(nth_median_ms "$json" 4)" "$bare_ms"
  row robot "$files" "cp -r of the notices, synced" "$(nth_median_ms "$json" 5)" "$bare_ms"
done
rm -rf /tmp/quorvane-bench-copy
