# A BBS on which every job is configured at once, for the run_* cases: file
# lists with a top list and new files, marking and purge, a system log with a
# new caller and an upload, greetings, a forwarded file and a file request, one
# area request in the netmail folder, the cleanup and the log library. This
# system is 2/1, its SysOp Erik Hansen; the runs are on Monday 4 December 1989.
source "$SCENARIO_LIB/areamgr.sh"  # with msgbase.sh
source "$SCENARIO_LIB/users.sh"
source "$SCENARIO_LIB/logscan.sh"
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/filelists.sh"
source "$SCENARIO_LIB/console.sh"

TEAR='\r\n--- Quorvane 1.0\r\n'

# The message base as the earlier runs left it: a greeting its addressee has
# read, and two messages on board 2, which keeps one.
old_base() {  # DIR
  new_base "$1"
  add_message "$1" 1 5 24 11-20-89 'Old Caller' "Welcome\r\n$TEAR"
  add_message "$1" 2 2 0 11-21-89 'All' 'first\r\n'
  add_message "$1" 3 2 0 11-22-89 'All' 'second\r\n'
  write_info "$1" 1 3 3 2=2 5=1
}

put_whole_bbs() {
  put_bbs_config 2 1 'Erik Hansen'
  put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.LST
REPORT REPORT.TXT
NEWFILES NEWFILES.LST 7
DOWNLOADTOP TOP.LST 3
MARKUSER 90
PURGEUSER
FOLDER 5
KILLBYNUM 2 1
WELCOMEMSG WELCOME.TXT
UPLOADMSG THANKS.TXT
OUTBOUND C:\OUT
FORWARDDIR C:\FWD
FORWARDMSG FWD.MSG
FORWARD *.ZIP 2/5
GETFILE FILES 2/7 MONDAY
MATRIX C:\NET
AREAMAINT
PASSWORD 2/9 SECRET
LOGLIB DAILY BINKLEY BT.LOG
LOGLIBDIR C:\LIB
T
  put_text FLSEARCH.CTL <<'T'
C:\FILES 1 UPLOADS
T
  mkfile FILES/OLD.ZIP 2048 '1989-10-01 10:00:00'
  mkfile FILES/NEW.ZIP 1024 '1989-12-03 10:00:00'
  put_text FILES/FILES.BBS <<'T'
OLD.ZIP      [12] an old file
NEW.ZIP      [3] a new file
T
  { caller_record 'Ann Smith' Bergen 10 0 0 1
    caller_record 'John Doe' Oslo 10 5 300 2
    users_record 'Silent Caller' 09-01-89 10 0 3; } | put_hex USERS.BBS
  put_text WELCOME.TXT <<'T'
Hello $uf, welcome.
T
  put_text THANKS.TXT <<'T'
Thank you for $fl.
T
  put_text SYSTEM.LOG <<'T'
03-Dec-89 20:00  John Doe on-line at 2400 baud
03-Dec-89 20:05  John Doe off-line
04-Dec-89 08:00  Ann Smith on-line at 9600 baud
04-Dec-89 08:00  Name not in user file!
04-Dec-89 08:01  Yes, a new user
04-Dec-89 08:20  John Doe on-line at 2400 baud
04-Dec-89 08:21  Uploaded C:\FILES\NEW.ZIP
T
  printf '%s\n' '+ 03 Dec 23:10:00 BINK Begin, BinkleyTerm 2.40' \
    ': 04 Dec 03:00:00 BINK Calling 2/9' > "$BBS/BT.LOG"
  mkdir -p "$BBS/LIB" "$BBS/OUT"
  old_base "$BBS"
  put_text FWD.MSG <<'T'
$fl is on its way.
T
  mkfile FWD/SEND.ZIP 5 '1989-12-04 07:00:00'
  put_text AREAS.BBS <<'T'
My BBS 2/1
1 FILES_ECHO 2/5
2 CHAT 2/9
T
  put_request NET/1.MSG 'Joe Sysop' 2/9 secret '+files_echo'
}

# The run state of last night's full run: log analysed to 20:05, written at 23:00.
put_last_nights_state() {
  put_hex QUORVANE.DAT <<'T'
0f 30 33 2d 44 65 63 2d 38 39 20 32 30 3a 30 35
c5 07 0c 00 03 00 17 00 00 00 00 00
T
}

# What the file robot prints on its first run of the day over this BBS: it
# forwards SEND.ZIP to 2/5 and requests FILES from 2/7.
whole_bbs_robot_console() {
  cat <<'T'
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\SEND.ZIP" TO "2/5"
Making File Request
Requesting "FILES" from node 2/7
T
}
# What the area manager prints as it links 2/9 to FILES_ECHO for NET/1.MSG.
whole_bbs_areamgr_console() {
  cat <<'T'
Scanning "C:\NET" for messages to Quorvane
Found a message : Reading AREAS.BBS
2/9 has joined FILES_ECHO
Writing maintained AREAS.BBS
T
}

# expect_robot_outbound: that first robot run queued SEND.ZIP on hold for 2/5
# and the request of FILES from 2/7 (the mailer sends the request list by
# itself; the empty flow file makes it call).
expect_robot_outbound() {
  expect_text OUT/00020005.HLO <<'T'
C:\FWD\SEND.ZIP
T
  [ -f "$BBS/OUT/00020007.FLO" ] && [ ! -s "$BBS/OUT/00020007.FLO" ] ||
    fail "OUT/00020007.FLO should exist and be empty"
  expect_text OUT/00020007.REQ <<'T'
FILES
T
}

# snapshot_bbs: keeps a copy of every file of the BBS (the case's own dot
# files and folders aside) for expect_changed_only.
snapshot_bbs() {
  rm -rf "$BBS/.before"; mkdir "$BBS/.before"
  (cd "$BBS" && find . -path './.*' -prune -o -type f -print |
    while read -r f; do mkdir -p "$BBS/.before/$(dirname "$f")"; cp -p "$f" "$BBS/.before/$f"; done)
}
# expect_changed_only PATH...: every file of the BBS but these is as the
# snapshot held it, and no other file came or went.
expect_changed_only() {
  local listed=" $* " f
  local all
  all=$( { (cd "$BBS/.before" && find . -type f); (cd "$BBS" && find . -path './.*' -prune -o -type f -print); } |
    sed 's|^\./||' | sort -u)
  for f in $all; do
    [[ "$listed" == *" $f "* ]] && continue
    if [ ! -f "$BBS/.before/$f" ]; then fail "$f was made"
    elif [ ! -f "$BBS/$f" ]; then fail "$f went away"
    elif ! cmp -s "$BBS/.before/$f" "$BBS/$f"; then fail "$f changed"; fi
  done
}

# expect_request_answered REPLY DATE: the area manager has answered the
# request NET/1.MSG of 2/9 (+FILES_ECHO) with REPLY, dated DATE: the request
# carries its received bit and AREAS.BBS links 2/9 to FILES_ECHO.
expect_request_answered() {
  expect_netmail "$1" "Quorvane 1.0" "Joe Sysop" "Changes in the echo-mail" "$2" 2 1 2 9 384 \
    'Conference "FILES_ECHO" added.' \
    'Here follows a list of the conferences to which you are currently linked:' '' \
    FILES_ECHO CHAT '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
  cp "$BBS/.before/NET/1.MSG" "$BBS/.snap.1.MSG"
  expect_received NET/1.MSG
  expect_text AREAS.BBS <<'T'
My BBS 2/1
1 FILES_ECHO 2/5 9
2 CHAT 2/9
T
}
