// Shared main of the test programs: isolate the environment, start Qt, run the tests.
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef QX_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  // Tests never need a display; test listing runs without CTest's environment too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  TestApp app(argc, argv);
  return RUN_ALL_TESTS();
}
