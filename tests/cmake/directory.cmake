# directory/: enterprise codes, the classification and the tree filed from a directory table.
obz_test(test_directory_codes LIBS obz_directory)
obz_test(test_directory_classification LIBS obz_directory)
obz_test(test_directory_directory_tree LIBS obz_directory)
