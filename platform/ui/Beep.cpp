#include "platform/ui/Beep.h"

#include <QApplication>

namespace qx::ui {
namespace {

int& beeps() {
  static int count = 0;
  return count;
}

}  // namespace

void beep() {
  ++beeps();
  // A process without a GUI application (a macro run from the command line) only counts it.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int beepCount() { return beeps(); }

}  // namespace qx::ui
