// Shared main of the test programs: isolate the environment, start Qt, run the tests. The cases
// CTest asks for share this process (cmake/qx.cmake); each starts in a fresh temporary tree and
// in the folder the process started in.
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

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

namespace {

// Each case starts in a fresh temporary tree, with the process's first working folder,
// environment and application names: what a case changes of them ends with it.
class CaseIsolation : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    if (!saved_) {
      save();
      callEverywhere("_ZN2qx3com17saveRegistrationsEv");  // qx::com::saveRegistrations()
    }
    restore();
    reopenEventLoops();
    qx::test::beginCase();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    releaseLibraryStates();
    restore();
  }

 private:
  void save() {
    saved_ = true;
    folder_ = QDir::currentPath();
    for (char** e = environ; *e; ++e) environment_.emplace_back(*e);
    names_ = {QCoreApplication::applicationName(), QCoreApplication::organizationName(),
              QCoreApplication::organizationDomain(), QCoreApplication::applicationVersion()};
  }
  // The libraries' process-wide states that a case built (classes it registered, default
  // instances, a library's state over the case's folders) are put back as a fresh process has
  // them, the library states torn down as their library's unload does it (written back into
  // the case's tree, which is still there), so that the next case builds them over its own.
  static void releaseLibraryStates() {
    callEverywhere("_ZN2qx5utils21releaseProjectGlobalsEv");  // qx::utils::releaseProjectGlobals()
    callEverywhere("_ZN2qx3com20restoreRegistrationsEv");   // qx::com::restoreRegistrations()
    callEverywhere("_ZN2qx6native18unloadLibraryStateEv");  // qx::native::unloadLibraryState()
  }
  // Calls a function taking and returning nothing, looked up by name in the program and in
  // every library loaded, privately loaded ones too (by ProgID or by a test's own dlopen):
  // each copy found once. Nothing happens where no copy is loaded.
  static void callEverywhere(const char* name) {
    std::vector<std::string> objects;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name ? info->dlpi_name : "");
          return 0;
        },
        &objects);
    std::vector<void*> done;
    for (const std::string& object : objects) {
      void* handle = ::dlopen(object.empty() ? nullptr : object.c_str(), RTLD_LAZY | RTLD_NOLOAD);
      if (!handle) continue;
      void* f = ::dlsym(handle, name);
      if (f && std::find(done.begin(), done.end(), f) == done.end()) {
        done.push_back(f);
        reinterpret_cast<void (*)()>(f)();
      }
      ::dlclose(handle);
    }
  }
  // A case that ended the application (QCoreApplication::exit, as the program's end does)
  // leaves every later event loop returning at once; the application's own loop, run for a
  // moment, clears that, as a new process starts without it. Both loops deliver nothing but
  // their own calls and the deletions asked for: what else the cases before left queued is
  // dropped, never run.
  static void reopenEventLoops() {
    QObject own;
    struct Drop : QObject {
      QObject* own = nullptr;
      bool eventFilter(QObject* to, QEvent* event) override {
        return to != own && event->type() != QEvent::DeferredDelete;
      }
    } drop;
    drop.own = &own;
    qApp->installEventFilter(&drop);
    bool ran = false;
    QEventLoop probe;
    QTimer::singleShot(0, &own, [&] {
      ran = true;
      probe.quit();
    });
    probe.exec();  // returns at once, running nothing, while the application is ending
    if (!ran) {
      QTimer::singleShot(0, &own, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    qApp->removeEventFilter(&drop);
  }
  void restore() {
    QDir::setCurrent(folder_);
    ::clearenv();
    for (const std::string& entry : environment_) {
      const size_t eq = entry.find('=');
      if (eq != std::string::npos) ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
    QCoreApplication::setApplicationName(names_[0]);
    QCoreApplication::setOrganizationName(names_[1]);
    QCoreApplication::setOrganizationDomain(names_[2]);
    QCoreApplication::setApplicationVersion(names_[3]);
  }

  bool saved_ = false;
  QString folder_;
  std::vector<std::string> environment_;
  QStringList names_;
};

}  // namespace

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  // Tests never need a display; test listing runs without CTest's environment too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases needs no Qt: the build lists every program as it links it.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  ::testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
  TestApp app(argc, argv);
  const int result = RUN_ALL_TESTS();
  // A run whose every case skipped itself (a server that is not there) is reported as skipped.
  const auto* unit = ::testing::UnitTest::GetInstance();
  if (result == 0 && unit->test_to_run_count() > 0 && unit->skipped_test_count() == unit->test_to_run_count())
    return 77;
  return result;
}
