#!/usr/bin/env bash
# Pictures of the dialog library's windows: company record (three pages), template, signature.
set -euo pipefail
"$VELORA_BUILD/tests/dialogs/velora01-fotos" "$VELORA_DOCS"
