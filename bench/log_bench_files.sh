# Sourced by the log cases: log_pristine MEGABYTES makes (once) and names the
# directory that holds SYSTEM.LOG and BINKD.LOG of that many megabytes each,
# 64 days of lines up to today, for the log analysis and the log cut cases.
# Logs made on an earlier day are made again: the cut counts its periods
# back from today.
log_pristine() {
  local dir="$out/logs-$1-pristine"
  if [ "$(cat "$dir/.complete" 2> /dev/null)" != "$(date +%F)" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    perl "$top/bench/log_bench_data.pl" system "$dir/SYSTEM.LOG" "$1" 64 "$(date +%F)"
    perl "$top/bench/log_bench_data.pl" binkd "$dir/BINKD.LOG" "$1" 64 "$(date +%F)"
    date +%F > "$dir/.complete"
  fi
  echo "$dir"
}
