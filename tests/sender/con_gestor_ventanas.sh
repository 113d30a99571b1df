#!/usr/bin/env bash
# Runs a test program on an X server of its own under a real window manager (openbox), which
# frames the windows and whose margins make a work area that does not start at 0,0.
set -euo pipefail
dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

cat >"$dir/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>40</top><bottom>30</bottom><left>50</left><right>20</right></margins>
</openbox_config>
XML

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"

HOME="$dir" openbox --config-file "$dir/rc.xml" >"$dir/wm.log" 2>&1 &
pids+=($!)
# Ready once it announces itself and has set the work area from its margins.
for _ in $(seq 100); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 50, 40,' && break
  sleep 0.1
done
xprop -root _NET_WORKAREA | grep -q '= 50, 40,' || { echo "openbox did not start"; cat "$dir/wm.log"; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
