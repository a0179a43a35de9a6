#!/usr/bin/env bash
# Builds obzornik.exe for 64-bit Windows with Debian's MinGW-w64, statically linked
# (nothing to ship beside it): build/win/cli/obzornik.exe. With --test it also runs
# the test suite as Windows programs under Wine (a private prefix in build/win; a virtual
# X display for the tests that make windows when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev googletest wine64 \
  librsvg2-bin icoutils zip \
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
  -DMINIZIP_LIBRARY="$deps/lib/libminizip.a" -DMINIZIP_INCLUDE_DIR="$deps/include" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DOBZ_GUI=OFF -DOBZ_BENCH=OFF \
  >/dev/null
cmake --build build/win -j "$jobs"
echo "built $(pwd)/build/win/cli/obzornik.exe"

# The release archive: the program, its licence, a short README (Russian and English, for
# Notepad: UTF-8 with a BOM, CRLF) and the demo installation written by the .exe itself,
# with a copy of the program inside, so that it starts there on the demo data.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win/CMakeCache.txt)
name=obzornik-$version-win64
release=build/win/release
rm -rf "$release/$name" "$release/$name.zip"
mkdir -p "$release/$name"
cp build/win/cli/obzornik.exe LICENSE "$release/$name/"
{
  printf '\357\273\277'
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt
} >"$release/$name/README.txt"
demo_dir=$(cd "$release/$name" && pwd)/demo
bash scripts/wine-run.sh build/win/cli/obzornik.exe demo "Z:${demo_dir//\//\\}" >/dev/null
cp build/win/cli/obzornik.exe "$release/$name/demo/"
(cd "$release" && zip -qr "$name.zip" "$name")
echo "made $(pwd)/$release/$name.zip"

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
