# commands/: settings, report options and the option parser.
obz_test(test_commands_settings_file LIBS obz_commands)
obz_test(test_commands_report_options LIBS obz_commands)
obz_test(test_commands_command_registry LIBS obz_commands)
obz_test(test_commands_table_file LIBS obz_commands)
