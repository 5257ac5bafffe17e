#!/usr/bin/env bash
# Replays every seed (fuzz/seeds), every saved corpus entry (fuzz/corpus) and
# every regression input (tests/data/fuzz_regressions), or the files named on
# the command line, through the AddressSanitizer + UBSan build
# (build-asan/sepnf, made by ./build.sh --sanitize) on every option set of
# fuzz/option_sets.
#   fuzz/replay.sh [FILE...]
# A corpus entry runs on the option sets that fuzz/corpus_kept names for it,
# whose coverage it keeps (on every set when it is not listed); every other
# input runs on every set, and once more read as a list of formulas, one per
# line (-F FILE -o -), which forks a translation for each line.
# A run fails on a sanitizer report, a signal, a time-out (REPLAY_TIMEOUT
# seconds, default 60) or an exit status other than 0 (translated or
# preprocessed), 1 (the parser's stack exhausted), 2 (unreadable input) and 3
# (syntax error): the option sets are valid, and an allocation that fails
# under the sanitizer is its report. Every failure is listed;
# the status is 1 when there was any.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$here/../build-asan/sepnf
[ -x "$binary" ] || { echo "no $binary: run ./build.sh --sanitize first" >&2; exit 1; }

if [ $# -eq 0 ]; then
  shopt -s nullglob
  set -- "$here"/seeds/* "$here"/corpus/* "$here"/../tests/data/fuzz_regressions/*
fi
mapfile -t sets <"$here/option_sets"

declare -A kept
if [ -f "$here/corpus_kept" ]; then
  while read -r name indexes; do kept[$name]=" $indexes "; done <"$here/corpus_kept"
fi

# One run: FILE under the option set FLAGS, or as a list when FLAGS is -F.
# Prints a line for a failure.
replay_one() {
  local file=$1 flags=$2 err status=0 input=(-i "$1" -o /dev/null)
  if [ "$flags" = -F ]; then
    input=(-F "$file" -o -)
    flags=
  fi
  err=$(mktemp)
  # shellcheck disable=SC2086 # the option set splits into its options
  timeout -k 5 "${REPLAY_TIMEOUT:-60}" "$binary" "${input[@]}" $flags \
    >/dev/null 2>"$err" </dev/null || status=$?
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$err"; then
    echo "FAIL sanitizer report: $file [$flags]"
    sed -n '1,30p' "$err"
  elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL time-out: $file [$flags]"
  elif [ "$status" -gt 3 ]; then
    echo "FAIL exit status $status: $file [$flags]"
    sed -n '1,10p' "$err"
  fi
  rm -f "$err"
}
export -f replay_one
export binary

start=$(date +%s)
runs=$(mktemp)
trap 'rm -f "$runs"' EXIT
for file in "$@"; do
  name=${file##*/}
  for index in "${!sets[@]}"; do
    if [ "${file%/*}" = "$here/corpus" ] && [ -n "${kept[$name]:-}" ] &&
      [[ ${kept[$name]} != *" $index "* ]]; then
      continue
    fi
    printf '%s\0%s\0' "$file" "${sets[index]}"
  done
  [ "${file%/*}" = "$here/corpus" ] || printf '%s\0%s\0' "$file" -F
done >"$runs"
report=$(xargs -0 -n 2 -P "$(nproc)" bash -c 'replay_one "$1" "$2"' replay <"$runs")
failures=$(grep -c '^FAIL' <<<"$report" || true)
echo "Replayed $# inputs in $(($(tr -cd '\0' <"$runs" | wc -c) / 2)) runs on ${#sets[@]} option sets" \
  "in $(($(date +%s) - start)) s: $failures failures"
[ "$failures" -eq 0 ] || { echo "$report"; exit 1; }
