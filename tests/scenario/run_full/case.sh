# A full run over a BBS on which every job is configured: each job in its
# order, with what crosses between them: the SysOp and address from
# CONFIG.BBS in the greetings, notices and replies, the robot's notice in the
# folder that the area manager then scans, the log stamp of the analysis in
# the run state, and the old report replaced. The next day's run skips the
# analysed log, forwards nothing old, and its cleanup deletes the greeting of
# the first run once its addressee has read it.
source "$SCENARIO_LIB/run.sh"
put_whole_bbs
echo "old report" > "$BBS/REPORT.TXT"
snapshot_bbs
run_quorvane '1989-12-04 09:05:30'

expect_console < <(start_banner; sed 's/\\r/\r/g' <<'T'
Creating list of download files, and list of new files
Scanning file areas :
\e[s?\e[u!
Writing top 3 for downloaded files
Flagging old users for deletion
Marking user : Silent Caller
Purging User List
Analysing log
Sending messages to new users
Sending messages to uploaders
T
whole_bbs_robot_console
whole_bbs_areamgr_console
sed 's/\\r/\r/g' <<'T'
Deleting RECEIVED Thanks/Welcome messages in message board 5.
And performing killing by date/number, if needed.
Analysing contents of message-base
Updating message base.
      Deleted.\r    5\r    1\r
Looking at your LOG-FILES
Cutting out part of SYSTEM.LOG
from 19891203 to 19891204 (not included)
Cutting out part of BT.LOG
from 19891203 to 19891204 (not included)
T
)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

I've found 3 Kilobytes in 2 files..

The top list of most downloaded files has been created.
The following user(s) has been marked due to inactivity:
Silent Caller
Your userlist has been purged.
I have found 3 calls.

I found 1 New user, and I've listed him/her below :

ANN SMITH 

I thought you'd like to know what new files, there are.

There are 1 new file, and it is :

NEW.ZIP By JOHN DOE 

I've forwarded the following:
C:\FWD\SEND.ZIP                TO 2/5.
Requested FILES from 2/7
2 messages deleted from message base
T

# File lists, top list, users.
expect_text FILES.LST < <(
printf '\nCreated 04/12-1989\n'; double_box UPLOADS
cat <<'T'
OLD.ZIP         2048  [12] an old file
NEW.ZIP         1024  [3] a new file

                              3 Kb in 2 files


                Grand Total : 3 KB in 2 files.
                This list was Created using Quorvane v1.0
T
)
expect_text NEWFILES.LST < <(
printf '\nThis list contains the new files, since 27/11-1989.\nCreated 04/12-1989\n\n'
double_box UPLOADS
printf '\nNEW.ZIP         1024  [3] a new file\n\n'
)
expect_text TOP.LST < <(
printf '\f\n\n'
cat <<'T'
TOP   3 DOWNLOADED FILES      TIMES
-------------------------------------------------------------------------------
OLD.ZIP                          12
NEW.ZIP                           3
-------------------------------------------------------------------------------
This top 3 was created by Quorvane ver 1.0
Last updated on 04/12-89 at 09:05:30
T
)
expect_hex USERS.BBS < <(caller_record 'Ann Smith' Bergen 10 0 0 1; caller_record 'John Doe' Oslo 10 5 300 2)

# The greetings come from the SysOp of CONFIG.BBS; the cleanup takes the old
# greeting its addressee has read and the older message of board 2.
want="$BBS/.wantbase"
old_base "$want"
add_greeting "$want" 4 5 09:05 12-04-89 'Ann Smith' 'Erik Hansen' Welcome "Hello Ann, welcome.\r\n$TEAR"
add_greeting "$want" 5 5 09:05 12-04-89 'John Doe' 'Erik Hansen' Thanks "Thank you for NEW.ZIP.\r\n$TEAR"
mark_deleted "$want" 0 1
write_info "$want" 1 5 3 2=1 5=2
expect_base "$want"
expect_absent 'QUORVANE.$$$'

# The robot's notice and the area manager's reply, both from 2/1; the robot's
# notice is no request, so the area manager answers only 1.MSG.
D=' 4 Dec 89  9:05:30'
expect_notice NET/2.MSG "$D" 2 1 2 5 384 'Erik Hansen' 'SEND.ZIP is on its way.' '' '--- Quorvane 1.0'
expect_request_answered NET/3.MSG "$D"
expect_robot_outbound

# The log library cut the finished day out of both logs after the analysis.
expect_text LIB/19891203.DAY <<'T'
03-Dec-89 20:00  John Doe on-line at 2400 baud
03-Dec-89 20:05  John Doe off-line
T
expect_text SYSTEM.LOG <<'T'
04-Dec-89 08:00  Ann Smith on-line at 9600 baud
04-Dec-89 08:00  Name not in user file!
04-Dec-89 08:01  Yes, a new user
04-Dec-89 08:20  John Doe on-line at 2400 baud
04-Dec-89 08:21  Uploaded C:\FILES\NEW.ZIP
T
expect_text LIB/19891203.BT <<'T'
+ 03 Dec 23:10:00 BINK Begin, BinkleyTerm 2.40
T
expect_text BT.LOG <<'T'
: 04 Dec 03:00:00 BINK Calling 2/9
T
# The last analysed stamp, then the clock of the run.
expect_hex QUORVANE.DAT <<'T'
0f 30 34 2d 44 65 63 2d 38 39 20 30 38 3a 32 31
c5 07 0c 00 04 00 09 00 05 00 1d 00
T
expect_changed_only REPORT.TXT FILES.LST NEWFILES.LST TOP.LST USERS.BBS \
  MSGHDR.BBS MSGTXT.BBS MSGIDX.BBS MSGTOIDX.BBS MSGINFO.BBS NET/1.MSG NET/2.MSG NET/3.MSG \
  AREAS.BBS OUT/00020005.HLO OUT/00020007.FLO OUT/00020007.REQ \
  SYSTEM.LOG BT.LOG LIB/19891203.DAY LIB/19891203.BT QUORVANE.DAT

# Ann reads her greeting; the next day's run deletes it and nothing else.
set_attributes "$BBS" 3 24
cat >> "$BBS/SYSTEM.LOG" <<<$'04-Dec-89 22:00  John Doe off-line\r'
mkfile FWD/LATE.ZIP 4 '1989-12-04 10:00:00'
snapshot_bbs
run_quorvane '1989-12-05 09:00:00'
expect_lines_from - 'Analysing log' < <(sed 's/\\r/\r/g' <<'T'
Analysing log
Skipping past 04-Dec-89 08:21
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\LATE.ZIP" TO "2/5"
Scanning "C:\NET" for messages to Quorvane
Deleting RECEIVED Thanks/Welcome messages in message board 5.
And performing killing by date/number, if needed.
Analysing contents of message-base
Updating message base.
      Deleted.\r    5\r
Looking at your LOG-FILES
Cutting out part of SYSTEM.LOG
from 19891204 to 19891205 (not included)
Nothing to do for LOGLIB
T
)
expect_lines_from REPORT.TXT 'I have found 0 calls.' <<'T'
I have found 0 calls.

I found 0 New users.


I thought you'd like to know what new files, there are.

Well there are NO new files, some lazy users.
I've forwarded the following:
C:\FWD\LATE.ZIP                TO 2/5.
1 messages deleted from message base
T
cp "$BBS/.before/MSGHDR.BBS" "$want/MSGHDR.BBS"
cp "$BBS/.before/MSGTXT.BBS" "$want/MSGTXT.BBS"
mark_deleted "$want" 3
write_info "$want" 1 5 2 2=1 5=1
expect_base "$want"
expect_hex QUORVANE.DAT <<'T'
0f 30 34 2d 44 65 63 2d 38 39 20 32 32 3a 30 30
c5 07 0c 00 05 00 08 00 3b 00 3b 00
T
