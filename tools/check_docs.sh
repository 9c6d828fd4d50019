#!/usr/bin/env bash
# Checks the man pages (as configured into DOC_DIR) with groff and mandoc,
# the example control file against its commented source, and the systemd
# units with systemd-analyze where it is installed.
#   usage: check_docs.sh DOC_DIR
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
doc=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for page in "$doc/quorvane.1" "$doc/quorvane.ctl.5"; do
  out=$(groff -ww -man -z "$page" 2>&1) || fail "groff failed on $page"
  [ -z "$out" ] || fail "groff on $page: $out"
  out=$(mandoc -Tlint "$page" 2>&1) || fail "mandoc -Tlint on $page: $out"
  [ -z "$out" ] || fail "mandoc on $page: $out"
done
# Every keyword of the control file has its entry in quorvane.ctl(5).
for keyword in $(grep -ho 'Keyword{"[A-Z]*"' "$top"/src/config/*.cpp | sed 's/Keyword{"\(.*\)"/\1/'); do
  grep -Eq "^\.BI? $keyword( |\$)" "$doc/quorvane.ctl.5" || fail "quorvane.ctl(5) has no entry for $keyword"
done
# The plain example is the commented one without its comments and blank lines.
cmp -s <(grep -v -e '^;' -e '^$' "$top/examples/QUORVANE.CTL.commented") "$top/examples/QUORVANE.CTL" ||
  fail "examples/QUORVANE.CTL is not examples/QUORVANE.CTL.commented without its comments"
if command -v systemd-analyze > /dev/null 2>&1; then
  units=$(mktemp -d)
  cp "$top"/examples/*.service "$top"/examples/*.timer "$units/"
  out=$(cd "$units" && systemd-analyze --man=no verify ./*.service ./*.timer 2>&1) ||
    fail "systemd-analyze verify: $out"
  rm -rf "$units"
else
  echo "systemd-analyze not installed: units not verified"
fi
[ "$failures" -eq 0 ] || exit 1
echo "docs: ok"
