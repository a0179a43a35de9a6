#!/usr/bin/env bash
# Times the whole csv command against its floor (bench_csv_floor: a plain loop over the
# same tables parsing the cells the export reads), interleaved, and prints the medians of
# RUNS pairs (3 unless given) and their ratio; then the workbook against the CSV.
#   bench/csv_vs_floor.sh BUILD_DIR INSTALLATION_DIR [csv options, e.g. --month 3 --short]
# An installation: obzornik demo DIR --enterprises 8000 --year 2026 --last-month 11
set -euo pipefail
export LC_ALL=C
build=$(cd "$1" && pwd)
dir=$2
shift 2
runs=${RUNS:-3}
obz=$build/cli/obzornik
floor=$build/bench/bench_csv_floor
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$dir"
mapfile -t plan < <("$floor" plan "$@")
floor_args=()
for line in "${plan[@]}"; do floor_args+=(${line}); done

# Wall seconds of one run of a command, its output thrown away.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

csv=() ; flo=() ; xlsx=()
"$obz" csv --tick 'Отрасль' "$@" --out "$out/warm.csv" >/dev/null 2>&1  # warm the page cache
for ((i = 0; i < runs; i++)); do
  csv+=("$(seconds "$obz" csv --tick 'Отрасль' "$@" --out "$out/a.csv")")
  flo+=("$(seconds "$floor" "${floor_args[@]}")")
  if [[ -z ${NO_XLSX:-} ]]; then
    xlsx+=("$(seconds "$obz" csv --tick 'Отрасль' "$@" --out "$out/a.xlsx")")
  fi
done
c=$(median "${csv[@]}")
f=$(median "${flo[@]}")
printf 'csv   %.3f s (runs: %s)\nfloor %.3f s (runs: %s)\ncsv / floor %.2f\n' \
  "$c" "${csv[*]}" "$f" "${flo[*]}" "$(awk -v a="$c" -v b="$f" 'BEGIN { print a / b }')"
if ((${#xlsx[@]})); then
  x=$(median "${xlsx[@]}")
  printf 'xlsx  %.3f s (runs: %s)\nxlsx / csv %.2f\n' "$x" "${xlsx[*]}" "$(awk -v a="$x" -v b="$c" 'BEGIN { print a / b }')"
fi
