# util/: text and number helpers, Variant, TableArray.
obz_test(test_util_strings LIBS obz_util)
obz_test(test_util_variant LIBS obz_util)
obz_test(test_util_table_array LIBS obz_util)
