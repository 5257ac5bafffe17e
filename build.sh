#!/usr/bin/env bash
# Installs the build tools that are missing, then configures and builds.
#   ./build.sh               the translator alone, release build with debug info
#                            in build/
#   ./build.sh --sanitize    the same with AddressSanitizer + UBSan in build-asan/
#   ./build.sh --everything  also the tests and the benchmark (as ./test.sh does)
# SEPNF_WERROR=ON in the environment turns compiler warnings into errors.
set -euo pipefail
cd "$(dirname "$0")"

dir=build
everything=no
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEPNF_WERROR="${SEPNF_WERROR:-OFF}")
for argument in "$@"; do
  case "$argument" in
    --sanitize) dir=build-asan; options+=(-DSEPNF_SANITIZE=ON -DSEPNF_RANDOM_SEEDS="${SEPNF_RANDOM_SEEDS:-8}") ;;
    --everything) everything=yes ;;
    *) echo "build.sh: unknown argument: $argument" >&2; exit 1 ;;
  esac
done

packages=(cmake g++ bison flex uthash-dev)
if [ "$everything" = yes ]; then
  ./install-deps.sh "${packages[@]}" libgtest-dev groff-base
  cmake -S . -B "$dir" "${options[@]}" -DBUILD_TESTING=ON
  cmake --build "$dir" -j2
else
  ./install-deps.sh "${packages[@]}"
  # A fresh folder leaves the tests out, so that GoogleTest is not needed; a
  # folder that ./test.sh configured keeps them, and only the translator is
  # built here.
  [ -f "$dir/CMakeCache.txt" ] || options+=(-DBUILD_TESTING=OFF)
  cmake -S . -B "$dir" "${options[@]}"
  cmake --build "$dir" -j2 --target sepnf
fi
