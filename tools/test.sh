#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the sources' layout, builds with warnings
# as errors twice (g++ into build/; clang with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/, tests only and headless: the front end's tests run in the first build), then runs
# the suite in both builds at the same time, as two checkouts on one machine would. Both runs see HOME as an empty folder and no XDG data or settings folder;
# the folder must still be empty afterwards: no test may reach a player's files. Then a short fuzz
# round of each fuzz target (with clang), `railduty verify career`, `railduty verify custom`,
# `railduty verify menus` and `railduty verify missions`.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

# Layout: the repository's .clang-format over every tracked C++ file.
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ ${#sources[@]} -eq 0 ]; then
  echo "The layout check needs a git checkout: git ls-files found no sources." >&2
  exit 1
fi
if ! report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
  mapfile -t off < <(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u)
  echo "These files do not follow .clang-format:" >&2
  printf '  %s\n' "${off[@]}" >&2
  echo "Reformat them with: clang-format -i ${off[*]}" >&2
  exit 1
fi

tools/build.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DRAILDUTY_SANITIZE=ON \
  -DRAILDUTY_BUILD_BENCH=OFF -DRAILDUTY_BUILD_FRONTEND=OFF -DRAILDUTY_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

# run_suite BUILD_DIR LOG [VARIABLE=VALUE...]
run_suite() {
  local dir=$1 log=$2
  shift 2
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u RAILDUTY_DATA_DIR \
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" "$@" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600 >"$log" 2>&1
}

run_suite build "$scratch/gcc.log" &
gcc_run=$!
# Undefined behaviour prints its stack.
run_suite build-asan "$scratch/asan.log" UBSAN_OPTIONS=print_stacktrace=1 &
asan_run=$!

status=0
for run in "gcc:$gcc_run" "asan:$asan_run"; do
  name=${run%%:*}
  if wait "${run#*:}"; then
    echo "== $name build: $(grep -E '^[0-9]+% tests passed' "$scratch/$name.log")"
  else
    echo "== $name build: the suite failed" >&2
    cat "$scratch/$name.log" >&2
    status=1
  fi
done

if [ -n "$(ls -A "$scratch/home")" ]; then
  echo "The suite wrote into HOME:" >&2
  (cd "$scratch/home" && find . -mindepth 1) >&2
  status=1
fi
[ $status -eq 0 ] || exit $status

# A short fuzz round of each reader of untrusted input (tools/fuzz.sh builds build-fuzz/ with
# clang); longer rounds are `tools/fuzz.sh SECONDS`. A finding fails the run; once fixed, it goes
# into tests/fixtures/fuzz/ and replays in the suite above.
if command -v clang++ >/dev/null; then
  tools/fuzz.sh 20
else
  echo "== fuzzing skipped: no clang++ here" >&2
fi

# Every career level can be won: the autopilot drives each with both of its train profiles.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  build/app/railduty verify career --report build/verify-career.json

# Every custom journey can be won: each trip after the other under the same train.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  build/app/railduty verify custom

# The menus lead into play and back: their buttons pressed as a player presses them.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  build/app/railduty verify menus

# Every mission can be won by its plan, and the race can be lost.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  build/app/railduty verify missions
