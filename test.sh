#!/usr/bin/env bash
# Builds (installing what is missing) and runs every test.
#   ./test.sh              in build/
#   ./test.sh --sanitize   in build-asan/, under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")"

dir=build
[ "${1:-}" = "--sanitize" ] && dir=build-asan
./build.sh "$@"
ctest --test-dir "$dir" --output-on-failure -j2
