obz_test(test_platform_regional LIBS obz_platform)
obz_test(test_util_variant LIBS obz_util)
obz_test(test_util_table_array LIBS obz_util)
