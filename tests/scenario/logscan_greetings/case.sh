# A first full run with a system log: the report lists the calls, the new
# callers and the uploads; new callers get a greeting and each uploader one
# thank-you for all his files, as private messages on board 5 from the SysOp;
# the stamp of the last log line goes into QUORVANE.DAT.
source "$SCENARIO_LIB/msgbase.sh"
source "$SCENARIO_LIB/users.sh"
source "$SCENARIO_LIB/logscan.sh"
source "$SCENARIO_LIB/console.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
FOLDER 5
WELCOMEMSG WELCOME.TXT
UPLOADMSG THANKS.TXT THANK YOU FOR YOUR FILES
T
put_text FLSEARCH.CTL < /dev/null
put_sysop_config 'Erik Hansen'
{ caller_record 'Ann Smith' Bergen 20 1 10 1
  caller_record 'John Doe' Oslo 10 3 40000 2
  caller_record 'Al X' Molde 10 1 5 3; } | put_hex USERS.BBS
put_text WELCOME.TXT <<'T'
Hello $uf,

Welcome to the board, $u from $uc! Your phone numbers are $uh (home) and $ud (data), and your security level is $us.
$fl is no macro here.
$sf $sl
T
put_text THANKS.TXT <<'T'
Dear $ul, thank you for $fl.
You have sent $uuf files of $uuk Kb and fetched $udf files of $udk Kb.
T
put_text SYSTEM.LOG <<'T'
04-Dec-89 08:00  John  Doe on-line at 2400 baud
04-Dec-89 08:00  Name not in user file!
04-Dec-89 08:01  Uploaded C:\FILES\UPLOADS\LONGFILENAME.ZIP
04-Dec-89 08:10  Ann Smith on-line at 9600 baud
04-Dec-89 08:10  Name not in user file!
04-Dec-89 08:10  Re-entering user name ...
04-Dec-89 08:11  Ann Smith on-line at 9600 baud
04-Dec-89 08:12  Uploading D:UP\FILE.TAR.GZ
04-Dec-89 08:13  Upload C:\UP\NOT.ZIP
04-Dec-89 08:20  AL X on-line at 1200 baud
04-Dec-89 08:20  Name not in user file!
04-Dec-89 08:20  Yes, a new user
04-Dec-89 08:21  Uploaded C:\UP\MINE.ARJ
04-Dec-89 08:30  Zorro on-line at 1200 baud
04-Dec-89 08:31  Uploaded C:\UP\ZORRO.LZH
04-Dec-89 08:40  Nobody Known on-line at 2400 baud
04-Dec-89 08:40  Name not in user file!
04-Dec-89 08:40  Goodbye
04-Dec-89 08:41  Uploaded C:\UP\GHOST.ZIP
04-Dec-89 08:50  John Doe on-line at 2400 baud
04-Dec-89 08:52  Uploaded C:\FILES\UPLOADS\BAR.ARC
T
new_base "$BBS"
run_quorvane '1989-12-04 09:05:30'

want="$BBS/.want"
new_base "$want"
tear='\r\n--- Quorvane 1.0\r\n'
add_greeting "$want" 1 5 09:05 12-04-89 'John Doe' 'Erik Hansen' Welcome \
  "Hello John,\r\n\r\nWelcome to the board, John Doe from Oslo! Your phone numbers are 22-111111\r\n(home) and 22-222222 (data), and your security level is 10.\r\n\$fl is no macro here.\r\nErik Hansen\r\n$tear"
add_greeting "$want" 2 5 09:05 12-04-89 'Al X' 'Erik Hansen' Welcome \
  "Hello Al,\r\n\r\nWelcome to the board, Al X from Molde! Your phone numbers are 22-111111 (home)\r\nand 22-222222 (data), and your security level is 10.\r\n\$fl is no macro here.\r\nErik Hansen\r\n$tear"
add_greeting "$want" 3 5 09:05 12-04-89 'John Doe' 'Erik Hansen' 'THANK YOU FOR YOUR FILES' \
  "Dear Doe, thank you for LONGFILE.ZIP, BAR.ARC.\r\nYou have sent 3 files of -25536 Kb and fetched 7 files of 450 Kb.\r\n$tear"
add_greeting "$want" 4 5 09:05 12-04-89 'Ann Smith' 'Erik Hansen' 'THANK YOU FOR YOUR FILES' \
  "Dear Smith, thank you for FILE.TAR.\r\nYou have sent 1 files of 10 Kb and fetched 7 files of 450 Kb.\r\n$tear"
# Al X's thank-you also takes ZORRO.LZH: Zorro's log-on was not recognised.
add_greeting "$want" 5 5 09:05 12-04-89 'Al X' 'Erik Hansen' 'THANK YOU FOR YOUR FILES' \
  "Dear X, thank you for MINE.ARJ, ZORRO.LZH.\r\nYou have sent 1 files of 5 Kb and fetched 7 files of 450 Kb.\r\n$tear"
write_info "$want" 1 5 5 5=5
expect_base "$want"
expect_absent QUORVANE.\$\$\$

# The whole report: the file lists' line before, the cleanup's line after.
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

I've found 0 Kilobytes in 0 files..

I have found 5 calls.

I found 3 New users, and I've listed them below :

JOHN DOE 
AL X 
NOBODY KNOWN 

I thought you'd like to know what new files, there are.

There are 6 new files, and they are :

LONGFILE.ZIP By JOHN DOE 
FILE.TAR By ANN SMITH 
MINE.ARJ By AL X 
ZORRO.LZH By AL X 
GHOST.ZIP By NOBODY KNOWN 
BAR.ARC By JOHN DOE 

No messages deleted
T
expect_console < <(start_banner; empty_file_list_console 04/12-1989; cat <<'T'
Analysing log
Sending messages to new users
Sending messages to uploaders
Deleting RECEIVED Thanks/Welcome messages in message board 5.
And performing killing by date/number, if needed.
Analysing contents of message-base
T
)
# The last line's stamp, then the clock of the run.
expect_hex QUORVANE.DAT <<'T'
0f 30 34 2d 44 65 63 2d 38 39 20 30 38 3a 35 32
c5 07 0c 00 04 00 09 00 05 00 1e 00
T
