# The QXDUtilsXML_l* exports: XML documents, elements and node lists behind handles, saving
# and XSLT transformation, over platform/xml.
target_sources(QXDUtils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/XmlExportSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlFolderSeam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlHandles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlTransformExports.cpp)
target_link_libraries(QXDUtils PRIVATE qxplatform_xml)

# Called as an outside native caller does: the test loads the built library with dlopen and
# looks the functions up by name.
qx_add_test(test_native_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_native_xml.cpp LIBS ${CMAKE_DL_LIBS})
target_include_directories(test_native_xml PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(test_native_xml PRIVATE QXDUTILS_PATH="$<TARGET_FILE:QXDUtils>")
add_dependencies(test_native_xml QXDUtils)
