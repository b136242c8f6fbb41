#!/usr/bin/env bash
# Sets up, builds and starts the plotter on the demo configuration in demo/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
cd "$here/demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # No graphical session (a server, a container): run on a virtual X display instead.
  echo "demo: no display; starting the plotter on a virtual X server (xvfb-run)" >&2
  exec xvfb-run -a "$here/build/bin/ferolund" "$@"
fi
exec "$here/build/bin/ferolund" "$@"
