# Tests of the enterprise directory and the classification tree.
obz_test(test_directory_codes LIBS obz_directory)
obz_test(test_directory_classification LIBS obz_directory)
obz_test(test_directory_load LIBS obz_directory)
obz_test(test_directory_cli LIBS obz_dbf obz_util)
add_dependencies(test_directory_cli obzornik)
