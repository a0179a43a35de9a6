# Tests of the RTF toolkit.
obz_test(test_rtf_tokenizer LIBS obz_rtf)
obz_test(test_rtf_normalize LIBS obz_rtf)
obz_test(test_rtf_merge LIBS obz_rtf)
obz_test(test_rtf_content LIBS obz_rtf)
obz_test(test_rtf_robustness LIBS obz_rtf)
