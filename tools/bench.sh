#!/usr/bin/env bash
# Builds and runs every benchmark (optimised build), printing medians of five runs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh -DRAILDUTY_BUILD_BENCH=ON
# The renderer's benchmark draws offscreen with software GL, as on a machine without a display.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
# Debian's libbenchmark is built as a debug build and each program would warn of it: say it once.
echo "Note: Debian's benchmark library is a debug build, which may add to its timings; the figures" \
  "still compare with each other within one run on one machine."
for b in $(find build/bench -type f -executable -name '*bench*' | sort); do
  echo "== $b"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@" 2>&1 |
    grep --line-buffered -v -F "***WARNING*** Library was built as DEBUG"
done
