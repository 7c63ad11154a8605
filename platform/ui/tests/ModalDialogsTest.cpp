// Modal display answered by a test through the dialog's widgets, and the offscreen guard.
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(ModalDialogs, AHandlerAnswersTheDialogThroughItsWidgets) {
  QWidget owner;
  owner.show();
  // Declared after owner and so destroyed first. If the dialog is still a child of owner at the
  // end, the other order would make owner's destructor delete an object on the stack.
  QDialog dialog;
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setObjectName(QStringLiteral("cmdOK"));
  // The button only hides the dialog and calls neither accept nor reject, so showModal must also
  // return when the dialog is merely hidden.
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::hide);
  bool wasModal = false;
  QWidget* parentSeen = nullptr;
  // The handler has to be registered before showModal, which returns only once the dialog is
  // closed. It runs within that call, so the locals it captures by reference are still alive.
  onNextModalDialog([&](QDialog* d) {
    wasModal = QApplication::activeModalWidget() == d;
    parentSeen = d->parentWidget();
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  showModal(&dialog, &owner);
  EXPECT_TRUE(wasModal);
  // The dialog was made without a parent; showModal gives it the owner, and it stays a window of
  // its own.
  EXPECT_EQ(parentSeen, &owner);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.isWindow());
  // The handler was used up by this one dialog.
  EXPECT_EQ(pendingModalHandlers(), 0);
}

TEST(ModalDialogs, WithoutAHandlerTheOffscreenDialogIsRejected) {
  QDialog dialog;
  EXPECT_EQ(showModal(&dialog), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
