#!/usr/bin/env bash
# The test command: the formatting check (with the check that only platform/ reads the
# environment), a strict build whose window tests run under a Russian locale, a build
# without the windows, the same on faked days, the whole project built with clang, a
# sanitized build, a ThreadSanitizer build of the threads, the Windows build with its tests
# and an end-to-end comparison under Wine, and the fuzzers for a fixed time each. Stops at
# the first failure.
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

# Calls that read the environment behind the caller's back: the C locale's number texts,
# the clock and the time zone, the core count, sleeps and the process's locale. Only
# platform/ makes them; the rest of the program is handed what they give. Each check is
# "what @@ pattern @@ allowed paths", the allowed places outside platform/ being:
#   tests reading numbers of their own fixture files (the core tests run in the C locale);
#   the platform's own tests, which compare its helpers with the C library;
#   bench/ and the timings of the Windows window's test, printed for people in the C locale;
#   tests of threads, child processes and time limits, which wait for them for real;
#   the window's test that looks at the locale it runs under;
#   tests and benchmarks that set up the environment of the programs they run;
#   the Win32 front end, which is made of the Windows API.
environment_checks=(
  'a number text of the C locale @@ \b(strtod|strtof|strtold|atof)\b|std::sto(d|f|ld)\b|"[^"]*%[-+#0]*[0-9*]*(\.[0-9*]+)?l?[fge] @@ ^(tests/support/json\.cpp|tests/test_dbf_data_corpus\.cpp|tests/test_document_office_pdf_parts\.cpp|tests/test_output_xlsx_export\.cpp|tests/test_output_xlsx_columns\.cpp|tests/test_platform_[a-z_]+\.cpp|tests/test_frontend_win32_main_window\.cpp|bench/)'
  'the clock or the time zone @@ std::time\(|\btime\(nullptr\)|system_clock::now|\b(localtime|gmtime)(_r|_s)?\b|\bLocalTime\( @@ ^(tests/test_platform_[a-z_]+\.cpp)'
  'the core count @@ hardware_concurrency @@ ^$'
  'a sleep @@ sleep_for|sleep_until|\busleep\( @@ ^(tests/test_document_office_libreoffice\.cpp|tests/test_frontend_win32_main_window\.cpp|tests/test_output_profiles_ahead\.cpp|tests/test_output_results\.cpp)'
  'the locale @@ \bsetlocale\b|\bnewlocale\b @@ ^(tests/test_platform_regional\.cpp|tests/test_platform_error_text\.cpp|tests/test_frontend_qt_main_window\.cpp)'
  'an environment variable @@ \bgetenv\b|GetEnvironmentVariable|\benviron\b @@ ^(tests/|bench/)'
  'the operating system through its own headers @@ #include <(windows\.h|unistd\.h|sys/[a-z]+\.h|dirent\.h|fcntl\.h|poll\.h|spawn\.h)> @@ ^(frontend/win32/|tests/|bench/|fuzz/)'
)
check_environment_reads() {
  local check what pattern allowed hits status found=0
  for check in "${environment_checks[@]}"; do
    what=${check%% @@ *}
    allowed=${check##* @@ }
    pattern=${check#* @@ }
    pattern=${pattern% @@ *}
    status=0
    hits=$(git grep -nE "$pattern" -- '*.cpp' '*.h' ':!platform/') || status=$?
    [ "$status" -le 1 ] || return 2
    hits=$(grep -vE "$allowed" <<<"$hits" || true)
    if [ -n "$hits" ]; then
      echo "only platform/ may read $what; hand it in instead:" >&2
      echo "$hits" >&2
      found=1
    fi
  done
  return "$found"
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
  check_environment_reads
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

# The whole project built with clang (its warnings errors too) and its tests run: clang
# refuses or warns about code GCC lets through, and evaluates some operands in another order.
stage_clang() {
  CC=clang-14 CXX=clang++-14 configure build/clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  build_and_test build/clang
}

# The Qt-free suite (the build of stage_core) on days that break date code, faked with
# libfaketime for ctest and every program it starts: New Year's Day, New Year's Eve a
# few seconds before midnight, a leap day and a year past 2030. Only the calendar clock is
# faked; the monotonic clock of the time limits runs as it does.
calendar_days=("2027-01-01 00:00:05" "2026-12-31 23:59:50" "2028-02-29 12:00:00"
  "2031-06-15 12:00:00")
stage_calendar() {
  local faketime
  faketime=$(find /usr/lib -name libfaketimeMT.so.1 -print -quit 2>/dev/null)
  if [ -z "$faketime" ]; then
    echo "the calendar stage needs libfaketime (Debian package faketime)" >&2
    return 1
  fi
  configure build/core -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DOBZ_GUI=OFF \
    -DOBZ_BENCH=OFF
  cmake --build build/core -j "$jobs"
  local day
  for day in "${calendar_days[@]}"; do
    echo "-- $day"
    # The fake must reach the programs: the date as the suite's child processes see it.
    if ! LD_PRELOAD="$faketime" FAKETIME="@$day" FAKETIME_DONT_FAKE_MONOTONIC=1 \
      date '+%Y-%m-%d' | grep -qx "${day%% *}"; then
      echo "libfaketime does not fake the date $day" >&2
      return 1
    fi
    LD_PRELOAD="$faketime" FAKETIME="@$day" FAKETIME_DONT_FAKE_MONOTONIC=1 \
      ctest --test-dir build/core --no-tests=error --output-on-failure -j "$jobs"
  done
}

stage_asan() {
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DOBZ_SANITIZE=ON -DOBZ_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" build_and_test build/asan
}

# The threads under ThreadSanitizer: the tests of the code that runs on threads (profiles
# made ahead, the body file read side by side, form tables loaded side by side, views of one
# table, split documents converted together, the workbook's rows made ahead, the forms checked
# beside the profiles), then a Word batch and a workbook of 300 enterprises whose profiles are
# made on two threads beside the batch. Any report fails the stage.
stage_tsan() {
  configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DOBZ_TSAN=ON -DOBZ_GUI=OFF -DOBZ_BENCH=OFF
  cmake --build build/tsan -j "$jobs" --target obzornik test_output_profiles_ahead \
    test_document_rtf_merge test_indicators_forms test_output_word_commands test_util_table_array \
    test_dbf_form_table test_output_xlsx_export test_output_completeness
  export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
  ctest --test-dir build/tsan --no-tests=error --output-on-failure -j "$jobs" \
    -R '^(ProfilesAhead|Merge|MergeKnownHeader|FormFilesTest|LoadTablesTest|WordCommandsTest|SplitNames|TableArray|FormTableTest|XlsxExportInProcess|CompletenessTest)\.'
  local demo=build/tsan/demo
  rm -rf "$demo"
  build/tsan/cli/obzornik demo "$demo" --enterprises 300 >/dev/null
  OBZ_PROFILE_THREADS=2 build/tsan/cli/obzornik -C "$demo" word --tick 'Отрасль' \
    --out "$PWD/$demo/out/threads.rtf" >/dev/null
  OBZ_PROFILE_THREADS=2 build/tsan/cli/obzornik -C "$demo" xlsx --tick 'Отрасль' \
    --out "$PWD/$demo/out/threads.xlsx" >/dev/null
  unset TSAN_OPTIONS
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

all=(format strict package core calendar clang asan tsan windows fuzz)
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
