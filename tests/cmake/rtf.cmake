# Tests of the RTF toolkit.
obz_test(test_rtf_tokenizer LIBS obz_rtf)
