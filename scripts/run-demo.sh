#!/usr/bin/env bash
# The program's main job on the bundled demo data: builds the program, lays out the demo
# installation in ./demo when it is missing and opens the main window on it. Without a
# display (or when the display cannot be opened) it runs the CSV and Word commands on the
# whole branch instead. The build says nothing unless it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs a step with its output held back; shows the output and the step when it fails.
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "run-demo: failed: $*" >&2
    exit 1
  fi
}

quietly bash scripts/install-deps.sh
quietly cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOBZ_TESTS=OFF -DOBZ_BENCH=OFF
quietly cmake --build build/release -j "$(nproc)" --target obzornik
bin="$PWD/build/release/cli/obzornik"
echo "Program: $bin"
if [ ! -f demo/settings.ini ]; then
  echo "Demo installation: $("$bin" demo demo)"
fi
# The period the window preselects (the month before today's), as the commands say it.
period=$("$bin" -C demo check --tick 'Отрасль' 2>&1 >/dev/null |
  sed -n 's/^obzornik check: Период: \([^,]*\),.*/\1/p' | head -n 1 || true)
echo "The window proposes the period ${period:-(unknown)}; choose another in its year and month lists."

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the main window: $bin -C demo"
  status=0
  "$bin" -C demo || status=$?
  # 2: the display could not be opened (the program said so); the command line takes over.
  [ "$status" -eq 2 ] || exit "$status"
fi
echo "No window: running the CSV and Word commands on the demo installation (whole branch)."
echo "\$ obzornik -C demo csv --tick 'Отрасль'"
echo "CSV file: $("$bin" -C demo csv --tick 'Отрасль')"
echo "\$ obzornik -C demo word --tick 'Отрасль'"
echo "Word document: $("$bin" -C demo word --tick 'Отрасль')"
echo "Next: $bin --help, or $bin -C demo list --tick 'Отрасль'"
