# frontend/: the Qt front end, the shared window logic and the native Windows front end.
# The windows, driven with real Qt events on the offscreen platform.
if(TARGET obz_frontend_qt)
  find_package(Qt6 REQUIRED COMPONENTS Test Gui)
  # Under a Russian locale (a decimal comma), as on the desktops the program is for.
  set(obz_zip)
  if(OBZ_HAVE_XLSX)
    find_library(MINIZIP_LIBRARY minizip REQUIRED)
    set(obz_zip ${MINIZIP_LIBRARY})
  endif()
  obz_test(test_frontend_qt_main_window LIBS obz_frontend_qt Qt6::Test Qt6::GuiPrivate ${obz_zip}
    PROPERTIES ENVIRONMENT LC_ALL=ru_RU.UTF-8)
  add_dependencies(test_frontend_qt_main_window obzornik)
  target_compile_definitions(test_frontend_qt_main_window PRIVATE
    OBZ_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
  if(OBZ_SANITIZE)
    # A leak planted in a click handler is reported, alone: lsan.supp hides fontconfig's
    # caches and nothing the window code loses.
    add_test(NAME GuiLeakCheck.ALeakInAClickHandlerIsReported
      COMMAND test_frontend_qt_main_window --gtest_also_run_disabled_tests
        --gtest_filter=GuiTest.DISABLED_ALeakInAClickHandlerIsReported)
    set_tests_properties(GuiLeakCheck.ALeakInAClickHandlerIsReported PROPERTIES
      ENVIRONMENT "LC_ALL=ru_RU.UTF-8;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
      PASS_REGULAR_EXPRESSION "SUMMARY: AddressSanitizer: 64 byte\\(s\\) leaked in 1 allocation\\(s\\)"
      FAIL_REGULAR_EXPRESSION "libfontconfig[.]so[.][0-9]+[+]0x")
  endif()
endif()
# The tree at the scale factors of high-resolution screens.
if(TARGET test_frontend_qt_main_window)
  foreach(scale 1.5 2)
    add_test(NAME test_frontend_qt_main_window_scale_${scale} COMMAND test_frontend_qt_main_window
      --gtest_filter=GuiTest.TreeIsDrawnAtTheScreensResolution*:GuiTest.EveryScroll*:GuiTest.EveryPixelLine*)
    set_tests_properties(test_frontend_qt_main_window_scale_${scale}
      PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=${scale};LC_ALL=ru_RU.UTF-8")
  endforeach()
endif()
# The same tests on a real X server with a window manager (Xvfb and openbox, started for
# the run by scripts/run-under-x.sh), where the window manager places, activates and keeps
# windows above others. Not in the sanitized build: the X libraries' caches live until exit.
if(TARGET test_frontend_qt_main_window AND NOT OBZ_SANITIZE)
  add_test(NAME test_frontend_qt_main_window_xcb
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/run-under-x.sh
      $<TARGET_FILE:test_frontend_qt_main_window>)
  set_tests_properties(test_frontend_qt_main_window_xcb PROPERTIES
    ENVIRONMENT "LC_ALL=ru_RU.UTF-8" TIMEOUT 600)
endif()
# The shared window logic without a toolkit.
obz_test(test_frontend_window_anchors LIBS obz_window)
obz_test(test_frontend_window_status_fit LIBS obz_window)
obz_test(test_frontend_window_document_pages LIBS obz_window obz_rtf)
obz_test(test_frontend_window_command_ui LIBS obz_window)
# The native Windows windows, under Wine with a virtual display.
if(TARGET obz_frontend_win32)
  # One at a time: each opens the main window at the screen's corner, and the screen is
  # compared with the painted tree.
  obz_test(test_frontend_win32_main_window LIBS obz_frontend_win32 PROPERTIES RESOURCE_LOCK main_window_screen)
  add_dependencies(test_frontend_win32_main_window obzornik)
  target_compile_definitions(test_frontend_win32_main_window PRIVATE
    OBZ_PROGRAM="$<TARGET_FILE:obzornik>" OBZ_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
if(TARGET obz_frontend_win32)
  obz_test(test_frontend_win32_gdi_canvas LIBS obz_frontend_win32 obz_tree)
  obz_test(test_frontend_win32_scroll_bar LIBS obz_frontend_win32)
  obz_test(test_frontend_win32_command_ui LIBS obz_frontend_win32)
endif()
if(TARGET obz_frontend_qt)
  obz_test(test_frontend_qt_image_canvas LIBS obz_frontend_qt)
  obz_test(test_frontend_qt_qt_command_ui LIBS obz_frontend_qt)
endif()
