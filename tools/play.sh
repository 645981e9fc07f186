#!/usr/bin/env bash
# The main job: installs what is missing, builds, and plays the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
exec build/app/railduty "$@"
