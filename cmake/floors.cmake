# Include roots. Every include names its file by its path from the repository root (generated
# files: by their path in the build folder), yet no target sees the whole tree: it sees the
# folders scripts/layers.txt lets it reach. A root is a folder of this build, include/<name>/,
# that holds a link to each folder it stands for, under that folder's own path
# (include/qxm_shell/main/shell -> <source>/main/shell). A unit that names a header of a folder
# outside its target's roots then does not compile.
#
# The main program's areas have a root each (main/CMakeLists.txt: qxm_<area> sees its own
# folder and, through its links, the areas scripts/layers.txt lets it reach); what the other top
# folders' libraries give such a target is one root per top folder (qx_top_includes). Every
# target of the other top folders (the floors of platform/ and native/, utils/, resources/, the
# test support, the reduced build) has a root of its own with a link to each folder its row
# names (qx_floor_includes), the benchmarks the roots of their row (qx_add_bench). Generated
# headers have roots of their own (the engine's interfaces, the build paths). The roots lie
# inside the build folder, so the compiler cache's base folder makes their paths relative and
# clones share its entries.
#
# A target built over area roots (every target of main/) has the property QX_INCLUDE_ROOTS; the
# libraries of the other top folders give their top folder's root to such targets only.

# qx_include_root(<name> <out-var> [SOURCE <paths...>] [BUILD <paths...>]): makes the root
# include/<name>/ with a link for each path (a folder or a file, from the repository root) into
# the source tree (SOURCE) or the build folder (BUILD). <out-var> receives the root's folder.
function(qx_include_root name out)
  cmake_parse_arguments(R "" "" "SOURCE;BUILD" ${ARGN})
  set(root "${PROJECT_BINARY_DIR}/include/${name}")
  foreach(kind SOURCE BUILD)
    set(base "${PROJECT_${kind}_DIR}")
    if(kind STREQUAL "BUILD")
      set(base "${PROJECT_BINARY_DIR}")
    endif()
    foreach(path IN LISTS R_${kind})
      set(link "${root}/${path}")
      cmake_path(GET link PARENT_PATH parent)
      file(MAKE_DIRECTORY "${parent}")
      if(kind STREQUAL "BUILD")
        file(MAKE_DIRECTORY "${base}/${path}")
      endif()
      file(RELATIVE_PATH to "${parent}" "${base}/${path}")
      set(current "")
      if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" current)
      endif()
      if(NOT current STREQUAL to)
        file(REMOVE "${link}")
        file(CREATE_LINK "${to}" "${link}" SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# The root of a whole top folder (platform, native, ...; "main" for the targets outside the
# main program's areas that may see all of it: its tests, the benchmarks, the reduced build).
function(qx_top_root top out)
  qx_include_root(_${top} root SOURCE ${top})
  set(roots "${root}")
  if(top STREQUAL "platform")
    # The engine's generated interfaces (platform/engine/imf/generated).
    qx_include_root(_platform_generated generated BUILD platform/engine/imf/generated)
    list(APPEND roots "${generated}")
  endif()
  set(${out} "${roots}" PARENT_SCOPE)
endfunction()

# qx_row_roots(<top> <own-var> <others-var>): the roots of the top folder, and those of the other
# top folders its row of scripts/layers.txt names.
function(qx_row_roots top own_out others_out)
  qx_top_root(${top} own)
  set(others "")
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/layers.txt" rows REGEX "^${top} ")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "#.*" "" row "${row}")
    string(REGEX MATCHALL "[^ ]+" words "${row}")
    list(POP_FRONT words)
    foreach(word IN LISTS words)
      if(word MATCHES "^[a-z]+$" AND NOT word STREQUAL top)
        qx_top_root(${word} roots)
        list(APPEND others ${roots})
      endif()
    endforeach()
  endforeach()
  set(${own_out} "${own}" PARENT_SCOPE)
  set(${others_out} "${others}" PARENT_SCOPE)
endfunction()

# qx_top_includes(<top>): every library defined below the top folder gives the folder's root to
# the targets built over roots that link it.
function(qx_top_includes top)
  qx_top_root(${top} own)
  qx_all_targets("${PROJECT_SOURCE_DIR}/${top}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "LIBRARY$")
      foreach(root IN LISTS own)
        target_include_directories(${target} INTERFACE "$<$<BOOL:$<TARGET_PROPERTY:QX_INCLUDE_ROOTS>>:${root}>")
      endforeach()
    endif()
  endforeach()
endfunction()

# qx_target_includes(<target> <public roots> <private roots>): PUBLIC for a library, INTERFACE
# for an interface library, PRIVATE for a program.
function(qx_target_includes target public private)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
    target_include_directories(${target} PUBLIC ${public} PRIVATE ${private})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${public})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${public} ${private})
  endif()
