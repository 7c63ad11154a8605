// Window handles: one registry in the window range, reused only after a full cycle, stale handles find nothing; texts, user data,
// properties and the enumeration of windows and controls.
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/HandleTable.h"
#include "platform/com/Object.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;

namespace {

// The button is a child of the form, so the single delete below destroys both widgets. Everything
// after it asks through handles whose widgets are gone and expects empty answers, not errors.
TEST(WindowHandles, HandlesAreStableUniqueAndGoStaleWithTheirWidget) {
  auto* form = new QDialog;
  auto* button = new QPushButton(QStringLiteral("OK"), form);
  const HWND h = handleOf(form);
  const HWND hb = handleOf(button);
  EXPECT_NE(h, 0u);
  EXPECT_NE(h, hb);
  // Under 0x80000000 a handle stays positive as a signed 32-bit number, which is how hb is passed
  // to widgetFromVariant below.
  EXPECT_LT(h, 0x80000000u);
  // Window handles have their own range: no other kind of handle is ever a window.
  EXPECT_TRUE(qx::com::HandleRanges::Window.contains(h));
  EXPECT_TRUE(qx::com::HandleRanges::Window.contains(hb));
  EXPECT_EQ(handleOf(form), h);
  EXPECT_EQ(windowFromHandle(h), form);
  EXPECT_EQ(widgetFromVariant(QVariant(qint32(hb))), button);
  // An object reference leads straight to its widget, with no handle number involved.
  EXPECT_EQ(widgetFromVariant(qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(form)))), form);
  EXPECT_EQ(widgetFromVariant(QVariant(QStringLiteral("1"))), nullptr);  // a text is no handle
  // The user data and the property are set so that the checks after the delete can show they went
  // with the window.
  setWindowUserData(h, 42);
  setWindowProperty(h, QStringLiteral("MinWidth"), 300);
  // The name was stored as "MinWidth", so this lookup also shows that case does not matter.
  EXPECT_EQ(windowProperty(h, QStringLiteral("minwidth")).toInt(), 300);

  delete form;
  EXPECT_EQ(windowFromHandle(h), nullptr);
  EXPECT_EQ(windowFromHandle(hb), nullptr);
  EXPECT_EQ(windowText(h), QString());
  EXPECT_EQ(windowUserData(h), 0);
  EXPECT_FALSE(setWindowText(h, QStringLiteral("x")));
  EXPECT_FALSE(windowProperty(h, QStringLiteral("MinWidth")).isValid());
  // A new widget never gets an old handle.
  QWidget other;
  // hb is the later of the two handles taken above, so a value greater than hb cannot repeat
  // either of them.
  EXPECT_GT(handleOf(&other), hb);
  EXPECT_EQ(windowFromHandle(0), nullptr);
}

TEST(WindowHandles, TextsOfWindowsAndControls) {
  QDialog form;
  form.setWindowTitle(QStringLiteral("Caption"));
  auto* label = new QLabel(QStringLiteral("Label"), &form);
  auto* edit = new QLineEdit(QStringLiteral("Edit"), &form);
  auto* button = new QPushButton(QStringLiteral("&OK"), &form);
  EXPECT_EQ(windowText(handleOf(&form)), QStringLiteral("Caption"));
  EXPECT_EQ(windowText(handleOf(label)), QStringLiteral("Label"));
  EXPECT_EQ(windowText(handleOf(edit)), QStringLiteral("Edit"));
  // The ampersand that marks the shortcut letter is part of the text and is not stripped.
  EXPECT_EQ(windowText(handleOf(button)), QStringLiteral("&OK"));
  EXPECT_TRUE(setWindowText(handleOf(&form), QStringLiteral("New")));
  EXPECT_TRUE(setWindowText(handleOf(edit), QStringLiteral("typed")));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New"));
  EXPECT_EQ(edit->text(), QStringLiteral("typed"));

  // QList compares element by element, so this fixes the order as well: children come in the order
  // they were created.
  EXPECT_EQ(childWindows(handleOf(&form)), QList<HWND>({handleOf(label), handleOf(edit), handleOf(button)}));
  EXPECT_EQ(windowClassName(handleOf(button)), QStringLiteral("QPushButton"));
  // Without this property a window answers with its Qt class name, as the button does above; with
  // it, the property's text wins.
  form.setProperty(kWindowClassProperty, QStringLiteral("frmTest"));
  EXPECT_EQ(windowClassName(handleOf(&form)), QStringLiteral("frmTest"));
  EXPECT_TRUE(topLevelWindows().contains(handleOf(&form)));
  EXPECT_FALSE(topLevelWindows().contains(handleOf(button)));
}

