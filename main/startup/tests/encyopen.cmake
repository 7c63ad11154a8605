# The login, encyclopedia open and reopen, attach and permission-map tests: the engine's own
# objects (linked) answer them.
qx_add_test(test_main_encyopen
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EncyTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/EncyTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/test_ency_login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ency_open.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_perm_map.cpp
  LIBS qxmain_testsupport qxengine)
add_dependencies(test_main_encyopen qxmodeler)
add_dependencies(test_main_encyopen qx_data qx_sample)
