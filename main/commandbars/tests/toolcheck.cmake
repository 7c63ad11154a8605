# The tool check, over a toolbar with no window.
qx_add_test(test_main_toolcheck GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_tool_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolbarFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolbarFixture.h
  LIBS qxmain_testsupport)
