# dbf/: the DBF reader and its file layer, the form table loader; the reader on the corpus.
obz_test(test_dbf_data LIBS obz_dbf)
obz_test(test_dbf_data_corpus LIBS obz_dbf)
obz_test(test_dbf_form_table LIBS obz_dbf)
obz_test(test_dbf_table_check LIBS obz_dbf)
