#!/bin/sh
# Runs a program on a private session bus with gnome-keyring: a throw-away "login" keyring
# with password "prueba", unlocked and made the default collection.
set -e
anillos=$(mktemp -d)
trap 'rm -rf "$anillos"' EXIT
mkdir -p "$anillos/keyrings"
printf login > "$anillos/keyrings/default"
dbus-run-session -- sh -c '
  printf prueba | XDG_DATA_HOME="$0" gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' "$anillos" "$@"
