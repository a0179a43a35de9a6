#!/usr/bin/env bash
# The Windows stage of the test command: builds obzornik.exe and the test suite with
# MinGW-w64, runs the suite under Wine, then checks obzornik.exe end to end against the
# Linux program (build/strict, or $OBZ_LINUX_BIN) on the same demo installation: the demo
# files, the CSV file, the Word document, the preview and the tree must be byte for byte
# the same, also with a Cyrillic folder for -C and Cyrillic tick paths.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)} bash scripts/build-windows.sh --test
# The window tests leave screenshots of the windows as BMP files: PNG copies for a look.
bash scripts/install-deps.sh imagemagick unzip
for shot in build/win/screenshots/*.bmp; do
  [ -e "$shot" ] && convert "$shot" "${shot%.bmp}.png"
done

# The window at 150 % and 200 % display scaling (Wine's LogPixels): the controls at their
# scaled places, the tree's clicks on the rows drawn, the batches; then 100 % again.
export WINEPREFIX="$PWD/build/win/wineprefix"
set_dpi() {
  bash scripts/wine-run.sh reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$1" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}
dpi_failed=0
for dpi in 144 192; do
  set_dpi "$dpi"
  echo "== the Windows window at $((dpi * 100 / 96)) %"
  # A suite that hangs (a dialog of Wine's own waiting for a click) fails after 10 minutes.
  run=$(timeout 600 xvfb-run -a -s "-screen 0 2000x1800x24" bash scripts/wine-run.sh \
    build/win/tests/test_frontend_win32_main_window.exe 2>&1) || dpi_failed=1
  grep -E '^\[  (PASSED|FAILED) ' <<<"$run" || echo "${run##*$'\n'}"
done
set_dpi 96
[ "$dpi_failed" -eq 0 ] || { echo "the Windows window fails at a display scaling"; exit 1; }

linux=${OBZ_LINUX_BIN:-$PWD/build/strict/cli/obzornik}
exe=$PWD/build/win/cli/obzornik.exe
run_exe() { bash scripts/wine-run.sh "$exe" "$@"; }
wineserver -p >/dev/null 2>&1 || true  # one server for all the runs below
trap 'wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1 || true' EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }  # Wine's drive Z: is the root folder

work=$PWD/build/win/e2e
rm -rf "$work"
mkdir -p "$work"
fail=0
same() {  # same LABEL FILE_LINUX FILE_WINDOWS
  if cmp -s "$2" "$3"; then
    echo "  same: $1 ($(wc -c <"$2") bytes)"
  else
    echo "  DIFFERENT: $1 ($2 vs $3)"
    fail=1
  fi
}

echo "== obzornik.exe end to end under Wine"
demo=(--enterprises 30 --seed 7 --year 2025 --last-month 9)
period=(--year 2025 --month 12)
"$linux" demo "$work/lin" "${demo[@]}" >/dev/null
run_exe demo "$(winpath "$work/демо")" "${demo[@]}" >/dev/null
if diff -r "$work/lin" "$work/демо" >/dev/null; then echo "  same: demo installation"; else
  echo "  DIFFERENT: demo installation"
  fail=1
fi
"$linux" dbf "$work/lin/data/SPRPR" >"$work/sprpr.txt"
code=$(awk -F'\t' '/^[0-9]/ {print $3; exit}' "$work/sprpr.txt")
run_exe dbf "$(winpath "$work/демо/data/SPRPR")" >"$work/sprpr.win"
same "dbf of the directory table" "$work/sprpr.txt" "$work/sprpr.win"

for ticks in "Отрасль" "Регионы\\Центральный ФО"; do
  "$linux" -C "$work/lin" csv --tick "$ticks" "${period[@]}" --out "$work/lin/out/итог.csv" >/dev/null
  run_exe -C "$(winpath "$work/демо")" csv --tick "$ticks" "${period[@]}" \
    --out "$(winpath "$work/демо/out/итог.csv")" >/dev/null
  same "csv --tick '$ticks'" "$work/lin/out/итог.csv" "$work/демо/out/итог.csv"
done
"$linux" -C "$work/lin" word --tick "Отрасль" "${period[@]}" --out "$work/lin/out/word.rtf" >/dev/null
run_exe -C "$(winpath "$work/демо")" word --tick "Отрасль" "${period[@]}" \
  --out "$(winpath "$work/демо/out/word.rtf")" >/dev/null
same "word --tick 'Отрасль'" "$work/lin/out/word.rtf" "$work/демо/out/word.rtf"
# The workbook: every part the same but the times of the run (the document's creation
# time and the date of the export on the parameters sheet), which are masked.
"$linux" -C "$work/lin" xlsx --tick "Отрасль" "${period[@]}" --out "$work/lin/out/итог.xlsx" >/dev/null
run_exe -C "$(winpath "$work/демо")" xlsx --tick "Отрасль" "${period[@]}" \
  --out "$(winpath "$work/демо/out/итог.xlsx")" >/dev/null
parts() {  # parts WORKBOOK: the names of its parts and then each part, times masked
  unzip -Z1 "$1"
  unzip -Z1 "$1" | while read -r part; do
    echo "== $part"
    unzip -p "$1" "$(printf '%s' "$part" | sed 's/\[/[[]/g')" </dev/null |  # "[": a wildcard
      sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z/TIME/g;
              s/[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}/TIME/g'
    echo
  done
}
parts "$work/lin/out/итог.xlsx" >"$work/xlsx.lin"
parts "$work/демо/out/итог.xlsx" >"$work/xlsx.win"
same "xlsx --tick 'Отрасль' (parts, times masked)" "$work/xlsx.lin" "$work/xlsx.win"
"$linux" -C "$work/lin" preview --code "$code" "${period[@]}" >"$work/preview.lin"
run_exe -C "$(winpath "$work/демо")" preview --code "$code" "${period[@]}" >"$work/preview.win"
same "preview --code $code" "$work/preview.lin" "$work/preview.win"
# The first line of the tree is the clock's time: left out of the comparison.
"$linux" -C "$work/lin" tree --tick 'Регионы\Центральный ФО' --tick 'Отрасль' |
  tail -n +2 >"$work/tree.lin"
run_exe -C "$(winpath "$work/демо")" tree --tick 'Регионы\Центральный ФО' --tick 'Отрасль' |
  tail -n +2 >"$work/tree.win"
same "tree with two ticks" "$work/tree.lin" "$work/tree.win"

# A save that fails after the work names the system's reason in Russian (a Russian
# system), the same on the Word path as on the CSV path: the target is a folder.
mkdir -p "$work/демо/out/папка.rtf" "$work/демо/out/папка.csv"
reason() {  # reason COMMAND EXT: the reason the failed save gives, after the file name
  { LANG=ru_RU.UTF-8 run_exe -C "$(winpath "$work/демо")" "$1" --tick "Отрасль" "${period[@]}" \
    --out "$(winpath "$work/демо/out/папка.$2")" 2>&1 >/dev/null || true; } |
    sed -n "s/^obzornik $1: Не удалось сохранить .*папка\.$2: //p" | tr -d '\r'
}
word_reason=$(reason word rtf)
csv_reason=$(reason csv csv)
# The Word document is kept beside, under a new name, as after a failed conversion.
if compgen -G "$work/демо/out/папка (*).rtf" >/dev/null; then
  echo "  kept: the document of the failed save ($(basename "$work/демо/out/папка ("*").rtf"))"
else
  echo "  LOST: the document of the failed save"
  fail=1
fi
if [ -n "$word_reason" ] && [ "$word_reason" = "$csv_reason" ] && [[ "$word_reason" != *"?"* ]]; then
  echo "  same: the reason of a failed save on the Word and CSV paths ($word_reason)"
else
  echo "  DIFFERENT: the reason of a failed save: word '$word_reason', csv '$csv_reason'"
  fail=1
fi
[ "$fail" -eq 0 ] || { echo "obzornik.exe differs from the Linux program"; exit 1; }
