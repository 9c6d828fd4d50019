# The real binkd on loopback, for the cases that check what the mailer makes
# of Quorvane's outbound and logs.

# binkd_config FILE AKA NAME OUTBOUND INBOUND TEMP LOG PIDFILE PORT [LINE...]:
# writes a configuration for 2:AKA@fidonet, system and SysOp NAME, serving on
# 127.0.0.1:PORT (- for a node that only polls), each LINE (ftrans, exec,
# node) after the common ones.
binkd_config() {
  local file=$1 aka=$2 name=$3 outbound=$4 inbound=$5 temp=$6 log=$7 pid=$8 port=$9
  shift 9
  {
    echo "domain fidonet $outbound 2"
    echo "address 2:$aka@fidonet"
    echo "sysname \"$name\""
    echo "sysop \"$name\""
    echo 'location "loopback"'
    echo 'nodeinfo 9600,TCP,BINKP'
    [ "$port" = - ] || echo "listen 127.0.0.1:$port"
    echo "inbound $inbound"
    echo "inbound-nonsecure $inbound"
    echo "temp-inbound $temp"
    echo "log $log"
    echo 'loglevel 4'
    echo 'conlog 0'
    echo "pid-file $pid"
    printf '%s\n' "$@"
  } > "$file"
}

# binkd_serve SECONDS CONFIG LOG OUTPUT: starts the server of CONFIG for at
# most SECONDS in the background, its PID in SERVER, and waits up to ten
# seconds for LOG to show it listening; status 1 when it stops or never does.
binkd_serve() {
  timeout "$1" binkd -s "$2" > "$4" 2>&1 &
  SERVER=$!
  local waited
  for waited in $(seq 100); do
    grep -q "servmgr listen" "$3" 2> /dev/null && return 0
    kill -0 "$SERVER" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}

# DOS paths in flow files, mapped to the host's BBS directory.
binkd_ftrans() { printf '%s\n' 'ftrans "C:\\" "'"$BBS/"'"' 'ftrans "\\" "/"'; }
