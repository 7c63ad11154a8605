# QXUtils: the folder picker, the common dialogs with their property bags, and our stand-in for
# the dialog command component (the colour picker and the SVG and help operations).
target_sources(QXUtils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrowseForFolderDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/BrowseForFolderDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/CentringHook.cpp ${CMAKE_CURRENT_LIST_DIR}/CentringHook.h
  ${CMAKE_CURRENT_LIST_DIR}/CommonDlgReplies.cpp ${CMAKE_CURRENT_LIST_DIR}/CommonDlgReplies.h
  ${CMAKE_CURRENT_LIST_DIR}/QXChooseColors.cpp ${CMAKE_CURRENT_LIST_DIR}/QXChooseColors.h
  ${CMAKE_CURRENT_LIST_DIR}/QXChooseFonts.cpp ${CMAKE_CURRENT_LIST_DIR}/QXChooseFonts.h
  ${CMAKE_CURRENT_LIST_DIR}/QXCommonDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/QXCommonDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/QXOpenFileName.cpp ${CMAKE_CURRENT_LIST_DIR}/QXOpenFileName.h
  ${CMAKE_CURRENT_LIST_DIR}/QXPrintDlgs.cpp ${CMAKE_CURRENT_LIST_DIR}/QXPrintDlgs.h
  ${CMAKE_CURRENT_LIST_DIR}/ShOpenDirTV.cpp ${CMAKE_CURRENT_LIST_DIR}/ShOpenDirTV.h
  ${CMAKE_CURRENT_LIST_DIR}/ShOpenDirTV_Open.cpp ${CMAKE_CURRENT_LIST_DIR}/ShOpenDirTV_Open.h
  ${CMAKE_CURRENT_LIST_DIR}/XmlCommandDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/XmlCommandDialog.h)
target_link_libraries(QXUtils PUBLIC qxplatform_ui Qt6::Widgets PRIVATE qxplatform_xml qxplatform_win)

# The print dialog needs Qt's print support (part of qt6-base-dev); without it ShowPrinter
# reports a cancelled dialog.
find_package(Qt6 QUIET COMPONENTS PrintSupport)
if(TARGET Qt6::PrintSupport)
  target_link_libraries(QXUtils PRIVATE Qt6::PrintSupport)
  target_compile_definitions(QXUtils PRIVATE QX_HAVE_PRINTSUPPORT)
endif()

qx_add_test(test_utils_dialogs GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UtilsTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/UtilsTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/UiTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/UiTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_dialog_bags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_common_dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_folder_picker.cpp
  LIBS QXUtils qxplatform_ui qxplatform_com qxplatform_vb qxplatform_win qxplatform_xml)
target_include_directories(test_utils_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(test_utils_dialogs PRIVATE
  QX_FAKE_NATIVE="$<TARGET_FILE:qxutils_fakenative>"
  QX_FAKE_FONTS="$<TARGET_FILE:qxutils_fakefonts>"
  QX_RES_LIBRARY="$<TARGET_FILE:QXXRes>")
add_dependencies(test_utils_dialogs qxutils_fakenative qxutils_fakefonts QXXRes fonts qx_data)
