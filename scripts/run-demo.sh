#!/usr/bin/env bash
# The program's main job on the bundled demo data: builds the program, lays out the demo
# installation in ./demo when it is missing and opens the main window on it. On a machine
# without a display it runs the CSV and Word commands on the whole branch instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOBZ_TESTS=OFF -DOBZ_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target obzornik
bin="$PWD/build/release/shell/obzornik"
[ -f demo/settings.ini ] || "$bin" demo demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" -C demo
fi
echo "No display: running the CSV and Word commands on the demo installation (whole branch)."
echo "CSV file:";      "$bin" -C demo csv --tick 'Отрасль'
echo "Word document:"; "$bin" -C demo word --tick 'Отрасль'
