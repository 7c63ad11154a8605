# The last start-up phases and the planning-tool, SAP and reporting-portal integrations.
qx_add_test(test_main_startphases
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_start_phases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_integrations.cpp
  LIBS qxmain_testsupport)
add_dependencies(test_main_startphases qxmodeler)
