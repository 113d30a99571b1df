#!/usr/bin/env bash
# The account list, the account editor and the four pages of the new-account wizard.
set -euo pipefail
"$VELORA_BUILD/tests/velora-cuentas" --capturas "$VELORA_DOCS"
