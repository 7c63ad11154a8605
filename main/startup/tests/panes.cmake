# The special panes, the selection refresh, closing windows, the tool states, the window lookups
# and the main caption, against a loaded main window and small test pane forms.
find_package(Qt6 REQUIRED COMPONENTS Test)
qx_add_test(test_main_panes GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PaneTestFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/PaneTestFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/test_explorer_panes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_pending_selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_close_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ency_tool_states.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_window_lookups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_exit_windows.cpp
  LIBS qxmain_pane_test_forms qxmain_mainwindow_fixture qxmain_testsupport qxengine_recording Qt6::Test)

# The browsers' item actions through the engine's own services engine over the sample.
qx_add_test(test_main_browser_actions
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_browser_actions.cpp
  LIBS qxmain_ency_testsupport qxmain_pane_test_forms qxmain_testsupport qxengine)
add_dependencies(test_main_browser_actions qx_data qx_sample)
