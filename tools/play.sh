#!/usr/bin/env bash
# The main job: installs what is missing, builds, and plays the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
if [ $# -eq 0 ]; then
  set -- run content/examples/runtime_demo.json --frames 600
fi
exec build/app/railduty "$@"
