#!/usr/bin/env bash
# Replaces fuzz/corpus by the smallest set of the findings' queue entries that
# keeps the coverage of every option set: afl-cmin over all queues, once per
# option set, and the union of what each keeps, with the list of the option
# sets each entry was kept for (fuzz/corpus_kept). Needs the AFL++ build.
#   fuzz/minimise.sh [FINDINGS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
findings=${1:-$here/findings}
binary=$here/../build-afl/sepnf
[ -x "$binary" ] || { echo "no $binary: run fuzz/build.sh first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/all"
for queue in "$findings"/*/queue; do
  instance=$(basename "$(dirname "$queue")")
  for entry in "$queue"/id*; do
    name=${entry##*/}
    [ -f "$entry" ] && cp "$entry" "$work/all/$instance.${name%%,*}"
  done
done
cp "$here"/corpus/* "$work/all/" 2>/dev/null || true

# Without AFL_ALLOW_TMP afl-cmin refuses folders under /tmp.
export AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_ALLOW_TMP=1
index=0
while read -ra flags; do
  afl-cmin -i "$work/all" -o "$work/set$index" -t 2000 -m 4096 \
    -- "$binary" -i @@ -o /dev/null "${flags[@]}" >"$work/cmin$index.log" 2>&1 ||
    { cat "$work/cmin$index.log" >&2; exit 1; }
  index=$((index + 1))
done <"$here/option_sets"

# Entries are named by their content, so the same input is kept once;
# fuzz/corpus_kept lists, for each, the option sets whose coverage it keeps.
rm -rf "$here/corpus"
mkdir "$here/corpus"
for entry in "$work"/set*/*; do
  name=$(sha1sum <"$entry" | cut -c1-16)
  cp "$entry" "$here/corpus/$name"
  set=${entry%/*}
  echo "$name ${set##*/set}"
done | sort -k1,1 -k2,2n |
  awk '$1 != last { if (last != "") print line; line = $1; last = $1 } { line = line " " $2 }
       END { if (last != "") print line }' >"$here/corpus_kept"
echo "$(ls "$here/corpus" | wc -l) corpus entries"
