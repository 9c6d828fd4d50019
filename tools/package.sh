#!/usr/bin/env bash
# Builds the Debian package quorvane_VERSION_ARCH.deb into build-deb/ and
# checks it with lintian when lintian is installed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)
out="$top/build-deb"
# Debian's hardening flags, as dpkg-buildpackage would set them, and binding at start.
flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" > /dev/null
cmake --build "$out" -j "$jobs"
(cd "$out" && cpack -G DEB > /dev/null)
deb=$(ls "$out"/quorvane_*.deb)
if command -v lintian > /dev/null 2>&1; then
  lintian --fail-on error "$deb"
fi
echo "$deb"
