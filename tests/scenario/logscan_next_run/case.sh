# Runs that follow each other on one growing SYSTEM.LOG, without greetings
# (no FOLDER): each full run reads only the lines stamped after the last one
# it read; lines in that same minute, also those written later, are passed
# over; a ROBOT run leaves the log and its stamp alone; a run that finds
# nothing new reports zeros and keeps the stamp.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
T
put_text FLSEARCH.CTL < /dev/null
put_text SYSTEM.LOG <<'T'
03-Dec-89 22:00  Ann Smith on-line at 2400 baud
03-Dec-89 22:05  Uploaded C:\UP\FIRST.ZIP
04-Dec-89 08:52  Bob Brown on-line at 2400 baud
04-Dec-89 08:52  Name not in user file!
T
run_quorvane '1989-12-04 09:00:00'
expect_lines_from - 'Analysing log' <<'T'
Analysing log
T
expect_lines_from REPORT.TXT 'I have found 2 calls.' <<'T'
I have found 2 calls.

I found 1 New user, and I've listed him/her below :

BOB BROWN 

I thought you'd like to know what new files, there are.

There are 1 new file, and it is :

FIRST.ZIP By ANN SMITH 

T
expect_hex QUORVANE.DAT <<'T'
0f 30 34 2d 44 65 63 2d 38 39 20 30 38 3a 35 32
c5 07 0c 00 04 00 09 00 00 00 00 00
T

# The BBS appends to its log with CR LF line ends.
sed 's/$/\r/' >> "$BBS/SYSTEM.LOG" <<'T'
04-Dec-89 08:52  Uploaded C:\UP\SAMEMIN.ZIP
04-Dec-89 09:30  Cid   Cole on-line at 9600 baud
04-Dec-89 09:31  Uploaded C:\UP\CID.ARC
04-Dec-89 23:59  Dan Dow on-line at 2400 baud
05-Dec-89 00:01  Uploaded C:\UP\LATE.LZH
T
# A robot run neither reads the log nor moves its stamp.
run_quorvane '1989-12-05 06:00:00' ROBOT
expect_hex QUORVANE.DAT <<'T'
0f 30 34 2d 44 65 63 2d 38 39 20 30 38 3a 35 32
c5 07 0c 00 05 00 06 00 00 00 00 00
T
run_quorvane '1989-12-05 07:00:00'
expect_lines_from - 'Analysing log' <<'T'
Analysing log
Skipping past 04-Dec-89 08:52
T
expect_text REPORT.TXT <<'T'
Report for 05/12-1989

I've found 0 Kilobytes in 0 files..

I have found 2 calls.

I found 0 New users.


I thought you'd like to know what new files, there are.

There are 2 new files, and they are :

CID.ARC By CID COLE 
LATE.LZH By DAN DOW 

T
expect_hex QUORVANE.DAT <<'T'
0f 30 35 2d 44 65 63 2d 38 39 20 30 30 3a 30 31
c5 07 0c 00 05 00 07 00 00 00 00 00
T

run_quorvane '1989-12-05 08:00:00'
expect_lines_from - 'Analysing log' <<'T'
Analysing log
Skipping past 05-Dec-89 00:01
T
expect_lines_from REPORT.TXT 'I have found 0 calls.' <<'T'
I have found 0 calls.

I found 0 New users.


I thought you'd like to know what new files, there are.

Well there are NO new files, some lazy users.
T
expect_hex QUORVANE.DAT <<'T'
0f 30 35 2d 44 65 63 2d 38 39 20 30 30 3a 30 31
c5 07 0c 00 05 00 08 00 00 00 00 00
T
