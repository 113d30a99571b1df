#!/usr/bin/env bash
# Pictures of the dialog library's windows: company record (two pages), template, signature,
# campaign choice, person selection and bulk e-mail status.
set -euo pipefail
"$VELORA_BUILD/tests/dialogs/velora01-fotos" "$VELORA_DOCS"
