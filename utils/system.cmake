# QXUtils: identity, audit ids and item names; pictures, Base64 and the repository's explorer
# icons (ZIP archives through libzip); network queries and directory users and groups (LDAP
# through OpenLDAP's client library).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(OPENLDAP REQUIRED IMPORTED_TARGET ldap lber)

target_sources(QXUtils PRIVATE
  ExplorerIcons.cpp ExplorerIcons.h
  Identity.cpp Identity.h
  LdapDirectory.cpp LdapDirectory.h
  NetworkPlatform.cpp NetworkPlatform.h
  PictureBytes.cpp PictureBytes.h
  QXUtilitiesIdentity.cpp
  QXUtilitiesPictures.cpp
  QX_NetworkParams.cpp QX_NetworkParams.h
  WinNTSystemInfo.cpp WinNTSystemInfo.h
  ZipArchive.cpp ZipArchive.h)
target_link_libraries(QXUtils PRIVATE qxplatform_engine PkgConfig::LIBZIP PkgConfig::OPENLDAP)

# Tests: a dialog-manager library whose label the tests read, an LDAP server on the loopback
# interface that answers from a small directory held in memory, and ZIP archives built by the
# tests.
add_library(qxutils_fakedlgcraft MODULE tests/FakeDialogManager.cpp)
qx_add_test(test_utils_system GUI
  SOURCES
    tests/UtilsTestSupport.cpp tests/UtilsTestSupport.h
    tests/FakeLdapServer.cpp tests/FakeLdapServer.h
    tests/test_identity.cpp
    tests/test_pictures.cpp
    tests/test_network.cpp
    tests/test_directory.cpp
  LIBS QXUtils qxplatform_com qxplatform_vb qxplatform_win qxplatform_engine PkgConfig::LIBZIP)
target_include_directories(test_utils_system PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(test_utils_system PRIVATE
  QX_FAKE_NATIVE="$<TARGET_FILE:qxutils_fakenative>"
  QX_FAKE_DLGCRAFT="$<TARGET_FILE:qxutils_fakedlgcraft>"
  QX_RES_LIBRARY="$<TARGET_FILE:QXXRes>")
add_dependencies(test_utils_system qxutils_fakenative qxutils_fakedlgcraft QXXRes qx_data)
