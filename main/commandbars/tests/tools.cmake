# Tools, bands, the tool-id pool and their views; the toolbar's set-up, notifications, lookups,
# pop-ups, colour pickers and extension tools.
qx_add_test(test_main_commandbars GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_tool_ids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_tools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_lookups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_color_pickers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_extension_tools.cpp
  LIBS qxmain_toolbar_fixture qxmain_testsupport)
