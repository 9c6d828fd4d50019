# A Linux area may hold names that differ only in case. A catalogue entry
# takes the size of the file spelt exactly as the entry, and of the others
# the bytewise first; a wildcard entry takes the first the search lists.
source "$SCENARIO_LIB/filelists.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.LST
T
put_text FLSEARCH.CTL <<'T'
C:\AREA 5 AREA
T
put_text AREA/FILES.BBS <<'T'
foo.zip     the lower-case one
FOO.ZIP     the upper-case one
Foo.Zip     no such spelling
foo.z?p     a wildcard
T
mkfile AREA/FOO.ZIP 1000 '1989-11-30 12:00:00'
mkfile AREA/foo.zip 25 '1989-11-30 12:00:00'

run_quorvane '1989-12-04 01:12:00'

expect_lines_from FILES.LST 'foo.zip           25 the lower-case one' <<'T'
foo.zip           25 the lower-case one
FOO.ZIP         1000 the upper-case one
Foo.Zip         1000 no such spelling
foo.z?p         1000 a wildcard
T
