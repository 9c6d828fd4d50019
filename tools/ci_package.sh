#!/usr/bin/env bash
# CI: builds the Debian package, installs it with apt as a sysop would, and
# runs the installed quorvane on a fresh demo BBS.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" --package
deb=$("$top/tools/package.sh" | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall "$deb" > /dev/null
echo "== installed $(dpkg-query -W -f '${Package} ${Version} (depends: ${Depends})' quorvane)"
[ "$(/usr/bin/quorvane --version)" = "quorvane $version" ] || { echo "FAIL: --version"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$top/demo/make_demo_bbs.sh" "$work/bbs" > /dev/null
cd "$work/bbs"
# A what-if run first: it lists what the real run then does, and changes nothing.
tree() { find . -printf '%p %y %s %m %T@ %C@\n' | sort; find . -type f -print0 | sort -z | xargs -0 sha256sum; }
tree > "$work/before"
QUORVANE_DRIVES="C=$work/bbs" /usr/bin/quorvane --what-if > "$work/what-if"
tree | cmp -s "$work/before" - || { echo "FAIL: the what-if run changed the demo BBS"; exit 1; }
grep -q '^What if: [0-9]* changes, none made on the host$' "$work/what-if" ||
  { echo "FAIL: no what-if listing"; cat "$work/what-if"; exit 1; }
QUORVANE_DRIVES="C=$work/bbs" /usr/bin/quorvane > "$work/console"
grep -qx "Quorvane ver $version" "$work/console" || { echo "FAIL: no banner"; cat "$work/console"; exit 1; }
[ -s REPORT.TXT ] || { echo "FAIL: the installed quorvane wrote no REPORT.TXT"; exit 1; }
echo "== installed quorvane: $(grep -c '^  ' "$work/what-if") changes listed by --what-if, none made"
echo "== installed quorvane ran on the demo BBS: $(wc -l < "$work/console") console lines, REPORT.TXT $(wc -c < REPORT.TXT) bytes"