endfunction()

# The rows of scripts/layers.txt: QX_ROWS lists the folders, QX_ROW_<folder as identifier> what
# each may reach. A row whose folder holds other rows stands for the files outside them only; when
# it has none (platform/), it reaches nothing.
macro(_qx_read_rows)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/layers.txt" _qx_lines)
  set(QX_ROWS "")
  foreach(_qx_line IN LISTS _qx_lines)
    string(REGEX REPLACE "#.*" "" _qx_line "${_qx_line}")
    string(REGEX MATCHALL "[^ \t]+" _qx_words "${_qx_line}")
    if(NOT _qx_words)
      continue()
    endif()
    list(POP_FRONT _qx_words _qx_folder)
    list(APPEND QX_ROWS "${_qx_folder}")
    string(MAKE_C_IDENTIFIER "${_qx_folder}" _qx_id)
    set(QX_ROW_${_qx_id} ${_qx_words})
  endforeach()
  foreach(_qx_folder IN LISTS QX_ROWS)
    set(_qx_inner "")
    foreach(_qx_other IN LISTS QX_ROWS)
      cmake_path(IS_PREFIX _qx_folder "${_qx_other}" _qx_holds)
      if(_qx_holds AND NOT _qx_other STREQUAL _qx_folder)
        list(APPEND _qx_inner "${_qx_other}")
      endif()
    endforeach()
    if(_qx_inner AND IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${_qx_folder}")
      file(GLOB_RECURSE _qx_files RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${_qx_folder}/*.h"
           "${PROJECT_SOURCE_DIR}/${_qx_folder}/*.cpp")
      foreach(_qx_other IN LISTS _qx_inner)
        list(FILTER _qx_files EXCLUDE REGEX "^${_qx_other}/")
      endforeach()
      list(FILTER _qx_files EXCLUDE REGEX "/(tests|testsupport)/")
      if(NOT _qx_files)
        string(MAKE_C_IDENTIFIER "${_qx_folder}" _qx_id)
        set(QX_ROW_${_qx_id} "")
      endif()
    endif()
  endforeach()
endmacro()

# _qx_reach(<folder> <out>): the folders a file of <folder> (its path from the repository root)
# may include, by the rules of scripts/check_layers: its own row's folder and what the row names;
# in a tests/ or testsupport/ folder also its top folder, platform/ and testsupport/. Then, as the
# headers of those folders include what their own rows name, what those rows reach, and so on.
# A macro, so that what it works out is kept (in _qx_* variables) for the calls after it.
macro(_qx_reach _qx_path _qx_out)
  _qx_row_of("${_qx_path}/-" _qx_row)
  string(MAKE_C_IDENTIFIER "${_qx_row}" _qx_id)
  set(_qx_open "${_qx_row}" ${QX_ROW_${_qx_id}})
  if("${_qx_path}/" MATCHES "/(tests|testsupport)/")
    string(REGEX MATCH "^[^/]+" _qx_top "${_qx_path}")
    list(APPEND _qx_open "${_qx_top}" platform testsupport)
  endif()
  set(${_qx_out} "")
  while(_qx_open)
    list(POP_FRONT _qx_open _qx_folder)
    if("${_qx_folder}" IN_LIST ${_qx_out})
      continue()
    endif()
    list(APPEND ${_qx_out} "${_qx_folder}")
    # What the rows of a folder reach: the row that holds it and every row inside it (but test
    # support's: it is reached by tests only, which reach platform/ and testsupport/ anyway).
    string(MAKE_C_IDENTIFIER "${_qx_folder}" _qx_id)
    if(NOT DEFINED _qx_next_${_qx_id})
      _qx_row_of("${_qx_folder}" _qx_holder)
      set(_qx_next_${_qx_id} "")
      foreach(_qx_other IN LISTS QX_ROWS)
        if(_qx_other MATCHES "(^|/)(tests|testsupport)$")
          continue()
        endif()
        string(FIND "${_qx_other}/" "${_qx_folder}/" _qx_at)
        if(_qx_at EQUAL 0 OR _qx_other STREQUAL _qx_holder)
          string(MAKE_C_IDENTIFIER "${_qx_other}" _qx_other_id)
          list(APPEND _qx_next_${_qx_id} ${QX_ROW_${_qx_other_id}})
        endif()
      endforeach()
    endif()
    list(APPEND _qx_open ${_qx_next_${_qx_id}})
  endwhile()
endmacro()

# _qx_row_of(<path> <out>): the folder of the row that holds the path (the longest), or "".
function(_qx_row_of path out)
  set(row "")
  set(longest 0)
  foreach(folder IN LISTS QX_ROWS)
    string(FIND "${path}/" "${folder}/" at)
    string(LENGTH "${folder}" length)
    if(at EQUAL 0 AND length GREATER longest)
      set(row "${folder}")
      set(longest ${length})
    endif()
  endforeach()
  set(${out} "${row}" PARENT_SCOPE)
endfunction()

# qx_floor_includes(<tops...>): the floors of the top folders outside main/ (platform, native,
# utils, ...) as targets with include requirements of their own. Each target defined below them
# gets one root, include/<target>/, with a link to each folder its sources may include (their rows
# of scripts/layers.txt, _qx_reach), and the root of the engine's generated interfaces when that
# reach holds them; a unit that names a header of any other folder does not compile. The roots are
# private: what a library's users may see is their own row's business. Left out are the benchmarks
# (qx_add_bench gives them the roots of their row) and the main program's targets
# (QX_INCLUDE_ROOTS). Run after every target is defined.
function(qx_floor_includes)
  _qx_read_rows()
  set(targets "")
  foreach(top IN LISTS ARGN)
    qx_all_targets("${PROJECT_SOURCE_DIR}/${top}" more)
    list(APPEND targets ${more})
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(rooted ${target} QX_INCLUDE_ROOTS)
    get_target_property(bench ${target} QX_STATIC_MAIN)
    if(rooted OR bench)
      continue()
    endif()
    # What its sources may reach (generated sources by their path in the build folder).
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(reach "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
      foreach(base "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
        cmake_path(IS_PREFIX base "${path}" NORMALIZE inside)
        if(inside)
          # Worked out once for each folder of sources.
          cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${base}")
          cmake_path(GET path PARENT_PATH folder)
          string(MAKE_C_IDENTIFIER "${folder}" key)
          if(NOT DEFINED _qx_folder_${key})
            _qx_reach("${folder}" _qx_folder_${key})
          endif()
          list(APPEND reach ${_qx_folder_${key}})
          break()
        endif()
      endforeach()
    endforeach()
    if(NOT reach)
      cmake_path(RELATIVE_PATH dir BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE path)
      _qx_reach("${path}" reach)
    endif()
    list(REMOVE_DUPLICATES reach)
    list(SORT reach)
    # A folder inside another of the list is reached through the outer one's link.
    string(MD5 key "${reach}")
    if(NOT DEFINED _qx_links_${key})
      set(_qx_links_${key} "")
      foreach(folder IN LISTS reach)
        set(inner FALSE)
        foreach(other IN LISTS reach)
          string(FIND "${folder}/" "${other}/" at)
          if(at EQUAL 0 AND NOT other STREQUAL folder)
            set(inner TRUE)
          endif()
        endforeach()
        if(NOT inner)
          list(APPEND _qx_links_${key} "${folder}")
        endif()
      endforeach()
    endif()
    set(folders ${_qx_links_${key}})
    # A root whose links differ from this configuration's starts anew: a link left over from an
    # earlier reach would let a climb through.
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    set(record "${PROJECT_BINARY_DIR}/CMakeFiles/qx_include_links/${target}")
    set(before "")
    if(EXISTS "${record}")
      file(READ "${record}" before)
    endif()
    if(NOT before STREQUAL "${folders}")
      file(REMOVE_RECURSE "${root}")
      file(WRITE "${record}" "${folders}")
    endif()
    qx_include_root(${target} root SOURCE ${folders})
    set(roots "${root}")
    foreach(folder IN LISTS folders)
      cmake_path(IS_PREFIX folder "platform/engine/imf/generated" holds)
      if(holds)
        qx_include_root(_platform_generated generated BUILD platform/engine/imf/generated)
        list(APPEND roots "${generated}")
        break()
      endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${roots})
  endforeach()
endfunction()
