#!/usr/bin/env bash
# Installs what building, testing and fuzzing need on Debian (as root), unless present.
set -eu
packages=(cmake g++ make libgtest-dev faketime perl crashmail binkd groff-base mandoc clang)
[ "${1:-}" = "--bench" ] && packages+=(hyperfine gnuplot-nox time)
# Building and checking the Debian package.
[ "${1:-}" = "--package" ] && packages+=(dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" > /dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
fi
