# shell/: settings, report options, the commands `obzornik dbf` and `obzornik tree`, the windows.
obz_test(test_shell_core_settings_file LIBS obz_shell)
obz_test(test_shell_core_report_options LIBS obz_shell)
obz_test(test_shell_cmd_dbf LIBS obz_dbf)
add_dependencies(test_shell_cmd_dbf obzornik)
obz_test(test_shell_cmd_tree LIBS obz_dbf obz_util)
add_dependencies(test_shell_cmd_tree obzornik)
# The windows, driven with real Qt events on the offscreen platform.
if(TARGET obz_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test Gui)
  obz_test(test_shell_gui_main_window LIBS obz_gui Qt6::Test Qt6::GuiPrivate)
  target_compile_definitions(test_shell_gui_main_window PRIVATE
    OBZ_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
  if(OBZ_SANITIZE)
    # A leak planted in a click handler is reported, alone: lsan.supp hides fontconfig's
    # caches and nothing the window code loses.
    add_test(NAME GuiLeakCheck.ALeakInAClickHandlerIsReported
      COMMAND test_shell_gui_main_window --gtest_also_run_disabled_tests
        --gtest_filter=GuiTest.DISABLED_ALeakInAClickHandlerIsReported)
    set_tests_properties(GuiLeakCheck.ALeakInAClickHandlerIsReported PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
      PASS_REGULAR_EXPRESSION "SUMMARY: AddressSanitizer: 64 byte\\(s\\) leaked in 1 allocation\\(s\\)"
      FAIL_REGULAR_EXPRESSION "libfontconfig[.]so[.][0-9]+[+]0x")
  endif()
endif()
# The tree at the scale factors of high-resolution screens.
if(TARGET test_shell_gui_main_window)
  foreach(scale 1.5 2)
    add_test(NAME test_shell_gui_main_window_scale_${scale} COMMAND test_shell_gui_main_window
      --gtest_filter=GuiTest.TreeIsDrawnAtTheScreensResolution*:GuiTest.EveryScroll*)
    set_tests_properties(test_shell_gui_main_window_scale_${scale}
      PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=${scale}")
  endforeach()
endif()
# The shared window logic without a toolkit.
obz_test(test_shell_window_anchors LIBS obz_shell_window)
obz_test(test_shell_window_status_fit LIBS obz_shell_window)
obz_test(test_shell_window_document_pages LIBS obz_shell_window obz_rtf)
# The native Windows windows, under Wine with a virtual display.
if(TARGET obz_win32)
  # One at a time: each opens the main window at the screen's corner, and the screen is
  # compared with the painted tree.
  obz_test(test_shell_win32_main_window LIBS obz_win32 PROPERTIES RESOURCE_LOCK main_window_screen)
  add_dependencies(test_shell_win32_main_window obzornik)
  target_compile_definitions(test_shell_win32_main_window PRIVATE
    OBZ_PROGRAM="$<TARGET_FILE:obzornik>" OBZ_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
# The option parser and the command line end to end.
obz_test(test_shell_command_registry LIBS obz_shell)
obz_test(test_shell_main LIBS obz_util)
add_dependencies(test_shell_main obzornik)
target_compile_definitions(test_shell_main PRIVATE OBZ_PROJECT_VERSION="${PROJECT_VERSION}"
  OBZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  $<$<TARGET_EXISTS:obz_gui>:OBZ_GUI_BUILD>)
