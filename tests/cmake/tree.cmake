# tree/: nodes, the checkable tree, the view and its painter.
obz_test(test_tree_node LIBS obz_tree)
obz_test(test_tree_checkable LIBS obz_tree)
obz_test(test_tree_tree LIBS obz_tree)
obz_test(test_tree_painter LIBS obz_tree)
