#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the office path need, when missing;
# packages named as arguments are installed too.
set -euo pipefail
packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  qt6-base-private-dev clang clang-format libclang-rt-14-dev dpkg-dev fonts-wine
  libreoffice-writer-nogui qpdf libxlsxwriter-dev libminizip-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
