#!/usr/bin/env bash
# Pictures of the windows: builds, then runs every scripts/screenshots.d/*.sh under Xvfb.
# Each of those writes its PNGs into docs/ (VELORA_DOCS) from the build in VELORA_BUILD.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
export VELORA_ROOT="$root" VELORA_BUILD="$root/build" VELORA_DOCS="$root/docs"
for shot in "$root"/scripts/screenshots.d/*.sh; do
  [ -e "$shot" ] || continue
  echo "== $(basename "$shot")"
  xvfb-run -a -s "-screen 0 1366x768x24" bash "$shot"
done
