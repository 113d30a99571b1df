#!/usr/bin/env bash
# The spreadsheet import dialog with a mapped sheet, on a workbook written by openpyxl, and
# with the error of a password-protected workbook.
set -euo pipefail
libros=$(mktemp -d)
trap 'rm -rf "$libros"' EXIT
/usr/bin/python3 "$VELORA_ROOT/tests/mailing/libros_prueba.py" "$libros"
LANG=es_MX.UTF-8 LC_ALL=es_MX.UTF-8 QT_QPA_PLATFORM=xcb \
  "$VELORA_BUILD/tests/importar/velora-importar" --capturas "$VELORA_DOCS" "$libros/Clientes.xlsx" "$libros/Cifrado.xls"
