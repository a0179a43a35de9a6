#!/usr/bin/env bash
# Runs a command on a virtual X display of its own with a window manager, as a user's
# desktop would: Xvfb on the first free display, openbox on it, the command with DISPLAY set
# and Qt on the xcb platform. Both servers end with the command; its exit status is kept.
#
#   bash scripts/run-under-x.sh COMMAND [ARG...]
#
# Environment: XVFB_SCREEN (default 1280x1024x24).
set -euo pipefail
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "run-under-x: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
finish() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# Xvfb picks a free display and writes its number on the descriptor given. It keeps running
# as it is when its last client leaves (-noreset): the probes below may be its first clients
# while openbox still starts, and a server resetting after them refuses openbox's connection.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  -auth /dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
# The waits below are long: on a loaded machine the servers take seconds to start.
for _ in $(seq 1200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.05
done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "run-under-x: Xvfb gave no display" >&2; exit 2; }
export DISPLAY=$display
# openbox with its built-in defaults (no user configuration), ready once it owns the screen.
# The command needs it (windows placed, activated, kept above): without it the command fails.
HOME="$work" XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready=""
for _ in $(seq 1200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm_ready=1; break; }
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$wm_ready" ]; then
  echo "run-under-x: openbox did not start on $display" >&2
  cat "$work/openbox.log" >&2
  exit 2
fi
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
