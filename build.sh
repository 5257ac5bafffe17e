#!/usr/bin/env bash
# Installs the build tools that are missing, then configures and builds the
# translator, its tests and its benchmark.
#   ./build.sh              release build with debug info in build/
#   ./build.sh --sanitize   AddressSanitizer + UBSan build in build-asan/
# SEPNF_WERROR=ON in the environment turns compiler warnings into errors.
set -euo pipefail
cd "$(dirname "$0")"

dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEPNF_WERROR="${SEPNF_WERROR:-OFF}")
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  options+=(-DSEPNF_SANITIZE=ON)
fi

./install-deps.sh cmake g++ bison flex uthash-dev libgtest-dev groff-base
cmake -S . -B "$dir" "${options[@]}"
cmake --build "$dir" -j2
