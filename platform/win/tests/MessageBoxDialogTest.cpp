// The GUI presenter: the dialog offers the style's buttons, with its default and escape
// buttons, and answers with the button's code.
#include "platform/win/MessageBoxDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qx::win;

namespace {

// Runs `action` on the dialog once it is shown.
void whenShown(std::function<void(QMessageBox*)> action) {
  // The timer is on the heap because it has to outlive this call: it fires later, inside the event
  // loop that runs while MsgBox waits for its answer.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before the action, so the action runs once; deleteLater, since the timer is still
      // emitting the signal that runs this lambda.
      timer->stop();
      timer->deleteLater();
      action(box);
    }
  });
  timer->start(10);
}

void press(QMessageBox* box, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  // The focus widget is looked up anew for the release, as the press may have moved the focus.
  QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &up);
}

}  // namespace

TEST(MessageBoxDialog, ButtonsDefaultAndEscape) {
  installMessageBoxDialog();
  QList<int> buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  whenShown([&](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) buttons << int(box->standardButton(b));
    icon = box->icon();
    title = box->windowTitle();
    box->defaultButton()->click();
  });
  EXPECT_EQ(MsgBox("Save?", vbYesNoCancel + vbQuestion + vbDefaultButton2, "Modelhall"), vbNo);
  // The order of buttons() is not what is tested, so the list is sorted by value to match Yes, No,
  // Cancel.
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, QList<int>({QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}));
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(title, "Modelhall");

  whenShown([](QMessageBox* box) { press(box, Qt::Key_Escape); });
  EXPECT_EQ(MsgBox("Retry?", vbRetryCancel + vbCritical), vbCancel);

  whenShown([](QMessageBox* box) {
    box->button(QMessageBox::Ignore)->click();
  });
  EXPECT_EQ(MsgBox("Problem", vbAbortRetryIgnore + vbExclamation), vbIgnore);
  // The presenter outlasts the test; clearing it lets later tests record their boxes instead of
  // opening dialogs.
  MessageBoxService::setPresenter({});
}
