# The QXDUtils.Utils class, the QXDUtils_* exports, the small utility functions, the forwards to
# the classes of QXUtils (reached by ProgID, never linked) and the diagram and accessibility
# exports.
target_sources(QXDUtils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DiagramExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UtilitiesClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UtilitiesForwards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UtilityFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UtilsExports.cpp)
target_link_libraries(QXDUtils PUBLIC qxplatform_com)

# The libraries the tests register, as the program's registration step does, so that the
# folder service reaches QX_File_Utils (which reads its folder names from the resource library).
# The targets are defined later (utils/, resources/): generator expressions resolve them.
set(QXN_UTILITIES_LIBRARIES
  QX_UTILS_LIBRARY="$<TARGET_FILE:QXUtils>"
  QX_XRES_LIBRARY="$<TARGET_FILE:QXXRes>"
  QXDUTILS_PATH="$<TARGET_FILE:QXDUtils>")

# The library's operations, the class by member name and the forwards, called in-process.
qx_add_test(test_native_utils
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UtilitiesFakes.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_folder_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_utils_class.cpp
  LIBS QXDUtils qxplatform_com qxplatform_win qxplatform_engine)
target_include_directories(test_native_utils PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(test_native_utils PRIVATE ${QXN_UTILITIES_LIBRARIES})
add_dependencies(test_native_utils QXUtils QXXRes qx_data)

# The exports as an outside native caller reaches them: the library loaded with dlopen and the
# functions looked up by name. A widget application for the accessibility export.
qx_add_test(test_native_exports GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UtilitiesFakes.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_native_exports.cpp
  LIBS qxplatform_com qxplatform_win qxplatform_engine Qt6::Widgets ${CMAKE_DL_LIBS})
target_include_directories(test_native_exports PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(test_native_exports PRIVATE ${QXN_UTILITIES_LIBRARIES})
add_dependencies(test_native_exports QXDUtils QXUtils QXXRes qx_data)

# The settings forwarder QXUtils.QXDUtilsVB end to end through the real native library: the
# three libraries registered, nothing linked.
qx_add_test(test_native_forwarder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_native_forwarder.cpp
  LIBS qxplatform_com qxplatform_win)
target_include_directories(test_native_forwarder PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(test_native_forwarder PRIVATE ${QXN_UTILITIES_LIBRARIES})
add_dependencies(test_native_forwarder QXDUtils QXUtils QXXRes qx_data)

# The settings tests and the settings benchmark reach their folders through QX_File_Utils too.
target_compile_definitions(test_native_settings PRIVATE ${QXN_UTILITIES_LIBRARIES})
add_dependencies(test_native_settings QXUtils QXXRes qx_data)
target_compile_definitions(bench_native_settings PRIVATE ${QXN_UTILITIES_LIBRARIES})
add_dependencies(bench_native_settings QXUtils QXXRes qx_data)
