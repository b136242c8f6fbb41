#!/usr/bin/env bash
# Sets up, builds and starts the plotter on the demo station: the NOAA cell of Chesapeake Bay
# and an instrument replay (own ship, AIS traffic, a route) on a pseudo-terminal mapped to COM1.
# The station lives in the user's state folder, so the checkout stays clean; it is made once,
# and later runs start on the database and settings the earlier ones left.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

station="${FEROLUND_DEMO_STATION:-${XDG_STATE_HOME:-$HOME/.local/state}/ferolund/demo}"
if [ ! -f "$station/FEROLV.INI" ]; then
  mkdir -p "$station"
  cp -r "$here/demo/." "$station/"
  echo "demo: station made in $station" >&2
fi
# Charts added to the checkout later reach the station too (cp -u copies only newer files).
cp -ru "$here/demo/charts/." "$station/charts/"
cd "$station"

ready="$(mktemp)"
rm -f "$ready"
python3 "$here/scripts/demo_feed.py" --link "$station/nmea-feed" --ready "$ready" &
feed=$!
trap 'kill "$feed" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  kill -0 "$feed" 2>/dev/null || { echo "demo: the instrument replay did not start" >&2; exit 1; }
  sleep 0.05
done

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # No graphical session (a server, a container): run on a virtual X display instead.
  echo "demo: no display; starting the plotter on a virtual X server (xvfb-run)" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$here/build/bin/ferolund" "$@" || status=$?
else
  "$here/build/bin/ferolund" "$@" || status=$?
fi
exit $status
