#!/usr/bin/env bash
# Start-up time of the program: medians of 20 runs of `railduty --help` and of a one-frame headless
# run of the sample scene, wall clock from the shell. Pin the whole script to compare runs, e.g.
# `taskset -c 11 tools/startup_bench.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
median() {
  local label=$1
  shift
  for _ in $(seq 20); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | sort -n | awk -v label="$label" '{a[NR] = $1} END {printf "%s: median %.2f ms (%.2f to %.2f)\n", label, a[int((NR + 1) / 2)] / 1000, a[1] / 1000, a[NR] / 1000}'
}
median "railduty --help" build/app/railduty --help
median "railduty run sample, 1 frame" build/app/railduty run content/scenes/sample.json --frames 1 --data-dir "$data"
