# Two runs in one BBS at once: the second waits for the first to end before
# it looks for an interrupted unit, which the first one's commit in progress
# would otherwise seem to be. Another program holds the directory's lock here,
# as a first run does; the kernel drops such a lock with its process.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_text FLSEARCH.CTL < /dev/null
held=$(mktemp)
( flock 9; echo held > "$held"; sleep 2 ) 9< "$BBS" &
holder=$!
for _ in $(seq 100); do [ -s "$held" ] && break; sleep 0.05; done
[ -s "$held" ] || fail "the lock was never taken"
start=$(date +%s%N)
run_quorvane '1989-12-04 01:12:00'
waited_ms=$((($(date +%s%N) - start) / 1000000))
wait "$holder"
rm -f "$held"
[ "$waited_ms" -ge 1000 ] || fail "the run ended after $waited_ms ms, before the lock was given up"
expect_console_part <<<'Waiting for the other run in this directory to end'
[ "$(sed -n 3p "$CONSOLE")" = 'Waiting for the other run in this directory to end' ] ||
  fail "the waiting line is not the third: $(sed -n 3p "$CONSOLE")"
[ -f "$BBS/QUORVANE.DAT" ] || fail "the run did not go on once the lock was free"
