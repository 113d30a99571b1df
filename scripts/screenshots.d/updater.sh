#!/usr/bin/env bash
# The reneva window at rest, during a download and after an error (a signature that fails).
set -euo pipefail
export VELORA_SOURCE_DIR="$VELORA_ROOT"
"$VELORA_BUILD/tests/programas/capturas_reneva" "$VELORA_DOCS"
