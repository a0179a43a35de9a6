# Tests of the DBF reader, its file layer, the form table loader and `obzornik dbf`.
target_link_libraries(obz_testsupport PUBLIC obz_dbf)

obz_test(test_dbf_data LIBS obz_dbf)
obz_test(test_dbf_form_table LIBS obz_dbf)
obz_test(test_dbf_corpus LIBS obz_dbf)
obz_test(test_dbf_cli LIBS obz_dbf)
add_dependencies(test_dbf_cli obzornik)
