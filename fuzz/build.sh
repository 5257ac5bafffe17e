#!/usr/bin/env bash
# Builds the translator instrumented for AFL++ into build-afl/ (no tests, no
# benchmark are needed there), installing afl++ when it is missing.
#   fuzz/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."

./install-deps.sh afl++ clang cmake bison flex uthash-dev
CC=afl-clang-fast CXX=afl-clang-fast++ \
  cmake -S . -B build-afl -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-afl --target sepnf -j2
