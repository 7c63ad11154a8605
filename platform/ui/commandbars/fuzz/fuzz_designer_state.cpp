// libFuzzer target: the input as a designer state. What loads saves to a state that loads
// again and saves to the same text; raised errors are the answer to text that is no state.
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/com/ComError.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qx::ui::CommandBars;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The load problems each input logs would only slow the run down.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "fuzz_designer_state";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  auto bars = qx::com::makePtr<CommandBars>();
  try {
    bars->LoadStateFromXMLString(text, QString());
  } catch (const qx::com::ComError&) {
    return 0;
  }
  const QString saved = bars->SaveStateToXMLString(QString());
  auto again = qx::com::makePtr<CommandBars>();
  try {
    again->LoadStateFromXMLString(saved, QString());
  } catch (const qx::com::ComError& e) {
    std::fprintf(stderr, "a saved state does not load: %s\n", e.description().toUtf8().constData());
    std::abort();
  }
  if (again->SaveStateToXMLString(QString()) != saved) {
    std::fprintf(stderr, "a saved state loads as another one\n");
    std::abort();
  }
  return 0;
}
