#!/usr/bin/env bash
# The HTML editor on a representative document (plain, and with log and source pane), the
# link dialog, the web-picture dialog showing a picture, and the picture dialog with a loaded
# picture and its resize and rotate tools.
set -euo pipefail
"$VELORA_BUILD/tests/velora-editor" --capturas "$VELORA_DOCS"
