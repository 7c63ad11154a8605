// libFuzzer target: the input as a docking layout text. What it loads (a damaged text loads
// what it can) saves to a text that loads again, whole, and saves to the same text.
#include "platform/ui/docking/DockingControl.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qx::ui::DockingControl;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The load problems each input logs would only slow the run down.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "fuzz_docking_layout";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  auto control = qx::com::makePtr<DockingControl>();
  control->LoadStateFromString(text);  // a damaged text loads what it can
  const QString saved = control->SaveStateToString();
  auto again = qx::com::makePtr<DockingControl>();
  if (!again->LoadStateFromString(saved) && control->Count() > 0) {
    std::fprintf(stderr, "a saved layout does not load\n");
    std::abort();
  }
  if (again->SaveStateToString() != saved) {
    std::fprintf(stderr, "a saved layout loads as another one\n");
    std::abort();
  }
  return 0;
}
