# Tests of the enterprise directory and the classification tree.
obz_test(test_directory_codes LIBS obz_directory)
obz_test(test_directory_classification LIBS obz_directory)
