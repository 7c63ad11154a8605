# qx_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# One GoogleTest executable; every test case runs in its own process with a fresh
# temporary HOME, XDG folders, TMPDIR and QX_MACHINE_ROOT (see testsupport/).
function(qx_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE qx_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE qx_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# qx_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(qx_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# qx_add_fuzz(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target, made only in the build type "Fuzz" (clang; scripts/fuzz builds it into
# build-fuzz/, where every library is instrumented too). Its seed inputs lie in
# fuzz/corpus/<name>/ beside its source, which scripts/fuzz finds by the target's name.
function(qx_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Fuzz")
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
