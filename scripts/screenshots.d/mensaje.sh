#!/usr/bin/env bash
# The campaign message window with recipients, pictures and attachments, and the address dialog.
set -euo pipefail
"$VELORA_BUILD/tests/velora-mensaje" --capturas "$VELORA_DOCS"
