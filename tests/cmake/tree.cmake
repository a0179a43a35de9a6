# Tests of the canvas and scroll-bar stand-ins and of the tree view.
target_link_libraries(obz_testsupport PUBLIC obz_platform_ui)
obz_test(test_platform_scroll_bar LIBS obz_platform_ui)
obz_test(test_tree_model LIBS obz_tree)
obz_test(test_tree_checks LIBS obz_tree)
obz_test(test_tree_view LIBS obz_tree)
obz_test(test_tree_painter LIBS obz_tree)
