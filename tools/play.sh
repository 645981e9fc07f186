#!/usr/bin/env bash
# The main job: installs what is missing, builds, and plays the game. Arguments go to railduty
# (`tools/play.sh --scene 4`, `tools/play.sh run 3`).
set -euo pipefail
cd "$(dirname "$0")/.."

# A window needs a display. Without one, say at once what works here instead of building first
# and failing at the end. Headless commands, pictures and help need none.
needs_window=1
for arg in "$@"; do
  case $arg in
    run | verify | map | progress | --screenshot | --screenshot=* | -h | --help) needs_window=0 ;;
  esac
done
if [ $needs_window -eq 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset), so no game window; what works here:" \
    "tools/play.sh run 3 (a level headless), tools/play.sh --scene 3 --screenshot out.png (a picture)," \
    "tools/play.sh verify career (an autopilot plays every level), or xvfb-run -a tools/play.sh." >&2
  exit 1
fi

tools/setup.sh
tools/build.sh
exec build/app/railduty "$@"
