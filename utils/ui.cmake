# QXUtils: the windows and the window helpers of the library (error chain and error dialog,
# windows, processes and help, text drawing and fonts, list selector, window size limits,
# tooltip and progress window), over platform/ui.
target_sources(QXUtils PRIVATE
  Dlgs.cpp Dlgs.h
  FontLibrary.cpp FontLibrary.h
  HelpCommand.cpp HelpCommand.h
  QXUtilitiesUi.cpp QXUtilitiesUi.h
  QXUtilitiesLists.cpp
  QXUtilitiesText.cpp
  QXUtilitiesWindows.cpp
  QX_ErrorHelper.cpp QX_ErrorHelper.h
  UiResources.cpp UiResources.h
  QX_Progress.cpp QX_Progress.h
  QX_clsMinMaxFlickerFreeForm.cpp QX_clsMinMaxFlickerFreeForm.h
  frmErrorDialog.cpp frmErrorDialog.h
  frmListSelector.cpp frmListSelector.h
  frmProgress.cpp frmProgress.h
  frmTooltip.cpp frmTooltip.h)
target_link_libraries(QXUtils PUBLIC qxplatform_ui qxplatform_xml qxplatform_win qxplatform_gfx Qt6::Widgets)

# The font library "fonts" the forms ask for their localised font (libfonts.so beside QXUtils).
add_library(fonts SHARED fonts/fonts.cpp)
set_target_properties(fonts PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(QXUtils fonts)

# Tests of the windows: a font library whose answers the tests set.
add_library(qxutils_fakefonts MODULE tests/FakeFontsLibrary.cpp)
qx_add_test(test_utils_ui GUI
  SOURCES
    tests/UtilsTestSupport.cpp tests/UtilsTestSupport.h
    tests/UiTestSupport.cpp tests/UiTestSupport.h
    tests/test_errorchain.cpp
    tests/test_errordialog.cpp
    tests/test_formfonts.cpp
    tests/test_listselector.cpp
    tests/test_minmax.cpp
    tests/test_progress.cpp
    tests/test_textdrawing.cpp
    tests/test_tooltip.cpp
    tests/test_windows.cpp
  LIBS QXUtils qxplatform_ui qxplatform_com qxplatform_vb qxplatform_win qxplatform_xml)
target_compile_definitions(test_utils_ui PRIVATE
  QX_FAKE_NATIVE="$<TARGET_FILE:qxutils_fakenative>"
  QX_FAKE_FONTS="$<TARGET_FILE:qxutils_fakefonts>"
  QX_RES_LIBRARY="$<TARGET_FILE:QXXRes>"
  QX_UTILS_LIBRARY="$<TARGET_FILE:QXUtils>"
  QX_LIBRARY_WITHOUT_EXPORTS="$<TARGET_FILE:qxplatform_vb>"
  QX_ARGVDUMP="$<TARGET_FILE:qxwin_argvdump>")
add_dependencies(test_utils_ui qxutils_fakenative qxutils_fakefonts QXXRes fonts qxwin_argvdump qx_data)
