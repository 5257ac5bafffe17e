#!/usr/bin/env bash
# Builds everything (installing what is missing, GoogleTest and groff among
# it) and runs every test.
#   ./test.sh              in build/
#   ./test.sh --sanitize   in build-asan/, under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")"

dir=build
[ "${1:-}" = "--sanitize" ] && dir=build-asan
./build.sh --everything "$@"
ctest --test-dir "$dir" --output-on-failure -j2
