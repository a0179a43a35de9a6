# indicators/: form files, period and value lookup, the indicator blocks.
obz_test(test_indicators_forms LIBS obz_indicators)
obz_test(test_indicators_lookup LIBS obz_indicators)
obz_test(test_indicators_p1 LIBS obz_indicators)
obz_test(test_indicators_niokr LIBS obz_indicators)
obz_test(test_indicators_p4 LIBS obz_indicators)
obz_test(test_indicators_p3 LIBS obz_indicators)
obz_test(test_indicators_context LIBS obz_indicators)
