# qx_library_soname(<var> <name> <libraries>): the run-time name (SONAME, "libzip.so.4") of the
# shared library lib<name> among <libraries> (full paths, as pkg_check_modules gives them in
# <PREFIX>_LINK_LIBRARIES, or find_library's result). Code that opens a library on first use
# takes this name, so that it opens the very library the build compiled against.
function(qx_library_soname var name)
  foreach(file ${ARGN})
    if(file MATCHES "/lib${name}\\.so")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET)
      if(dump MATCHES "SONAME +([^ \n]+)")
        set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "No run-time name found for lib${name} among: ${ARGN}")
endfunction()
