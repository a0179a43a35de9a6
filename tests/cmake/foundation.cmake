# Tests of the file layer, INI reader, text helpers and settings.
obz_test(test_util_strings LIBS obz_util)
obz_test(test_platform_files LIBS obz_platform)
obz_test(test_platform_ini LIBS obz_platform)
obz_test(test_shell_settings LIBS obz_shell)
