#!/usr/bin/env bash
# Sets up, builds and starts the plotter on the demo configuration in demo/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
cd "$here/demo"
exec "$here/build/bin/ferolund" "$@"
