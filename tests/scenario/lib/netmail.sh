# The netmail message files of the areamgr_* and robot_* cases, through the
# fixture writer.

# netmail_bytes SEP FROM TO SUBJECT DATE ONET ONODE DNET DNODE ATTR [LINE...]:
# a message file on stdout; its lines joined by SEP, then a zero byte. SEP and
# the lines may hold backslash escapes (\001 for a kludge).
netmail_bytes() {
  local sep=$1 from=$2 to=$3 subject=$4 date=$5 orig=$6/$7 dest=$8/$9 attributes=${10} text=
  shift 10
  local line first=1
  for line in "$@"; do
    [ "$first" = 1 ] || text+=$sep
    text+=$line first=0
  done
  fixture netmail - <<< "netmail from=$(fx "$from") to=$(fx "$to") subject=$(fx "$subject") \
date=$(fx "$date") orig=$orig dest=$dest attributes=$attributes text=$(fx_esc "$text")"
}
