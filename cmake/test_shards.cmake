# Run by CMake in script mode after a test program links (cmake/qx.cmake, qx_discover_tests):
# lists the program's cases and writes the CTest file that runs them in shards, each shard one
# process that runs a few consecutive cases (--gtest_filter). Cases named by ALONE patterns each
# get a process of their own. Input variables:
#   TEST_EXECUTABLE  the program          CTEST_FILE     the file to write
#   TEST_NAME        the program's name   TEST_PREFIX    put before every CTest name
#   SHARD_CASES      cases per shard      ALONE          GoogleTest patterns, ':'-separated
#   PROPERTIES_FILE  a file holding the PROPERTIES text for set_tests_properties
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "listing the cases of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# One GoogleTest pattern (* and ?) as a regular expression over the whole name.
function(qx_pattern_regex pattern out)
  string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" re "${pattern}")
  string(REPLACE "*" ".*" re "${re}")
  string(REPLACE "?" "." re "${re}")
  set(${out} "^${re}$" PARENT_SCOPE)
endfunction()
string(REPLACE ":" ";" ALONE "${ALONE}")
set(alone_res "")
foreach(pattern IN LISTS ALONE)
  qx_pattern_regex("${pattern}" re)
  list(APPEND alone_res "${re}")
endforeach()

# The listing: "Suite." lines (a type parameter may follow after "#"), then "  Case" lines.
string(REPLACE "\n" ";" lines "${listing}")
set(cases "")
set(alone_cases "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]*#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(name "${suite}.${CMAKE_MATCH_1}")
    # A disabled case is a child that another case starts, never run on its own.
    if(name MATCHES "^DISABLED_|\\.DISABLED_")
      continue()
    endif()
    set(is_alone FALSE)
    foreach(re IN LISTS alone_res)
      if(name MATCHES "${re}")
        set(is_alone TRUE)
      endif()
    endforeach()
    if(is_alone)
      list(APPEND alone_cases "${name}")
    else()
      list(APPEND cases "${name}")
    endif()
  endif()
endforeach()

file(READ "${PROPERTIES_FILE}" properties)
set(script "# Generated after linking ${TEST_NAME} (cmake/test_shards.cmake).\n")
function(qx_shard_add name filter)
  set(test "${TEST_PREFIX}${name}")
  string(APPEND script "add_test([==[${test}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] SKIP_RETURN_CODE 77 ${properties})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Shards of SHARD_CASES consecutive cases, named by the program and the suites they hold.
list(LENGTH cases count)
set(shard 0)
set(index 0)
while(index LESS count)
  math(EXPR shard "${shard} + 1")
  math(EXPR last "${index} + ${SHARD_CASES} - 1")
  if(last GREATER_EQUAL count)
    math(EXPR last "${count} - 1")
  endif()
  set(filter "")
  set(suites "")
  foreach(i RANGE ${index} ${last})
    list(GET cases ${i} name)
    string(REGEX REPLACE "\\.[^.]*$" "" suite_of "${name}")
    list(APPEND suites "${suite_of}")
    if(filter STREQUAL "")
      set(filter "${name}")
    else()
      string(APPEND filter ":${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites "," suite_names)
  qx_shard_add("${TEST_NAME}/${shard}:${suite_names}" "${filter}")
  math(EXPR index "${last} + 1")
endwhile()
foreach(name IN LISTS alone_cases)
  qx_shard_add("${TEST_NAME}:${name}" "${name}")
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
