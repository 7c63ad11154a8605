# Tests of the crash safety net. crash_child installs the net and crashes on purpose; run as
# the crash report process, it writes down what it was given instead of reporting.
add_executable(qxmain_crash_child crash_child.cpp)
target_link_libraries(qxmain_crash_child PRIVATE qxmain)

qx_add_test(test_main_crash
  SOURCES
    test_crash_child.cpp
    test_crash_text.cpp
    test_rolling_log.cpp
  LIBS qxmain_testsupport)
add_dependencies(test_main_crash qxmain_crash_child)
qx_build_paths(test_main_crash QX_CRASH_CHILD="$<TARGET_FILE:qxmain_crash_child>")

qx_add_test(test_main_crash_dialog GUI
  SOURCES test_crash_dialog.cpp
  LIBS qxmain_testsupport)
add_dependencies(test_main_crash_dialog qxmodeler fonts)
