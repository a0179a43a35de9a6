#!/usr/bin/env bash
# The test command: a strict build, a sanitized build, the fuzzers for a fixed number of
# inputs, and the formatting check. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== strict build"
cmake -S . -B build/strict -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" >/dev/null
cmake --build build/strict -j "$jobs"
ctest --test-dir build/strict --no-tests=error --output-on-failure -j "$jobs"

echo "== sanitized build"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DOBZ_SANITIZE=ON -DOBZ_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  ctest --test-dir build/asan --no-tests=error --output-on-failure -j "$jobs"

if [ -s fuzz/CMakeLists.txt ]; then
  echo "== fuzzers"
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DOBZ_FUZZ=ON -DOBZ_GUI=OFF \
    -DOBZ_TESTS=OFF -DOBZ_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs"
  bash fuzz/run.sh build/fuzz
fi

echo "== formatting"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "all checks passed"