TEST(WindowHandles, UserDataAndCentringOnTheOwner) {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  QWidget dialog;
  dialog.resize(100, 50);
  const HWND h = handleOf(&dialog);
  // The setter returns the value it replaces: 0 when nothing was set, then 7 once -1 takes its
  // place.
  EXPECT_EQ(setWindowUserData(h, 7), 0);
  EXPECT_EQ(setWindowUserData(h, -1), 7);
  EXPECT_EQ(windowUserData(h), -1);
  centreOnOwner(&dialog, &owner);
  // Neither widget is shown, so no frame adds to the sizes. The owner covers 100..499 by 100..399
  // with its centre at (299, 249), which the 100 by 50 dialog reaches from (250, 225).
  EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());
}

// A window that takes messages, as the diagram view does.
class MessageTaker : public QWidget {
  Q_OBJECT
 public:
  QByteArray text;
  // Q_INVOKABLE enters the method in the meta-object, so it can be found by name on a plain
  // QWidget pointer. Without it this class would look like the plain widget in the test below.
  Q_INVOKABLE qint64 windowMessage(quint32 message, qint64 wParam, qint64 lParam) {
    // lParam carries the address of a null-terminated text. The bytes are copied, so the text
    // outlives the sender's buffer.
    text = QByteArray(reinterpret_cast<const char*>(lParam));
    // The sum shows that both numbers arrived and that the result came back: 0x402 + 12 is 1038.
    return qint64(message) + wParam;
  }
};

TEST(WindowHandles, SendMessageCallsTheWindowDirectly) {
  MessageTaker taker;
  char buffer[] = "Order";
  EXPECT_EQ(sendMessage(handleOf(&taker), 0x402, 12, reinterpret_cast<qintptr>(buffer)), 0x402 + 12);
  EXPECT_EQ(taker.text, QByteArray("Order"));
  QWidget plain;
  EXPECT_EQ(sendMessage(handleOf(&plain), 0x402, 12, reinterpret_cast<qintptr>(buffer)), 0) << "no message member";
  // The taker is destroyed when the lambda returns, so only the number of its handle is left.
  const HWND gone = [] {
    MessageTaker brief;
    return handleOf(&brief);
  }();
  EXPECT_EQ(sendMessage(gone, 0x402, 12, reinterpret_cast<qintptr>(buffer)), 0) << "a stale handle";
  EXPECT_EQ(sendMessage(0, 0x402, 0, 0), 0);
}

TEST(Twips, ConvertAtTheScreenResolution) {
  const double tpp = twipsPerPixelX();
  EXPECT_GT(tpp, 0);
  EXPECT_EQ(pixelsX(100 * tpp), 100);
  EXPECT_DOUBLE_EQ(twipsX(10), 10 * tpp);
  // An inch has 1440 twips, so a rectangle that wide measures exactly the screen's dots per inch,
  // for example 96 pixels.
  EXPECT_EQ(pixelRect(0, 0, 1440, 1440).width(), QGuiApplication::primaryScreen()->logicalDotsPerInchX());
}

}  // namespace

#include "WindowHandlesTest.moc"
