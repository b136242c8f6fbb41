#!/usr/bin/env bash
# Installs every Debian package the plotter and its tests need, then configures and builds.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev libgl-dev
  libgdal-dev gdal-bin libsqlite3-dev libzip-dev libtcd-dev xtide-data
  libnetcdf-dev gmt-gshhg-low gmt-gshhg-high libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-liberation fonts-dejavu-core
  clang libclang-rt-14-dev gpsd-clients
  locales python3
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The navigator's own locale, with its decimal comma: the tests check that numbers on the
# bars and the output port keep their points whatever the process's locale is.
if ! locale -a 2>/dev/null | grep -qi '^nb_NO\.utf-\?8$'; then
  as_root localedef -i nb_NO -f UTF-8 nb_NO.UTF-8
fi

if [ "${1:-}" != "--no-build" ]; then
  build="${FEROLUND_BUILD_DIR:-$here/build}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${FEROLUND_BUILD_TYPE:-RelWithDebInfo}"
  cmake --build "$build" -j "$(nproc)"
fi
