#!/usr/bin/env bash
# The HTML editor on a representative document (plain, and with log and source pane), the
# link dialog and the web-picture dialog showing a picture.
set -euo pipefail
"$VELORA_BUILD/tests/velora-editor" --capturas "$VELORA_DOCS"
