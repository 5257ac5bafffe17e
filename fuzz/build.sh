#!/usr/bin/env bash
# Builds the translator instrumented for AFL++ into build-afl/ (no tests, no
# benchmark are needed there), installing afl++ when it is missing, and
# writes the fuzzing dictionary, build-afl/tokens.dict, from the tables of
# operators and syntaxes (by the tests' tool sepnf_formulas, built in build/).
#   fuzz/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."

./install-deps.sh afl++ clang cmake bison flex uthash-dev
CC=afl-clang-fast CXX=afl-clang-fast++ \
  cmake -S . -B build-afl -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-afl --target sepnf -j2

./install-deps.sh libgtest-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --target sepnf_formulas -j2
build/tests/sepnf_formulas --dictionary >build-afl/tokens.dict
