# QXUtils: registry access, registry branch XML, the XML helper class and .NET detection.
target_sources(QXUtils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QX_DotNet.cpp ${CMAKE_CURRENT_LIST_DIR}/QX_DotNet.h
  ${CMAKE_CURRENT_LIST_DIR}/QX_Registry.cpp ${CMAKE_CURRENT_LIST_DIR}/QX_Registry.h
  ${CMAKE_CURRENT_LIST_DIR}/QX_RegistryKey.cpp ${CMAKE_CURRENT_LIST_DIR}/QX_RegistryKey.h
  ${CMAKE_CURRENT_LIST_DIR}/QX_RegistryValue.cpp ${CMAKE_CURRENT_LIST_DIR}/QX_RegistryValue.h
  ${CMAKE_CURRENT_LIST_DIR}/QX_XMLHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/QX_XMLHelper.h
  ${CMAKE_CURRENT_LIST_DIR}/RegistryGlobals.cpp ${CMAKE_CURRENT_LIST_DIR}/RegistryGlobals.h
  ${CMAKE_CURRENT_LIST_DIR}/XmlCom.cpp ${CMAKE_CURRENT_LIST_DIR}/XmlCom.h)
target_link_libraries(QXUtils PRIVATE qxplatform_win qxplatform_xml)

# The tests share the fixture of the library's other tests (stand-in native library, resource
# library by ProgID).
qx_add_test(test_utils_registry
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UtilsTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UtilsTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_xmlhelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_registry_branch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_dotnet.cpp
  LIBS QXUtils qxplatform_com qxplatform_vb qxplatform_win qxplatform_xml)
target_compile_definitions(test_utils_registry PRIVATE
  QX_FAKE_NATIVE="$<TARGET_FILE:qxutils_fakenative>"
  QX_RES_LIBRARY="$<TARGET_FILE:QXXRes>")
add_dependencies(test_utils_registry qxutils_fakenative QXXRes qx_data)
