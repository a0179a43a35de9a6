# Tests of the file layer, INI reader, text helpers and settings.
obz_test(test_util_strings LIBS obz_util)
