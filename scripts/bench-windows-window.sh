#!/usr/bin/env bash
# Measures the Windows window's Word batch under Wine: three batches in a row of the whole
# branch of a demo installation of 3,000 enterprises, through the window's Word button with
# its document window (a disabled test of the window's suite), against the same batch of
# the .exe's command line. Needs build/win (bash scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="$PWD/build/win/wineprefix"
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1 || true' EXIT
display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
echo "== the window (Word button, document window showing the pages)"
"${display[@]}" bash scripts/wine-run.sh build/win/tests/test_frontend_win32_main_window.exe \
  --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_ThreeWordBatchesInARow' |
  grep '^batch'
echo "== the command line"
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1 || true' EXIT
exe=build/win/cli/obzornik.exe
bash scripts/wine-run.sh "$exe" demo "Z:${work//\//\\}" --enterprises 3000 --year 2025 \
  --last-month 12 >/dev/null
for run in 1 2 3; do
  start=$(date +%s.%N)
  bash scripts/wine-run.sh "$exe" -C "Z:${work//\//\\}" word --tick "Отрасль" --year 2025 \
    --month 12 --out "Z:${work//\//\\}\\out\\word.rtf" >/dev/null
  end=$(date +%s.%N)
  echo "command line $run: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
done
