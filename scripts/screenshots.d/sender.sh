#!/usr/bin/env bash
# The sender's windows on fixture data: main window, report, campaign log and a notice, with
# the user's settings of Spanish (Mexico).
set -euo pipefail
LANG=es_MX.UTF-8 LC_ALL=es_MX.UTF-8 QT_QPA_PLATFORM=xcb "$VELORA_BUILD/tests/velora-capturas-sender" "$VELORA_DOCS"
