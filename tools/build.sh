#!/usr/bin/env bash
# Configures and builds railduty into build/ (optimised, with debug information, warnings as
# errors). tools/play.sh and tools/test.sh both build through here with the same flags, so that one
# after the other rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAILDUTY_WERROR=ON "$@" >/dev/null
cmake --build build -j"$jobs"
