# Every BOXTYPE combination (letters for the right side, left side, top and
# bottom edge) and no BOXTYPE at all: the corners, sides and edges of the
# area header box, byte for byte.
source "$SCENARIO_LIB/filelists.sh"

put_text FLSEARCH.CTL <<'T'
C:\AREA 1 AREA
T
mkdir -p "$BBS/AREA"

# BOXTYPE  top-left top-right bottom-left bottom-right left right top bottom
while read -r box tl tr bl br left right top bottom; do
  if [ "$box" = none ]; then
    printf 'MAXLEVEL 10\nOUTPUTFILE B.LST\n' | put_text QUORVANE.CTL
  else
    printf 'MAXLEVEL 10\nOUTPUTFILE B.LST\nBOXTYPE %s\n' "$box" | put_text QUORVANE.CTL
  fi
  run_quorvane '1989-12-04 01:12:00'
  expect_text B.LST < <(
    printf '\nCreated 04/12-1989\n'
    frame "$tl" "$tr" "$bl" "$br" "$left" "$right" "$top" "$bottom" "$(printf '   %-73s' AREA)"
    printf '\n%30s0 Kb in 0 files\n\n\n' ''
    printf '                Grand Total : 0 KB in 0 files.\n'
    printf '                This list was Created using Quorvane v1.0\n')
  [ "$FAILURES" -eq 0 ] || { echo "with BOXTYPE $box"; break; }
done <<'T'
none c9 bb c8 bc ba ba cd cd
DDDD c9 bb c8 bc ba ba cd cd
SSSS da bf c0 d9 b3 b3 c4 c4
SSDD d5 b8 d4 be b3 b3 cd cd
DDSS d6 b7 d3 bd ba ba c4 c4
SDSD d6 bf c8 be ba b3 c4 cd
DSDS d5 bb c0 bd b3 ba cd c4
SDDS c9 b8 d3 d9 ba b3 cd c4
DSSD da b7 d4 bc b3 ba c4 cd
SDDD c9 b8 c8 be ba b3 cd cd
DSDD d5 bb d4 bc b3 ba cd cd
DDSD d6 b7 c8 bc ba ba c4 cd
DDDS c9 bb d3 bd ba ba cd c4
DSSS da b7 c0 bd b3 ba c4 c4
SDSS d6 bf d3 d9 ba b3 c4 c4
SSDS d5 b8 c0 d9 b3 b3 cd c4
SSSD da bf d4 be b3 b3 c4 cd
T
