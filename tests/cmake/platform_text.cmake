obz_test(test_platform_text LIBS obz_platform)
