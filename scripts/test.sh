#!/usr/bin/env bash
# The test command: the formatting check, a strict build, a build without the windows, a
# sanitized build, the Windows build with its tests and an end-to-end comparison under Wine,
# and the fuzzers for a fixed time each. Stops at the first failure.
#
#   bash scripts/test.sh [STAGE...]     every stage in order, or only the ones named
#
# Environment: JOBS (parallel jobs, default nproc), FUZZ_SECONDS (time per fuzz target,
# default 30), OBZ_CORPUS_DIR (the optional DBF corpus; default ../shared/corpus).
# A stage is a function stage_NAME listed in `all`.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
corpus=()
if [ -n "${OBZ_CORPUS_DIR:-}" ]; then corpus=(-DOBZ_CORPUS_DIR="$OBZ_CORPUS_DIR"); fi

configure() {  # DIR cmake-options...
  local dir=$1
  shift
  cmake -S . -B "$dir" "${corpus[@]}" "$@" >/dev/null
}
build_and_test() {  # DIR
  cmake --build "$1" -j "$jobs"
  ctest --test-dir "$1" --no-tests=error --output-on-failure -j "$jobs"
}

stage_format() {
  local tool=clang-format
  if command -v clang-format-14 >/dev/null; then tool=clang-format-14; fi
  local version
  version=$("$tool" --version 2>/dev/null || true)
  if ! grep -qE 'version 14\.' <<<"$version"; then
    echo "the formatting check needs clang-format 14 (found: ${version:-no clang-format})" >&2
    return 1
  fi
  git ls-files -- '*.cpp' '*.h' | xargs "$tool" --dry-run -Werror
}

stage_strict() {
  configure build/strict -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS"
  build_and_test build/strict
}

# The Debian package of the strict build: what it holds and the dependencies it declares.
stage_package() {
  bash scripts/check-package.sh build/strict
}

# The Qt-free program and its tests, as on a machine without Qt.
stage_core() {
  configure build/core -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DOBZ_GUI=OFF \
    -DOBZ_BENCH=OFF
  build_and_test build/core
}

stage_asan() {
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DOBZ_SANITIZE=ON -DOBZ_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" build_and_test build/asan
}

# obzornik.exe and the Qt-free tests built with MinGW-w64 and run under Wine (the tests of
# the native window's controls on a virtual X display: Wine makes windows only on one); the
# program's output compared byte for byte with the Linux program of the strict build.
stage_windows() {
  configure build/strict -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS"
  cmake --build build/strict -j "$jobs" --target obzornik
  JOBS="$jobs" OBZ_LINUX_BIN="$PWD/build/strict/cli/obzornik" bash scripts/test-windows.sh
}

stage_fuzz() {
  CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DOBZ_FUZZ=ON -DOBZ_GUI=OFF \
    -DOBZ_TESTS=OFF -DOBZ_BENCH=OFF
  cmake --build build/fuzz -j "$jobs"
  bash fuzz/run.sh build/fuzz
}

all=(format strict package core asan windows fuzz)
stages=("${all[@]}")
if [ $# -gt 0 ]; then stages=("$@"); fi
for stage in "${stages[@]}"; do
  if ! declare -F "stage_$stage" >/dev/null; then
    echo "no stage $stage (stages: ${all[*]})" >&2
    exit 2
  fi
done

bash scripts/install-deps.sh
for stage in "${stages[@]}"; do
  echo "== $stage"
  start=$SECONDS
  "stage_$stage"
  echo "== $stage passed in $((SECONDS - start)) s"
done
echo "all checks passed"
