#!/usr/bin/env bash
# Runs a Windows program under Wine with a private prefix ($WINEPREFIX, by default
# build/win/wineprefix of the repository). The first run initialises the prefix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/win/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/.obz-ready" ]; then
  mkdir -p "$WINEPREFIX"
  # One initialisation at a time when ctest starts several programs at once.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.obz-ready" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      # Windows framed by Wine itself: without a window manager (the virtual display of the
      # tests) Wine would wait two seconds for one whenever a window closes.
      "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
      touch "$WINEPREFIX/.obz-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# Wine of Debian does not find the fonts of fonts-wine on its own: Tahoma, the font of the
# window, goes into the prefix's font folder (where Windows keeps it).
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ ! -f "$fonts/tahoma.ttf" ] && [ -f /usr/share/wine/fonts/tahoma.ttf ] && [ -d "$fonts" ]; then
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/" 2>/dev/null || true
fi
# Under a loaded machine Wine now and then fails to start a program at all: it exits at
# once with a failure and without a byte of output. Only that is run again, twice at most;
# any other failure, and any run that printed something or took a second, stands. The
# output is held until the program ends, to know whether there was any.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  start=$(date +%s%N)
  status=0
  "$wine" "$@" >"$out" 2>"$err" || status=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$ms" -ge 1000 ] ||
    [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "wine-run: $1 failed to start (status $status after $ms ms, no output); once more" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
