# The download list of an area with found and missing files, continuation and
# comment lines, a 13-character first word and "-" lines; names on disk in
# mixed case; a FILEDATE template written with YY; an area whose directory is
# missing and one without a catalogue.
source "$SCENARIO_LIB/filelists.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.LST
FILEDATE DD-MM-YY
HEADERFILE HEAD.TXT
T
put_text HEAD.TXT <<'T'
The Demo BBS - files
T
put_text FLSEARCH.CTL <<'T'
C:\FILES\GAMES 5 GAMES_AND_FUN
C:\FILES\GONE 5 MISSING_DIRECTORY
C:\FILES\EMPTY 5 NO_CATALOGUE
T
put_text files/Games/FILES.BBS <<'T'
-=-=-=-=-=- Games -=-=-=-=-=-
TETRIS.ZIP  [12] Falling blocks
            +Continued description
Doom.Zip    [3] Shareware episode
MISSING.ARJ [1] Long gone
LONGNAME.ZIP1 Thirteen characters
   An indented remark
T
mkfile files/Games/tetris.zip 2048 '1989-11-20 10:00:00'
mkfile files/Games/DOOM.ZIP 1000 '1989-12-01 23:59:58'
mkdir -p "$BBS/files/empty"

run_quorvane '1989-12-04 01:12:00'

expect_text FILES.LST < <(
cat <<'T'
The Demo BBS - files

Created 04/12-1989
T
double_box "GAMES AND FUN"
cat <<'T'
-=-=-=-=-=- Games -=-=-=-=-=-
TETRIS.ZIP      2048 20-11-89[12] Falling blocks
            +Continued description
Doom.Zip        1000 01-12-89[3] Shareware episode
MISSING.ARJ  MISSING         [1] Long gone
LONGNAME.ZIP1 Thirteen characters
   An indented remark

                              2 Kb in 3 files

T
double_box "NO CATALOGUE"
cat <<'T'

                              0 Kb in 0 files


                Grand Total : 2 KB in 3 files.
                This list was Created using Quorvane v1.0
T
)

expect_console_part <<'T'
Memory left : N bytes
Creating list of download files
THE PATH "C:\FILES\GONE" COULD NOT BE FOUND
Scanning file areas :
\e[s??\e[u!!
T
