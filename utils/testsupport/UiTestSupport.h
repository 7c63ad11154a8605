#pragma once
// Shared pieces of the window tests: the fixture (utilities test set-up, a font library whose
// answers the test sets, no leftover dialog handlers or message boxes) and screenshots.
#include "utils/testsupport/UtilsTestSupport.h"

#include <QString>

class QDialog;
class QWidget;

namespace qx::utils::test {

struct FakeFonts {
  static QString path();
  // apply: what bApplyFontLocalisation answers; result: GetQXFont's code (0 gives the font);
  // terminate: whether the name is NUL-terminated.
  static void set(int apply, int result, const char* name, int size, bool terminate = true);
  static int calls();
};

// Writes the window's look to <test root>/shots/<name>.png and, when $QX_SCREENSHOT_DIR is
// set, there too (for looking at them after the run). Returns the first path.
QString screenshot(QWidget* window, const QString& name);

// A descendant widget by object name; fails the test when there is none.
template <class T>
T* child(QWidget* parent, const char* name);

class UiTest : public UtilsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace qx::utils::test

#include <QWidget>

template <class T>
T* qx::utils::test::child(QWidget* parent, const char* name) {
  T* w = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}
