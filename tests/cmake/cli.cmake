# cli/: the commands `obzornik dbf` and `obzornik tree`, and the command line end to end.
obz_test(test_cli_cmd_dbf LIBS obz_dbf)
add_dependencies(test_cli_cmd_dbf obzornik)
obz_test(test_cli_cmd_tree LIBS obz_dbf obz_util)
add_dependencies(test_cli_cmd_tree obzornik)
obz_test(test_cli_main LIBS obz_util)
add_dependencies(test_cli_main obzornik)
target_compile_definitions(test_cli_main PRIVATE OBZ_PROJECT_VERSION="${PROJECT_VERSION}"
  OBZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  $<$<TARGET_EXISTS:obz_frontend_qt>:OBZ_GUI_BUILD>)
