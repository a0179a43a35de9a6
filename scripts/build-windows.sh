#!/usr/bin/env bash
# Builds obzornik.exe for 64-bit Windows with Debian's MinGW-w64, statically linked
# (nothing to ship beside it): build/win/cli/obzornik.exe. With --test it also runs
# the test suite as Windows programs under Wine (a private prefix in build/win; a virtual
# X display for the tests that make windows when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev googletest wine64 \
  wine xvfb xauth
jobs=${JOBS:-$(nproc)}

# The build lists the tests by running them, so Wine is needed from here on. One
# persistent wineserver for the whole run: programs started while a lingering server
# shuts down would lose their connection to it.
export WINEPREFIX="$PWD/build/win/wineprefix"
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1 || true' EXIT
bash scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true  # makes the prefix once

# The workbook writer: Debian's libxlsxwriter, built for MinGW from its source package.
bash scripts/build-xlsxwriter-mingw.sh
deps=$PWD/build/win/deps/prefix
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DXLSXWRITER_INCLUDE_DIR="$deps/include" -DXLSXWRITER_LIBRARY="$deps/lib/libxlsxwriter.a" \
  -DMINIZIP_LIBRARY="$deps/lib/libminizip.a" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DOBZ_GUI=OFF -DOBZ_BENCH=OFF \
  >/dev/null
cmake --build build/win -j "$jobs"
echo "built $(pwd)/build/win/cli/obzornik.exe"

if [ "${1:-}" = "--test" ]; then
  # Wine makes windows only on an X display: without one, the tests of the window's
  # controls get a virtual display (one for the whole run); they skip where there is none.
  display=()
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    display=(xvfb-run -a -s "-screen 0 1280x1024x24")
  fi
  # A program Wine fails to start is started again by scripts/wine-run.sh; every other
  # failure fails the run.
  "${display[@]}" ctest --test-dir build/win --no-tests=error --output-on-failure -j "$jobs"
fi
