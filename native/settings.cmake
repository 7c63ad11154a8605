# The settings store with its file-location list, the library's switches and lifecycle, its
# folders and temporary data, the repository-stored files (through platform/engine), the
# reserved files and the library's text primitives.
target_sources(QXDUtils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DbcsText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EncyFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileLocationDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileLocationList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileLocationQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibrarySettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReservedFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempData.cpp)
target_link_libraries(QXDUtils PUBLIC qxplatform_win qxplatform_xml qxplatform_engine)

# The library's C++ operations, called directly.
qx_add_test(test_native_settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_dbcs_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_ency_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_location_queries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_locations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_ini_cache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_library_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_reserved_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_settings_store.cpp
  LIBS QXDUtils)

# A plain native host of the library (no Qt application object), run by the INI cache tests.
add_executable(qxn_native_host ${CMAKE_CURRENT_LIST_DIR}/tests/native_host.cpp)
target_include_directories(qxn_native_host PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(qxn_native_host PRIVATE QXDUTILS_PATH="$<TARGET_FILE:QXDUtils>")
target_link_libraries(qxn_native_host PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(test_native_settings qxn_native_host)
target_compile_definitions(test_native_settings PRIVATE QXN_NATIVE_HOST="$<TARGET_FILE:qxn_native_host>")

qx_add_bench(bench_native_settings SOURCES ${PROJECT_SOURCE_DIR}/bench/bench_native_settings.cpp
  LIBS QXDUtils)
