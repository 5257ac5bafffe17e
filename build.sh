#!/usr/bin/env bash
# Installs the build tools that are missing, then configures and builds the
# translator, its tests and its benchmark.
#   ./build.sh              release build with debug info in build/
#   ./build.sh --sanitize   AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ bison flex uthash-dev libgtest-dev)

install_missing() {
  local missing=() pkg
  for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  echo "Installing: ${missing[*]}"
  # The package lists may be stale or absent on a fresh machine: refresh them
  # only when the first attempt fails.
  "${sudo[@]}" apt-get install -y -q "${missing[@]}" </dev/null ||
    { "${sudo[@]}" apt-get update -q </dev/null &&
      "${sudo[@]}" apt-get install -y -q "${missing[@]}" </dev/null; }
}

dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  options+=(-DSEPNF_SANITIZE=ON)
fi

install_missing
cmake -S . -B "$dir" "${options[@]}"
cmake --build "$dir" -j2
