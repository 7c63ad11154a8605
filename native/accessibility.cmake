# AlterAccessibilityValues: accessible name, value and role for one of our windows, found through
# platform/ui's window handles.
target_sources(QXDUtils PRIVATE ${CMAKE_CURRENT_LIST_DIR}/AccessibilityExports.cpp)
target_link_libraries(QXDUtils PRIVATE qxplatform_ui)

qx_add_test(test_native_accessibility GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_accessibility_exports.cpp
  LIBS QXDUtils qxplatform_ui)
target_include_directories(test_native_accessibility PRIVATE ${CMAKE_CURRENT_LIST_DIR})
