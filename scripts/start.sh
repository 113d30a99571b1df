#!/usr/bin/env bash
# Installs, builds and starts the tray sender.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/bin/Velsend"
