# Files and folders of QXUtils: QX_File_Utils (special and product folders, temporary items,
# path helpers, folder operations, the log file, pictures), its shared instance, the picture
# object and loader, and the stand-ins of the outside picture converters.
target_sources(QXUtils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileGlobals.cpp ${CMAKE_CURRENT_LIST_DIR}/FileGlobals.h
  ${CMAKE_CURRENT_LIST_DIR}/FilePathForms.cpp ${CMAKE_CURRENT_LIST_DIR}/FilePathForms.h
  ${CMAKE_CURRENT_LIST_DIR}/FolderTree.cpp ${CMAKE_CURRENT_LIST_DIR}/FolderTree.h
  ${CMAKE_CURRENT_LIST_DIR}/PixConv.cpp ${CMAKE_CURRENT_LIST_DIR}/PixConv.h
  ${CMAKE_CURRENT_LIST_DIR}/QX_File_Utils.cpp ${CMAKE_CURRENT_LIST_DIR}/QX_File_Utils.h
  ${CMAKE_CURRENT_LIST_DIR}/StdPicture.cpp ${CMAKE_CURRENT_LIST_DIR}/StdPicture.h
  ${CMAKE_CURRENT_LIST_DIR}/SvgCommands.cpp ${CMAKE_CURRENT_LIST_DIR}/SvgCommands.h)
target_link_libraries(QXUtils PUBLIC qxplatform_win Qt6::Gui PRIVATE Qt6::Svg)

qx_add_test(test_utils_files GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UtilsTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/UtilsTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileUtilsTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/FileUtilsTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_temp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_file_log_pictures.cpp
  LIBS QXUtils qxplatform_com qxplatform_vb qxplatform_win)
target_include_directories(test_utils_files PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(test_utils_files PRIVATE
  QX_FAKE_NATIVE="$<TARGET_FILE:qxutils_fakenative>"
  QX_RES_LIBRARY="$<TARGET_FILE:QXXRes>")
add_dependencies(test_utils_files qxutils_fakenative QXXRes qx_data)
