// The prompt service: recorded and scripted without a presenter (cancelled when nothing is
// queued), and the Qt input and list dialogs worked through their widgets.
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class PromptDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { PromptService::reset(); }
  // The presenter and the handlers outlive a test. A presenter left behind would answer the next
  // test's prompts, which would then not be recorded, and an unused handler would be run on some
  // later dialog.
  void TearDown() override {
    PromptService::setPresenter({});
    PromptService::reset();
    clearModalHandlers();
  }
  // The numbers 1, 3 and 4 differ from the positions 0, 1 and 2, so an answer that gave the row
  // instead of the number would be noticed. The initial entry is named by its text.
  static PromptRequest listRequest() {
    PromptRequest r;
    r.kind = PromptRequest::List;
    r.caption = QStringLiteral("Styles");
    r.prompt = QStringLiteral("Choose:");
    r.initial = QStringLiteral("B");
    r.okText = QStringLiteral("OK");
    r.cancelText = QStringLiteral("Cancel");
    r.items = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 3}, {QStringLiteral("C"), 4}};
    return r;
  }
};

TEST_F(PromptDialogsTest, WithoutAPresenterCallsAreRecordedAndAnsweredInOrderThenCancelled) {
  // Answers are taken in the order they were queued: the typed one meets the input request and the
  // chosen one the list request.
  PromptService::queueTyped(QStringLiteral("Note"));
  PromptService::queueChosen(QStringLiteral("B"), 3);
  PromptRequest input;
  input.caption = QStringLiteral("Styles");
  input.prompt = QStringLiteral("Name:");
  const PromptAnswer first = PromptService::show(input);
  EXPECT_TRUE(first.confirmed);
  EXPECT_EQ(first.text, "Note");
  const PromptAnswer second = PromptService::show(listRequest());
  EXPECT_TRUE(second.confirmed);
  EXPECT_EQ(second.number, 3);
  const PromptAnswer third = PromptService::show(input);  // nothing queued: Escape
  EXPECT_FALSE(third.confirmed);
  EXPECT_EQ(third.text, "");

  const QList<PromptRecord> record = PromptService::recorded();
  // The cancelled call is recorded as well, with its unconfirmed answer.
  ASSERT_EQ(record.size(), 3);
  EXPECT_EQ(record[0].request.prompt, "Name:");
  EXPECT_EQ(record[1].request.kind, PromptRequest::List);
  EXPECT_EQ(record[1].request.items.size(), 3);
  EXPECT_FALSE(record[2].answer.confirmed);
  PromptService::reset();
  EXPECT_TRUE(PromptService::recorded().isEmpty());
}

TEST_F(PromptDialogsTest, ThePresenterAnswersAndNothingIsRecorded) {
  // The presenter sends the prompt back as the text, so "Choose:" below shows that it was given
  // the request itself.
  PromptService::setPresenter([](const PromptRequest& r) { return PromptAnswer{true, r.prompt, 7}; });
  EXPECT_TRUE(PromptService::hasPresenter());
  EXPECT_EQ(PromptService::show(listRequest()).text, "Choose:");
  EXPECT_TRUE(PromptService::recorded().isEmpty());
}

TEST_F(PromptDialogsTest, TheInputDialogGivesTheTypedTextOrCancel) {
  PromptRequest r;
  r.caption = QStringLiteral("Styles");
  r.prompt = QStringLiteral("Name of the new text style:");
  r.okText = QStringLiteral("Store");
  r.cancelText = QStringLiteral("Never mind");
  QString title, okText, cancelText, label;
  // This runs while showPromptDialog is waiting. The captions are copied out here because the
  // widgets can be asked only while the dialog exists.
  onNextModalDialog([&](QDialog* d) {
    title = d->windowTitle();
    label = d->findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
    okText = d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->text();
    cancelText = d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text();
    d->findChild<QLineEdit*>(QStringLiteral("txtInput"))->setText(QStringLiteral(" Note "));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  const PromptAnswer typed = showPromptDialog(r);
  EXPECT_TRUE(typed.confirmed);
  EXPECT_EQ(typed.text, " Note ") << "as typed: the caller decides what it accepts";
  EXPECT_EQ(title, "Styles");
  EXPECT_EQ(label, r.prompt);
  EXPECT_EQ(okText, "Store");
  EXPECT_EQ(cancelText, "Never mind");

  // A handler serves one dialog, so the second one needs its own. Text is typed before Cancel to
  // show that it does not count as an answer.
  onNextModalDialog([](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("txtInput"))->setText(QStringLiteral("Note"));
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  EXPECT_FALSE(showPromptDialog(r).confirmed);
}

TEST_F(PromptDialogsTest, TheListDialogStartsOnTheInitialEntryAndGivesTheChosenNumber) {
  QString startedOn;
  onNextModalDialog([&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>(QStringLiteral("lstItems"));
    // The current item can be null when no entry matches the initial text; an empty string then
    // makes the comparison fail without a crash.
    startedOn = list->currentItem() ? list->currentItem()->text() : QString();
    // Row 2 is "C", whose number is 4.
    list->setCurrentRow(2);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  // From here PromptService::show opens the Qt dialog instead of taking queued answers. The
  // handler above still reaches it, and TearDown takes the presenter out again.
  installPromptDialogs();
  const PromptAnswer chosen = PromptService::show(listRequest());
  EXPECT_EQ(startedOn, "B");
  EXPECT_TRUE(chosen.confirmed);
  EXPECT_EQ(chosen.text, "C");
  EXPECT_EQ(chosen.number, 4);

  // Confirmed with nothing chosen is no choice.
  PromptRequest r = listRequest();
  // No entry has this text, so the dialog does not start on a matching one. Clearing the selection
  // as well makes sure nothing is chosen when OK is clicked.
  r.initial = QStringLiteral("none of them");
  onNextModalDialog([](QDialog* d) {
    d->findChild<QListWidget*>(QStringLiteral("lstItems"))->clearSelection();
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  EXPECT_FALSE(PromptService::show(r).confirmed);
}

}  // namespace
