#!/usr/bin/env bash
# Builds Debian's libxlsxwriter for 64-bit Windows with MinGW-w64, from Debian's own source
# package, as a static library: build/win/deps/prefix/{include,lib}. zlib comes from Debian's
# libz-mingw-w64-dev, the zip writer is the one bundled in the source. Run once; later runs
# find the library in place.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$PWD/build/win/deps
prefix=$deps/prefix
[ -f "$prefix/lib/libxlsxwriter.a" ] && [ -f "$prefix/lib/libminizip.a" ] && exit 0

bash scripts/install-deps.sh libz-mingw-w64-dev g++-mingw-w64-x86-64-posix dpkg-dev
# apt-get source needs a deb-src entry for the release.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    $SUDO tee /etc/apt/sources.list.d/obzornik-src.sources >/dev/null
  $SUDO apt-get update -q
fi
mkdir -p "$deps"
src=$(ls -d "$deps"/libxlsxwriter-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$src" ]; then
  (cd "$deps" && apt-get source -q libxlsxwriter)
  src=$(ls -d "$deps"/libxlsxwriter-*/ | head -n 1)
fi
# The C library's printf of MinGW-w64 (not msvcrt's) writes the numbers of the sheets, so
# they read as glibc writes them on Linux (two-digit exponents and all).
cmake -S "$src" -B "$deps/build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=OFF \
  -DCMAKE_C_FLAGS="-D__USE_MINGW_ANSI_STDIO=1" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
cmake --build "$deps/build" -j "${JOBS:-6}" >/dev/null
cmake --install "$deps/build" >/dev/null
# The tests read workbooks back with the zip reader of the same bundled sources (its file
# functions are the library's).
mkdir -p "$prefix/include/minizip"
cp "$src"/third_party/minizip/{unzip.h,ioapi.h,zip.h} "$prefix/include/minizip/"
x86_64-w64-mingw32-gcc-posix -O2 -DNOCRYPT -DNOUNCRYPT -DUSE_FILE32API -c \
  "$src/third_party/minizip/unzip.c" -o "$deps/build/unzip.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" "$deps/build/unzip.o"
echo "built $prefix/lib/libxlsxwriter.a"
