# The login, encyclopedia open and reopen, attach and permission-map tests: the engine's own
# objects (linked) answer them.
qx_add_test(test_main_encyopen
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_ency_login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ency_open.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_perm_map.cpp
  LIBS qxmain_ency_testsupport qxmain_testsupport qxengine)
add_dependencies(test_main_encyopen qxmodeler)
add_dependencies(test_main_encyopen qx_data qx_sample)

# The same roads with the encyclopedia on the ado layer's private PostgreSQL test cluster,
# started by its CTest fixture; without a server the tests are skipped.
add_executable(test_main_encyopen_server ${CMAKE_CURRENT_LIST_DIR}/test_ency_server.cpp)
qx_build_paths(test_main_encyopen_server
  QX_SAMPLE_SOURCE="${PROJECT_SOURCE_DIR}/data/sample/sample.xml")
target_link_libraries(test_main_encyopen_server PRIVATE qxmain_ency_testsupport qxplatform_ado_pg_testsupport
  qxmain_testsupport qxengine qx_testmain GTest::gtest)
add_dependencies(test_main_encyopen_server qxmodeler qx_data qx_sample)
qx_discover_tests(test_main_encyopen_server
  TEST_PREFIX "server."
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED ado_pg)
