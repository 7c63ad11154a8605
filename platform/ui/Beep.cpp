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
  QApplication::beep();
}

int beepCount() { return beeps(); }

}  // namespace qx::ui
