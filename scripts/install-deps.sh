#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the office path need, when missing;
# packages named as arguments are installed too.
set -euo pipefail
packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  qt6-base-private-dev clang clang-format libclang-rt-14-dev dpkg-dev fonts-wine
  libreoffice-writer-nogui qpdf libxlsxwriter-dev libminizip-dev locales faketime libxcb1-dev
  xvfb openbox xauth x11-utils xdotool lintian "$@")
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
# The window's tests run under a Russian locale, whose numbers have a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "generating the locale ru_RU.UTF-8"
  $SUDO localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
