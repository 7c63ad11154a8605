# The tool check, over a toolbar with no window.
qx_add_test(test_main_toolcheck GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_tool_check.cpp
  LIBS qxmain_toolbar_fixture qxmain_testsupport)
