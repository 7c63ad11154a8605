# Batched compiles ("unity" units): each target's own C++ sources compile in groups of up to
# QX_UNITY_BATCH, each group as one generated unit that includes its members, and the target's
# automatic moc output joins its last group. Most of a unit's compile time goes to parsing the
# headers it includes (Qt, the standard library, GoogleTest), which a group parses once for all
# its members (docs/build.md).
#
# CMake's own unity build names its members by absolute path: every fresh clone would then
# compile units of a new text and miss the compiler cache. The groups here name their members
# from the source root, which a unit reaches through links beside it in its own folder
# (unity/<target>/main -> <source>/main): a quoted include looks in the including file's folder
# first, so the units find their members while no target's include path holds the source root
# (cmake/floors.cmake).
#
# A member keeps its own file and line in diagnostics, debug information and backtraces. Which
# sources share a group is worked out at each configuration by cmake/unity_groups.py: two
# sources whose file-local names (anonymous namespaces, static functions and variables) meet
# never share one, nor do the pairs listed in cmake/unity-apart.txt. A source that needs compile
# options of its own (a source property) compiles on its own, as does any source listed alone
# there. Off with -DQX_UNITY=OFF; grouping needs Python 3.
option(QX_UNITY "Compile each target's sources in groups of up to QX_UNITY_BATCH" ON)
set(QX_UNITY_BATCH 8 CACHE STRING "Sources per batched unit")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/unity-apart.txt"
             "${CMAKE_CURRENT_LIST_DIR}/unity_groups.py")
