# The OK file: areas up to OKLEVEL, also those above MAXLEVEL that the
# download list leaves out, then the MOREOK lines; an EXCLUDEd area is in
# neither; the request note above each requestable area; the one-file footer.
source "$SCENARIO_LIB/filelists.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OKLEVEL 20
OUTPUTFILE FILES.LST
OKFILE OKFILE.TXT
MOREOK MORE.OK
REQUESTMSG request by mail
EXCLUDE C:\FILES\PRIVATE
BOXTYPE SSDD
T
put_text FLSEARCH.CTL <<'T'
C:\FILES\PUBLIC 10 PUBLIC_FILES
C:\FILES\MEMBERS 20 MEMBERS_ONLY
C:\FILES\PRIVATE 5 PRIVATE
C:\FILES\SYSOP 99 SYSOP
C:\FILES\LOW 0 LOW
T
put_text MORE.OK <<'T'
D:\CDROM\*.*
T
put_text FILES/PUBLIC/FILES.BBS <<'T'
README.TXT  Read this first
T
mkfile FILES/PUBLIC/README.TXT 1500 '1989-11-30 12:00:00'
put_text FILES/MEMBERS/FILES.BBS <<'T'
MEMBERS.ZIP Only for members
T
mkfile FILES/MEMBERS/MEMBERS.ZIP 100 '1989-11-30 12:00:00'
put_text FILES/PRIVATE/FILES.BBS <<'T'
PRIVATE.ZIP Private
T
mkdir -p "$BBS/FILES/SYSOP" "$BBS/FILES/LOW"

run_quorvane '1989-12-04 01:12:00'

expect_text OKFILE.TXT <<'T'
C:\FILES\PUBLIC\*.*
C:\FILES\MEMBERS\*.*
C:\FILES\LOW\*.*
D:\CDROM\*.*
T
# The note is centred: 38 blanks less half its 16 characters (with its blank).
expect_text FILES.LST < <(
cat <<'T'

Created 04/12-1989
T
ssdd_box "PUBLIC FILES"
cat <<'T'
                              Request By Mail 
README.TXT      1500 Read this first

                              1 Kb in 1 file
T
ssdd_box "LOW"
cat <<'T'
                              Request By Mail 

                              0 Kb in 0 files


                Grand Total : 1 KB in 1 file.
                This list was Created using Quorvane v1.0
T
)
expect_console_part <<'T'
Memory left : N bytes
Creating list of download files, and okfile
Scanning file areas :
\e[s????\e[u!!!!
T
