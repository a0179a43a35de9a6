# Tests that guard the speed-ups of the whole-branch commands (their timing is measured by
# the benchmarks under bench/, never here).
obz_test(test_util_table_array_names LIBS obz_util obz_platform)
obz_test(test_output_csv_names LIBS obz_output obz_platform)
