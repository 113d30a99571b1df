#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, run and test.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n
  qt6-image-formats-plugins libqt6svg6
  libsqlcipher-dev libssl-dev libjemalloc-dev
  libgmime-3.0-dev libglib2.0-dev
  libcurl4-openssl-dev libzip-dev libfreexl-dev libpoppler-qt6-dev
  libxcb1-dev libsecret-1-dev
  python3 python3-aiosmtpd python3-openpyxl python3-xlwt openssl
  xvfb xauth dbus-x11 fonts-dejavu-core
  openbox # a real window manager for the tests of window placement under Xvfb
  strace # the sender test that checks each outcome is flushed to the disk in time
)
packages+=(gnome-keyring) # the mail library's tests: a real desktop keyring on a private bus
# Only for the tests: render saved bodies as a recipient's mail program would, read the PDF back.
if [ "${1:-}" = "--tests" ]; then
  packages+=(chromium poppler-utils)
fi
# Only for the benchmarks (bench/): Postfix's smtp-sink and smtp-source.
if [ "${1:-}" = "--bench" ]; then
  packages+=(postfix)
  packages+=(curl unzip) # the updater benchmark's shell pipeline
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