# Lines of one path: sources that compile on their own. Lines of two paths: a pair that never
# shares a group (cmake/unity_groups.py reads those).
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/unity-apart.txt" QX_UNITY_APART REGEX "^[^# ]+$")

# _qx_unity_members(<target> <out>): the target's sources that may join a group, from the
# source root. Called for every target before any group is made (a grouped source is marked
# HEADER_FILE_ONLY, which would read here as a source of its own).
function(_qx_unity_members target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(members "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
    if(NOT inside OR generated)
      continue()
    endif()
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative)
    if(relative IN_LIST QX_UNITY_APART)
      continue()
    endif()
    set(own FALSE)
    foreach(property GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS
                     COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    get_source_file_property(language "${path}" TARGET_DIRECTORY ${target} LANGUAGE)
    if(language AND NOT language STREQUAL "CXX")
      set(own TRUE)
    endif()
    if(NOT own)
      list(APPEND members "${relative}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES members)
  set(${out} ${members} PARENT_SCOPE)
endfunction()

# _qx_unity_group(<target> <groups...>): the target's units, one per group; a group is its
# sources joined by "|".
function(_qx_unity_group target)
  set(groups ${ARGN})
  list(LENGTH groups count)
  if(count EQUAL 0)
    return()
  endif()
  # The target's automatic moc output (mocs_compilation.cpp, written at build time) joins its
  # last group instead of compiling as a unit of its own: it includes the same Qt headers.
  set(moc_include "")
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(autogen_dir "${binary_dir}/${target}_autogen")
    endif()
    set_source_files_properties("${autogen_dir}/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
                                PROPERTIES HEADER_FILE_ONLY ON GENERATED TRUE)
    cmake_path(RELATIVE_PATH autogen_dir BASE_DIRECTORY "${PROJECT_BINARY_DIR}/unity/${target}"
               OUTPUT_VARIABLE moc_include)
    set(moc_include "#include \"${moc_include}/mocs_compilation.cpp\"\n")
  endif()
  # The top folders of the members, linked beside the units.
  set(tops "")
  foreach(group IN LISTS groups)
    string(REPLACE "|" ";" members "${group}")
    foreach(member IN LISTS members)
      string(REGEX REPLACE "/.*" "" top "${member}")
      list(APPEND tops "${top}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES tops)
  set(dir "${PROJECT_BINARY_DIR}/unity/${target}")
  file(MAKE_DIRECTORY "${dir}")
  foreach(top IN LISTS tops)
    file(RELATIVE_PATH to "${dir}" "${PROJECT_SOURCE_DIR}/${top}")
    set(current "")
    if(IS_SYMLINK "${dir}/${top}")
      file(READ_SYMLINK "${dir}/${top}" current)
    endif()
    if(NOT current STREQUAL to)
      file(REMOVE "${dir}/${top}")
      file(CREATE_LINK "${to}" "${dir}/${top}" SYMBOLIC)
    endif()
  endforeach()
  set(units "")
  foreach(group IN LISTS groups)
    string(REPLACE "|" ";" members "${group}")
    set(text "")
    foreach(relative IN LISTS members)
      string(APPEND text "#include \"${relative}\"\n")
      set_source_files_properties("${PROJECT_SOURCE_DIR}/${relative}" TARGET_DIRECTORY ${target}
                                  PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    list(LENGTH units index)
    math(EXPR last "${count} - 1")
    if(index EQUAL last)
      string(APPEND text "${moc_include}")
    endif()
    set(unit "${PROJECT_BINARY_DIR}/unity/${target}/unit_${index}.cpp")
    file(GENERATE OUTPUT "${unit}" CONTENT
         "// Generated by CMake (cmake/unity.cmake): sources of ${target} compiled as one unit.\n${text}")
    list(APPEND units "${unit}")
  endforeach()
  # Units of an earlier configuration that no longer exist (fewer groups) go.
  file(GLOB old "${PROJECT_BINARY_DIR}/unity/${target}/unit_*.cpp")
  list(REMOVE_ITEM old ${units})
  if(old)
    file(REMOVE ${old})
  endif()
  target_sources(${target} PRIVATE ${units})
  set_source_files_properties(${units} TARGET_DIRECTORY ${target}
                              PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
endfunction()

# qx_unity_enable(): groups the sources of every target below the current directory.
function(qx_unity_enable)
  if(NOT QX_UNITY)
    return()
  endif()
  if(NOT QX_PYTHON3)
    message(STATUS "Sources compile one by one: grouping them needs Python 3")
    return()
  endif()
  add_test(NAME unity_groups COMMAND "${QX_PYTHON3}" "${PROJECT_SOURCE_DIR}/cmake/unity_test.py"
           "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
  add_test(NAME unity_groups_scan COMMAND "${QX_PYTHON3}" "${PROJECT_SOURCE_DIR}/cmake/unity_groups_test.py")
  qx_all_targets("${CMAKE_CURRENT_SOURCE_DIR}" targets)
  set(listing "")
  foreach(target IN LISTS targets)
    _qx_unity_members(${target} members)
    if(members)
      list(JOIN members ";" joined)
      string(APPEND listing "${target}\t${joined}\n")
    endif()
  endforeach()
  set(dir "${PROJECT_BINARY_DIR}/unity")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/members.txt" "${listing}")
  execute_process(
    COMMAND "${QX_PYTHON3}" "${PROJECT_SOURCE_DIR}/cmake/unity_groups.py" "${PROJECT_SOURCE_DIR}"
            "${dir}/members.txt" "${dir}/groups.txt" "${QX_UNITY_BATCH}"
            "${PROJECT_SOURCE_DIR}/cmake/unity-apart.txt" "${dir}/file-locals.json"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed (${result})")
  endif()
  file(STRINGS "${dir}/groups.txt" lines)
  set(grouped "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^\t]+)\t(.*)$" matched "${line}")
    set(target "${CMAKE_MATCH_1}")
    string(REPLACE ";" "|" group "${CMAKE_MATCH_2}")
    if(NOT target IN_LIST grouped)
      list(APPEND grouped ${target})
      set(groups_${target} "")
    endif()
    list(APPEND groups_${target} "${group}")
  endforeach()
  foreach(target IN LISTS grouped)
    _qx_unity_group(${target} ${groups_${target}})
  endforeach()
endfunction()
