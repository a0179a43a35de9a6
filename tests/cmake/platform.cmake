# platform/: text, files, INI, regional formats; ui/.
obz_test(test_platform_text LIBS obz_platform)
obz_test(test_platform_files LIBS obz_platform)
if(WIN32)
  # Tables held open by other programs while the program reads them.
  obz_test(test_platform_files_sharing LIBS obz_platform)
endif()
obz_test(test_platform_ini LIBS obz_platform)
obz_test(test_platform_regional LIBS obz_platform)
obz_test(test_platform_ui_messages LIBS obz_platform_ui)
obz_test(test_platform_ui_scroll_bar LIBS obz_platform_ui)
obz_test(test_platform_ui_canvas LIBS obz_platform_ui)
obz_test(test_platform_progress LIBS obz_platform)
obz_test(test_platform_process LIBS obz_platform)
if(NOT WIN32)
  # errno values: the Windows side takes the system's own texts.
  obz_test(test_platform_error_text LIBS obz_platform)
endif()
