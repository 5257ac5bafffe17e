#!/usr/bin/env bash
# Runs a coverage-guided campaign with the AFL++ build (fuzz/build.sh) over
# every option set of fuzz/option_sets, for MINUTES minutes on CORES cores.
#   fuzz/campaign.sh MINUTES CORES [FINDINGS]
# Each option set is one afl-fuzz instance ("set0", "set1", ...) in the
# findings folder (default fuzz/findings), and all of them share their queues.
# Each core runs its share of the option sets in turns of SLICE seconds
# (environment, default 300), so any number of cores covers every set; an
# instance resumes where its last turn stopped, also across campaigns.
# Each instance's fuzzer_stats gives its run time and executions; the CPU
# time of each campaign is added to campaigns.log in the findings folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
minutes=${1:?minutes}
cores=${2:?cores}
findings=${3:-$here/findings}
slice=${SLICE:-300}
binary=$here/../build-afl/sepnf
[ -x "$binary" ] || { echo "no $binary: run fuzz/build.sh first" >&2; exit 1; }

mapfile -t sets <"$here/option_sets"
mkdir -p "$findings"
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_AUTORESUME=1
export AFL_SKIP_CRASHES=1 AFL_IMPORT_FIRST=1
deadline=$(($(date +%s) + minutes * 60))

# One core: the option sets whose number is the core's number modulo CORES,
# in turn until the deadline.
run_core() {
  local core=$1 index left
  while :; do
    for ((index = core; index < ${#sets[@]}; index += cores)); do
      left=$((deadline - $(date +%s)))
      [ "$left" -ge 10 ] || return 0
      read -ra flags <<<"${sets[index]}"
      afl-fuzz -i "$here/seeds" -o "$findings" -S "set$index" \
        -x "$here/../build-afl/tokens.dict" -t 2000 -m 4096 -V $((left < slice ? left : slice)) \
        -- "$binary" -i @@ -o /dev/null "${flags[@]}" \
        >>"$findings/set$index.log" 2>&1 || true
    done
  done
}

for ((core = 0; core < cores; core++)); do
  run_core "$core" &
done
wait
# The instances ran as children of this shell, so its children's times are
# the CPU time of the whole campaign, fuzzers and translator runs alike.
# `times` must run in this shell, not in a pipe or command substitution,
# where it would report the subshell's own children: none.
times >"$findings/.times"
seconds=$(tail -n 1 "$findings/.times" |
  awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t }')
echo "$(date -u +%FT%TZ) minutes=$minutes cores=$cores cpu_seconds=$seconds" >>"$findings/campaigns.log"
echo "CPU time of this campaign: $seconds s"
awk -F'cpu_seconds=' '{ t += $2 } END { printf "CPU time of all campaigns in %s: %.2f hours\n", FILENAME, t / 3600 }' \
  "$findings/campaigns.log"
