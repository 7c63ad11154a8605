# qx_all_targets(<dir> <out>): the targets defined in <dir> and every folder below it.
function(qx_all_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qx_all_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# qx_discover_tests(<target> [TEST_PREFIX <prefix>] [ALONE <patterns...>] [PROPERTIES <props...>])
# Registers a GoogleTest program's cases with CTest in shards: each shard is one process that
# runs QX_TEST_SHARD_CASES consecutive cases, each case still in a fresh temporary tree of its
# own (testsupport/test_main.cpp). A case that needs a fresh process (it changes process-wide
# state a later case would see, or ends its process) is named by an ALONE pattern (GoogleTest's
# * and ?, over "Suite.Case") and runs in a process of its own. The cases are listed when the
# program is linked (POST_BUILD, cmake/test_shards.cmake), in parallel with the rest of the
# build. PROPERTIES go to every shard. A shard whose cases were all skipped ends with 77, which
# CTest reports as skipped. The test main's password-cost hook is exported, for the engine's
# login looks it up by name (testsupport/test_main.cpp).
set(QX_TEST_SHARD_CASES 30 CACHE STRING "Test cases that one test process runs")
function(qx_discover_tests target)
  cmake_parse_arguments(D "" "TEST_PREFIX" "ALONE;PROPERTIES" ${ARGN})
  target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=qx_test_light_password_hashing")
  # Labels: the program's top folder and the folder below it ("platform", "platform/engine"),
  # so that a run can take one area (ctest -L); the area's target builds its programs.
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX MATCH "^[^/]+" top "${folder}")
  string(REGEX MATCH "^[^/]+(/[^/]+)?" area "${folder}")
  list(REMOVE_DUPLICATES area)
  string(MAKE_C_IDENTIFIER "${area}" area_id)
  set_property(GLOBAL APPEND PROPERTY QX_TEST_PROGRAMS_${top} ${target})
  set_property(GLOBAL APPEND PROPERTY QX_TEST_PROGRAMS_${area_id} ${target})
  set_property(GLOBAL APPEND PROPERTY QX_TEST_AREAS ${area_id})
  set(properties " LABELS [==[${top};${area}]==]")
  foreach(item IN LISTS D_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  list(JOIN D_ALONE ":" alone)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(WRITE "${base}_properties.txt" "${properties}")
  set(ctest_file "${base}_tests.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_NAME=${target}"
      -D "TEST_PREFIX=${D_TEST_PREFIX}"
      -D "ALONE=${alone}"
      -D "SHARD_CASES=${QX_TEST_SHARD_CASES}"
      -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
      -D "PROPERTIES_FILE=${base}_properties.txt"
      -D "CTEST_FILE=${ctest_file}"
      -P "${PROJECT_SOURCE_DIR}/cmake/test_shards.cmake"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS [==[${ctest_file}]==])\n  include([==[${ctest_file}]==])\nelse()\n  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# qx_test_areas(<tops...>): a target qx_tests_<top> for each top folder, and qx_tests_<area> for
# each folder below it that holds tests (qx_tests_platform_engine), that builds its test
# programs (and what they depend on), for a run of one area's tests (ctest -L).
function(qx_test_areas)
  get_property(areas GLOBAL PROPERTY QX_TEST_AREAS)
  list(REMOVE_DUPLICATES areas)
  list(REMOVE_ITEM areas ${ARGN})
  foreach(top IN LISTS ARGN areas)
    get_property(programs GLOBAL PROPERTY QX_TEST_PROGRAMS_${top})
    add_custom_target(qx_tests_${top})
    if(programs)
      add_dependencies(qx_tests_${top} ${programs})
    endif()
  endforeach()
endfunction()

# qx_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [ALONE <patterns...>])
# One GoogleTest executable; its cases run in shards (qx_discover_tests), each case with a
# fresh temporary HOME, XDG folders, TMPDIR and QX_MACHINE_ROOT (see testsupport/).
function(qx_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE qx_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE qx_testmain)
  endif()
  # The main program's code (qxmain, or any of its areas qxm_<area>) comes from its shared
  # library for tests (main/CMakeLists.txt), so that a test's link handles its own units only.
  list(TRANSFORM T_LIBS REPLACE "^(qxmain|qxm_[a-z]+)$" qxmain_shared)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  qx_discover_tests(${name} ALONE ${T_ALONE}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# qx_add_test_objects(<name> SOURCES <files...> LIBS <targets...>)
# A helper source that several test programs share (a fixture, stand-ins, class registrations),
# compiled once per build as an object library instead of once in every program. A program that
# links it directly gets its objects, static registrations included; a program that only reaches
# it through another target gets nothing, so each user links it itself. LIBS are what its sources
# compile against, mapped as in qx_add_test (name only what every user links already). They
# apply to the library's own compile alone: a program that links it gets its objects and nothing
# more, its link line staying as its own LIBS make it. Qt's moc runs only when a listed file
# declares a Qt object (looked at when CMake configures): list the source's header with it.
function(qx_add_test_objects name)
  cmake_parse_arguments(O "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${O_SOURCES})
  list(TRANSFORM O_LIBS REPLACE "^(qxmain|qxm_[a-z]+)$" qxmain_shared)
  # Each item applies where the library itself compiles, and is empty in a program that links it.
  list(TRANSFORM O_LIBS REPLACE "^(.+)$" "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,OBJECT_LIBRARY>:\\1>")
  target_link_libraries(${name} PUBLIC ${O_LIBS})
  set(moc OFF)
  foreach(file IN LISTS O_SOURCES)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    file(STRINGS "${file}" declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(declares)
      set(moc ON)
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC ${moc})
endfunction()

# qx_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# The sanitizer build, which runs no benchmark, builds them only when asked by name: they were
# an eighth of its compiling.
function(qx_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench QX_STATIC_MAIN ON)
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  # The roots the benchmarks' row names (cmake/floors.cmake).
  qx_row_roots(bench own others)
  target_include_directories(${name} PRIVATE ${own} ${others})
endfunction()

# qx_build_paths(<target> [PUBLIC] [MACRO <name>] <NAME>="<value>"...)
# Paths of this build that tests and benchmarks need (programs, libraries and files they start
# or load). The units using them include a generated header, buildpaths/<target>.h, as
# `#include QX_BUILD_PATHS` (or the MACRO given); it declares each NAME as a `const char[]` in a
# namespace of the target and maps the macro NAME to it. The values themselves are defined in a
# generated unit, buildpaths/<target>.cpp, compiled into the target. CI builds a fresh clone at a
# new folder each time: paths in the header or on the command line would change the text of
# every unit that sees them and keep it out of the shared compiler cache, so only that one small
# unit holds them. The values are not literals: call sites use QString::fromUtf8(NAME) where
# they need a QString and append to it at run time. One call per target.
function(qx_build_paths target)
  cmake_parse_arguments(P "PUBLIC" "MACRO" "" ${ARGN})
  if(NOT P_MACRO)
    set(P_MACRO QX_BUILD_PATHS)
  endif()
  set(scope PRIVATE)
  if(P_PUBLIC)
    set(scope PUBLIC)
  endif()
  string(MAKE_C_IDENTIFIER "${target}" space)
  set(space "qx::buildpaths::${space}")
  set(declarations "")
  set(macros "")
  set(definitions "")
  foreach(definition IN LISTS P_UNPARSED_ARGUMENTS)
    if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$")
      message(FATAL_ERROR "qx_build_paths(${target}): NAME=value expected, not ${definition}")
    endif()
    string(APPEND declarations "extern const char ${CMAKE_MATCH_1}[];\n")
    string(APPEND macros "#define ${CMAKE_MATCH_1} ::${space}::${CMAKE_MATCH_1}\n")
    string(APPEND definitions "extern const char ${CMAKE_MATCH_1}[];\nconst char ${CMAKE_MATCH_1}[] = ${CMAKE_MATCH_2};\n")
  endforeach()
  set(base ${PROJECT_BINARY_DIR}/buildpaths/${target})
  qx_include_root(_buildpaths root BUILD buildpaths)
  target_include_directories(${target} ${scope} ${root})
  file(GENERATE OUTPUT ${base}.h CONTENT
    "// Generated by CMake: paths of this build for ${target}, defined in ${target}.cpp.\n#pragma once\n\nnamespace ${space} {\n${declarations}}\n\n${macros}")
  file(GENERATE OUTPUT ${base}.cpp CONTENT
    "// Generated by CMake: paths of this build for ${target}.\nnamespace ${space} {\n${definitions}}\n")
  target_sources(${target} PRIVATE ${base}.cpp)
  set_source_files_properties(${base}.cpp TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
  target_compile_definitions(${target} ${scope} ${P_MACRO}="buildpaths/${target}.h")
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
