#!/usr/bin/env bash
# The sender's windows on fixture data: main window, report, campaign log and a notice.
set -euo pipefail
QT_QPA_PLATFORM=xcb "$VELORA_BUILD/tests/velora-capturas-sender" "$VELORA_DOCS"
