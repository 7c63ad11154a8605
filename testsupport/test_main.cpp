// Shared main of the test programs: isolate the environment, start Qt, run the tests.
#include "testsupport/ForkServer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef QX_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

#ifdef __SANITIZE_ADDRESS__
// The build lists each test program's cases as it links it, outside scripts/sanitize's settings.
// The one setting without which LeakSanitizer can crash at exit is also the programs' default;
// ASAN_OPTIONS still adds to it and overrides it.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// Passwords the tests set are hashed at the password library's lowest cost (the engine's login
// looks for this; programs built for use never have it). Exported by qx_discover_tests
// (cmake/qx.cmake).
extern "C" __attribute__((visibility("default"), used)) int qx_test_light_password_hashing() { return 1; }

int main(int argc, char** argv) {
  // Started as a fork server by the case runner: each case goes on from here in a child.
  if (qx::test::forkServerRequested()) qx::test::serveForks(argc, argv);
  qx::test::isolateEnvironment();
  // Tests never need a display; test listing runs without CTest's environment too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases needs no Qt: the build lists every program as it links it.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  TestApp app(argc, argv);
  return RUN_ALL_TESTS();
}
