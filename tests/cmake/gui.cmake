# The windows, driven with real Qt events on the offscreen platform.
if(TARGET obz_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  obz_test(test_shell_gui LIBS obz_gui Qt6::Test)
  target_compile_definitions(test_shell_gui PRIVATE
    OBZ_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
endif()
