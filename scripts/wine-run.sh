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
exec "$wine" "$@"
