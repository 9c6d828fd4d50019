# The example control file that the package ships is read without a
# complaint by a BBS that has the files and directories it names, and every
# job it configures runs.
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/msgbase.sh"
cp "$SCENARIO_LIB/../../../examples/QUORVANE.CTL" "$BBS/QUORVANE.CTL"
put_bbs_config 2 9 'Sam Sysop'
put_text FLSEARCH.CTL < /dev/null
for f in USERINFO.TXT WELCOME.TXT THANKS.TXT FORWARD.TXT; do put_text "$f" <<<'$u'; done
mkdir -p "$BBS"/{OUT,IN,FWD,NETMAIL,LOG,LOGLIB}
put_text SYSTEM.LOG <<<'03-Dec-89 20:00  John Doe on-line at 2400 baud'
new_base "$BBS"
run_quorvane '1989-12-04 03:00:00' --what-if
expect_console_part <<'T'
Memory left : N bytes
Creating list of download files, and okfile, and list of new files
T
for line in 'Analysing log' 'Looking for files to forward in "C:\FWD"' 'Scanning "C:\NETMAIL" for messages to Quorvane' \
    'Analysing contents of message-base' 'Looking at your LOG-FILES'; do
  grep -qxF "$line" "$CONSOLE" || fail "console lacks: $line"
done
