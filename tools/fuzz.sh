#!/usr/bin/env bash
# Fuzzes the readers of untrusted input with libFuzzer: tools/fuzz.sh [SECONDS] [TARGET...]
# (default 600 seconds each; targets: content, settings, progress_value). Builds build-fuzz/ with
# clang, starts each target from its seeds (small shipped files) and its findings so far
# (tests/fixtures/fuzz/TARGET/), keeps the corpus it grows in build-fuzz/corpus/TARGET/ and writes
# any crash, leak or timeout to build-fuzz/findings/TARGET/. Copy a finding into
# tests/fixtures/fuzz/TARGET/ once it is fixed: the suite replays that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(content settings progress_value)
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v clang++ >/dev/null; then
  echo "fuzzing needs clang++ (and libclang-rt-14-dev): run tools/setup.sh" >&2
  exit 1
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DRAILDUTY_FUZZ=ON \
  -DRAILDUTY_BUILD_TESTS=OFF -DRAILDUTY_BUILD_BENCH=OFF -DRAILDUTY_BUILD_FRONTEND=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/%/_fuzz}"

seeds() {
  case $1 in
    content) echo content/examples content/templates/traffic content/templates/ads_controller.json ;;
    settings) echo content/settings.json ;;
    progress_value) echo fuzz/seeds/progress_value ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target seedsdir=build-fuzz/seeds/$target
  mkdir -p "$corpus" "$findings" "$seedsdir" "tests/fixtures/fuzz/$target"
  # libFuzzer reads folders only: the seed files are gathered into one.
  for seed in $(seeds "$target"); do
    if [ -d "$seed" ]; then cp "$seed"/* "$seedsdir"/ 2>/dev/null || true; else cp "$seed" "$seedsdir"/; fi
  done
  echo "== fuzzing $target for $seconds s"
  if ! build-fuzz/fuzz/"${target}"_fuzz -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=1048576 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "$seedsdir" "tests/fixtures/fuzz/$target" \
    >"build-fuzz/$target.log" 2>&1; then
    echo "== $target: a finding, see build-fuzz/$target.log and $findings/" >&2
    tail -40 "build-fuzz/$target.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "build-fuzz/$target.log" | tail -2 || true
  fi
done
exit $status
