#!/usr/bin/env bash
# The mail library's account dialog, compose window (at rest and sending) and address dialog.
set -euo pipefail
"$VELORA_BUILD/tests/capturas_dravik" "$VELORA_DOCS"
