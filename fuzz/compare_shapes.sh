#!/usr/bin/env bash
# Runs every shape of the benchmark at N operands through two sepnf builds,
# under each of the shape's option sets at verbosities 0 to 3, and compares
# the clause set, standard output (addresses normalised), standard error and
# exit status byte for byte. A run over the time limit is counted apart and
# ends its option set (anti-prenex over nested temporal operators grows with
# the square of the size, by its rules).
#
#   fuzz/compare_shapes.sh [--families] OLD NEW [N [SECONDS [BENCH]]]
#
# N is 100,000 by default, SECONDS 60, BENCH build/sepnf_bench. With
# --families the benchmark's families (conjunction, next and until chains,
# counter, and those of -define) at N nodes take the place of the shapes.
set -euo pipefail
kind=shapes
if [ "${1:-}" = "--families" ]; then
  kind=families
  shift
fi
old=$1
new=$2
size=${3:-100000}
limit=${4:-60}
bench=${5:-build/sepnf_bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --write-$kind "$size" "$dir"

# Runs binary $1 on formula $2 with verbosity $3 and options $4, leaving
# $dir/$5.{snf,out,err,status}; fails when the time limit is reached.
run() {
  local status=0
  rm -f "$dir/$5.snf"
  # shellcheck disable=SC2086
  timeout "$limit" "$1" -i "$2" -o "$dir/$5.snf" -v "$3" $4 >"$dir/$5.raw" 2>"$dir/$5.err" </dev/null ||
    status=$?
  [ "$status" -ne 124 ] || return 1
  echo "$status" >"$dir/$5.status"
  sed -E 's/0x[0-9a-f]+/0xP/g' "$dir/$5.raw" >"$dir/$5.out"
  [ -e "$dir/$5.snf" ] || : >"$dir/$5.snf"
}

runs=0 differences=0 timeouts=0
for formula in "$dir"/*.ltl; do
  while IFS= read -r options; do
    [ "$options" != "(default)" ] || options=""
    for verbosity in 0 1 2 3; do
      if ! run "$old" "$formula" "$verbosity" "$options" old || ! run "$new" "$formula" "$verbosity" "$options" new; then
        timeouts=$((timeouts + 1))
        echo "TIMEOUT: $(head -c 60 "$formula")... $options -v $verbosity"
        break
      fi
      runs=$((runs + 1))
      for part in snf out err status; do
        if ! cmp -s "$dir/old.$part" "$dir/new.$part"; then
          differences=$((differences + 1))
          echo "DIFFERENCE in $part: $(head -c 60 "$formula")... $options -v $verbosity"
          break
        fi
      done
    done
  done <"${formula%.ltl}.options"
done
echo "$runs runs of the $kind compared at size $size, $differences differences, $timeouts option sets stopped by the time limit"
[ "$differences" -eq 0 ]
