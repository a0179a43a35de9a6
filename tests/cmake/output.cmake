# The Word commands and the template check, end to end on a demo installation.
obz_test(test_output_word_commands LIBS obz_shell obz_output)
