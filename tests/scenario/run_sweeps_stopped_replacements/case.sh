# A run killed while it replaced a file outside any unit (the run state, the
# report) leaves the host's hidden replacement file beside it. The next run,
# which holds the directory alone, erases those of the directory it starts in
# before anything else; other hidden files, and other directories, stay.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_text FLSEARCH.CTL < /dev/null
printf 'half a run state' > "$BBS/.quorvane-Ab12Cd"
printf 'half a report' > "$BBS/.quorvane-x9Y8z7"
printf 'the SysOp own' > "$BBS/.profile"
mkdir -p "$BBS/SUB" && printf 'elsewhere' > "$BBS/SUB/.quorvane-Qq11Ww"
run_quorvane '1989-12-04 01:12:00'
[ -e "$BBS/.quorvane-Ab12Cd" ] && fail ".quorvane-Ab12Cd is still there"
[ -e "$BBS/.quorvane-x9Y8z7" ] && fail ".quorvane-x9Y8z7 is still there"
[ "$(cat "$BBS/.profile")" = 'the SysOp own' ] || fail ".profile was touched"
[ -e "$BBS/SUB/.quorvane-Qq11Ww" ] || fail "a replacement file in another directory was erased"
[ -f "$BBS/QUORVANE.DAT" ] || fail "the run did not go on"
