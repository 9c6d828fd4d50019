#!/usr/bin/env bash
# Makes a synthetic BBS for the file-list benchmark: AREAS file areas under
# TARGET/AREAS with ENTRIES catalogue entries each (a tenth of them missing on
# disk), names on disk in mixed case, sizes and dates varied, download counts
# in brackets, and a few comment and continuation lines per catalogue.
#   usage: make_filelists_bbs.sh TARGET [AREAS [ENTRIES]]     (default 200 2000)
set -eu
target=$1
areas=${2:-200}
entries=${3:-2000}
rm -rf "$target"
mkdir -p "$target/AREAS"
cd "$target"
# Dates of the files: the first day of each month of 1989, and a few in
# December, so the new-files list has something to show.
dates=(198901011200 198902011200 198903011200 198904011200 198905011200 198906011200
       198907011200 198908011200 198909011200 198910011200 198911201200 198912011200)

for ((a = 0; a < areas; a++)); do
  printf -v dir 'AREAS/Area%03d' "$a"
  mkdir -p "$dir"
  printf 'C:\\AREAS\\AREA%03d %d AREA_NUMBER_%d\r\n' "$a" $((a % 20)) "$a" >> FLSEARCH.CTL
  by_date=()
  {
    printf -- '-=-=-=-=- Area %d: synthetic files -=-=-=-=-\r\n' "$a"
    for ((i = 0; i < entries; i++)); do
      printf -v name 'Q%03d%04d.ZIP' "$a" "$i"
      printf '%-12s [%d] Synthetic file %d of area %d, a description of usual length\r\n' \
        "$name" $(((a * 7919 + i * 104729) % 1000)) "$i" "$a"
      ((i % 100 == 50)) && printf '             +a continuation line of the description\r\n'
      ((i % 10 == 9)) && continue  # catalogued but missing on disk
      case $((i % 3)) in
        0) disk=${name,,} ;;                  # q0000000.zip
        1) disk=$name ;;                      # Q0000001.ZIP
        2) disk=q${name:1:7}.Zip ;;           # q0000002.Zip
      esac
      printf '%*s' $(((i * 37) % 4000)) '' > "$dir/$disk"
      by_date[$((i % 12))]+="$dir/$disk "
    done
  } > "$dir/FILES.BBS"
  for d in "${!by_date[@]}"; do
    # shellcheck disable=SC2086  # the list is blank-separated on purpose
    TZ=UTC touch -t "${dates[$d]}" ${by_date[$d]}
  done
done

printf 'MAXLEVEL 100\r\nOUTPUTFILE FILES.LST\r\nFILEDATE DD/MM/YY\r\nOKFILE OK.LST\r\n' > QUORVANE.CTL
# New files: those of 20 November and 1 December 1989, whenever the run is.
new_days=$((($(date +%s) - $(date -u -d 1989-11-15 +%s)) / 86400))
printf 'NEWFILES NEW.LST %d\r\nDOWNLOADTOP TOP.LST 20\r\n' "$new_days" >> QUORVANE.CTL
echo "file-list BBS made in $target: $areas areas of $entries entries"
