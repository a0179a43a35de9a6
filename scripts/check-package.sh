#!/usr/bin/env bash
# Builds the Debian package from an existing build folder and checks what it holds: the
# binary, the desktop entry, the icon, the manual page, the bash completion, and the
# declared dependencies, the licence and the changelog, and that lintian finds nothing
# wrong with it. Usage: bash scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/strict}"
out="$PWD/build/package"
rm -rf "$out"
if ! log=$(cd "$build" && cpack -G DEB -B "$out" 2>&1); then
  echo "$log" >&2
  exit 1
fi
deb=$(ls "$out"/obzornik_*.deb)
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/obzornik ./usr/share/applications/obzornik.desktop \
  ./usr/share/icons/hicolor/scalable/apps/obzornik.svg ./usr/share/man/man1/obzornik.1.gz \
  ./usr/share/bash-completion/completions/obzornik ./usr/share/doc/obzornik/copyright \
  ./usr/share/doc/obzornik/changelog.gz; do
  if ! grep -q " $file\$" <<<"$contents"; then
    echo "the package lacks $file" >&2
    exit 1
  fi
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || { echo "no Qt 6 Widgets dependency" >&2; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -q 'libreoffice-writer' || { echo "LibreOffice not recommended" >&2; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -qw 'qpdf' || { echo "qpdf not recommended" >&2; exit 1; }
if dpkg-deb -f "$deb" Description | grep -q '^ *;'; then
  echo "the package description holds the list separator of CMake" >&2
  exit 1
fi
man_page=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/obzornik.1.gz | gzip -dc)
for command in csv word xlsx check totals preview list tree templates dbf demo; do
  grep -q "^\.SS $command\$" <<<"$man_page" || { echo "the manual page lacks $command" >&2; exit 1; }
done
for section in "EXIT STATUS" ENVIRONMENT FILES; do
  grep -q "^\.SH $section\$" <<<"$man_page" || { echo "the manual page lacks $section" >&2; exit 1; }
done
grep -q OBZ_PROFILE_THREADS <<<"$man_page" || { echo "the manual page lacks OBZ_PROFILE_THREADS" >&2; exit 1; }
# Debian's own checks of a package: no error and no warning.
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "lintian: $report" >&2
  exit 1
fi
echo "package: $deb"
