# The office layer (clipboard, automation, the engine) and the Word output on it.
target_link_libraries(obz_testsupport PUBLIC obz_office)

obz_test(test_office_clipboard LIBS obz_office)
obz_test(test_office_automation LIBS obz_office)
obz_test(test_output_word_tools LIBS obz_output)
obz_test(test_output_clip_words LIBS obz_output obz_rtf)
obz_test(test_office_engine LIBS obz_office obz_rtf)
obz_test(test_output_word_engine LIBS obz_output obz_rtf)
obz_test(test_output_word_libreoffice LIBS obz_output obz_rtf)
