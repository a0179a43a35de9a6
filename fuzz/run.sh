#!/usr/bin/env bash
# Runs every fuzz target for a fixed time (FUZZ_SECONDS, default 30) from a fixed seed and
# small seed inputs, the targets side by side (they are independent), so the whole run takes
# about the time of one. Usage: fuzz/run.sh BUILD_DIR (a build configured with
# CXX=clang++ -DOBZ_FUZZ=ON). Prints each target's executions and executions a second; exits
# non-zero on a crash.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
corpus_dbf="${OBZ_CORPUS_DIR:-$here/../../shared/corpus}/dbf"  # optional seeds
seconds=${FUZZ_SECONDS:-30}
work="$build/fuzz/seeds"
rm -rf "$work"
mkdir -p "$work/dbf" "$work/ini" "$work/number" "$work/rtf" "$work/fill" "$work/pattern"

# A DBF seed: flags byte, the data file's length (4 bytes little-endian), data, memo.
le32() {
  local n=$1
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $(((n >> 8) & 255)))"
  printf "\\x$(printf %02x $(((n >> 16) & 255)))\\x$(printf %02x $(((n >> 24) & 255)))"
}
dbf_seed() {  # out flags data [memo]
  local out=$1 flags=$2 data=$3 memo=${4:-}
  {
    printf "\\x$(printf %02x "$flags")"
    le32 "$(stat -c %s "$data")"
    cat "$data"
    if [ -n "$memo" ]; then cat "$memo"; fi
  } >"$out"
}
if [ -d "$corpus_dbf" ]; then
  for f in "$corpus_dbf"/*.dbf; do
    [ "$(stat -c %s "$f")" -le 8192 ] || continue
    name=$(basename "$f" .dbf)
    memo="$corpus_dbf/$name.dbt"
    if [ -f "$memo" ] && [ "$(stat -c %s "$memo")" -le 8192 ]; then
      dbf_seed "$work/dbf/$name" 1 "$f" "$memo"
    else
      dbf_seed "$work/dbf/$name" 0 "$f"
    fi
  done
fi
# A small typed-layout table with a memo chain, written here so the seed needs no corpus.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  printf '\x7f\x18\x05\x11\x02\x00\x00\x00\x61\x00\x0d\x00'; head -c 20 /dev/zero
  printf 'N\0\0\0\0\0\0\0\0\0\0N\0\0\0\0\x0f\x01'; head -c 14 /dev/zero
  printf 'M\0\0\0\0\0\0\0\0\0\0M\0\0\0\0\x0a\x00'; head -c 14 /dev/zero
  printf '\x0d'
  printf ' \0\0\0\0\0\x40\x8f\x40\x01\0\0\0'
  printf '*\0\0\0\0\0\0\0\0\x02\0\0\0'
} >"$tmp/typed.dbf"
{
  printf '\x04\0\0\0'; head -c 508 /dev/zero
  printf 'first part'; head -c 498 /dev/zero; printf '\x02\0\0\0'
  printf 'second part\x1a'; head -c 496 /dev/zero; printf '\x01\0\0\0'
} >"$tmp/typed.dbt"
dbf_seed "$work/dbf/typed" 1 "$tmp/typed.dbf" "$tmp/typed.dbt"
dbf_seed "$work/dbf/typed_short_reads" 3 "$tmp/typed.dbf" "$tmp/typed.dbt"

printf '[Other]\nSpr=\\data\\sprpr\n; comment\nResultDir = "\\out\\"\n[PathP1]\nA=d:\\$YYYY$\\\n' \
  >"$work/ini/settings"
printf '\xef\xbb\xbf[Name]\r\nP1=p1_$YY$\r\n[other]\r\nspr=x\r\n' >"$work/ini/utf8"
for n in "12.5" "  -3,25E+2 " "1.2.3" "" "." "1e4932" "0000000000000000000000012.5" "+,5"; do
  printf '%s' "$n" >"$work/number/$(printf '%s' "$n" | md5sum | cut -c1-8)"
done

# RTF as Word and LibreOffice write it, and broken forms of it.
printf '{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 \\'"'"'cf\\'"'"'e1\\'"'"'e7\\'"'"'ee\\'"'"'f0 {\\b\\cf1 bold}\\par\n\\trowd\\cellx2000\\intbl a\\cell\\row\\pard\\page\\u1071?\\par}' \
  >"$work/rtf/word"
printf '{\\rtf1{\\*\\pict\\bin4 }}{}x}{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt y}}\\' >"$work/rtf/broken"
# Data texts that try to become markup.
printf '{\\field{\\*\\fldinst INCLUDETEXT "x"}}\0}}}\\par{{\0\\object\\objdata 00\0\\bin9 }{}{}\0\r\n\t\x01' \
  >"$work/fill/markup"
printf 'ЗАО адрес_предприятия ФИО_руководителя\0\\'"'"'c0\0' >"$work/fill/names"
printf 'Завод №1\0*#@?\\*' >"$work/pattern/wild"
printf 'abc\0abc' >"$work/pattern/plain"
# Inputs that once broke a property, kept so that every run tries them first.
for kind in "$here"/seeds/*/; do
  [ -d "$kind" ] && cp "$kind"* "$work/$(basename "$kind")/"
done

targets=(dbf:fuzz_dbf_data:8192 ini:fuzz_ini:4096 number:fuzz_parse_number:256
  rtf:fuzz_rtf:16384 fill:fuzz_template_fill:4096 pattern:fuzz_pattern:256
  dbf:fuzz_directory:8192)
pids=()
for target in "${targets[@]}"; do
  IFS=: read -r seeds exe max_len <<<"$target"
  mkdir -p "$work/$exe.out"
  "$build/fuzz/$exe" -max_total_time="$seconds" -seed=1 -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$exe-" \
    "$work/$exe.out" "$work/$seeds" 2>"$work/$exe.log" &
  pids+=($!)
done
echo "== ${#targets[@]} fuzz targets side by side, $seconds s"
status=0
for i in "${!targets[@]}"; do
  IFS=: read -r _ exe _ <<<"${targets[$i]}"
  if ! wait "${pids[$i]}"; then
    tail -n 40 "$work/$exe.log"
    echo "fuzz target $exe failed" >&2
    status=1
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$exe.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$exe.log")
    echo "$exe: $runs executions, $rate a second"
  fi
done
exit "$status"
