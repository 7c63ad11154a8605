# The toolbar files: building from the definition and menu extension files, the shortcut
# grammar, the version rules of the user toolbar file, saving and loading it again, the macro
# tools and run-time controls of its XML, and the shipped definition file.
qx_add_test(test_main_toolbarfiles GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_file_build.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_file_versions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_file_save.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_toolbar_file_xml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_shipped_definition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolbarFileFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolbarFileFixture.h
  LIBS qxmain_toolbar_fixture qxmain_testsupport)
