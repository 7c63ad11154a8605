# Include roots. Every include names its file by its path from the repository root (generated
# files: by their path in the build folder), yet no target sees the whole tree: it sees the
# folders it owns and those of the targets it links. A root is a folder of this build,
# include/<name>/, that holds a link to each folder it stands for, under that folder's own path
# (include/qxm_shell/main/shell -> <source>/main/shell). A unit that names a header of a folder
# its target neither owns nor links then does not compile.
#
# The main program's areas have a root each (main/CMakeLists.txt: qxm_<area> sees its own
# folder and, through its links, the areas scripts/layers.txt lets it reach). The other top
# folders (platform, native, utils, ...) compile as before with the source and build folders on
# their include path (their units, unchanged, stay in the shared compiler cache), but what they
# give a target of the main program is one root per top folder (qx_top_includes), and generated
# headers have roots of their own. The roots lie inside the build folder, so the compiler
# cache's base folder makes their paths relative and clones share its entries.
#
# A target built over roots (every target of main/) has the property QX_INCLUDE_ROOTS; the
# libraries of the other top folders give their root to such targets only.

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
