find_package(Qt6 REQUIRED COMPONENTS Test)

# The docking system and the status bar, driven headless through the docking and command-bar
# stand-ins, with test forms and pane openers of their own.
qx_add_test(test_main_docking GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DockTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/test_dock_system.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_dock_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_dock_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_status_bar.cpp
  LIBS qxmain_testsupport Qt6::Test)
# The docking stand-in's test helpers (the layout as a short text).
