// The workspace component's manage dialog over the open encyclopedia, worked as a user would:
// a workspace made below another, marked a baseline and unmarked, deleted after the question;
// the refusals it explains; and the component refusing another encyclopedia than the open one.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/engine/components/WorkspaceLookup.h"
#include "platform/engine/tests/StoreTestSupport.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include "platform/ado/ConnectString.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Drives the manage dialog without a person at the screen. manage() queues a handler and calls the
// component; when the modal dialog opens, the handler finds its widgets by object name, clicks
// them and closes it. Name prompts and message boxes take their answers from queues, which must be
// filled before the click that needs them. Results are read from the encyclopedia itself and from
// the dialog's message label.
class WorkspaceManageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ency = newEncyclopedia(QStringLiteral("manage-%1.qxe")
                                    .arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(ency);
    ASSERT_TRUE(EngineState::instance().adoptEncyclopedia(std::move(ency)));
    // Setting the dialogs hands back the former ones, which TearDown puts in place again for the
    // tests that follow.
    previous_ = setConnectionDialogs(std::make_shared<WindowedConnectionDialogs>());
    // Both services are shared by the process. Answers or recorded boxes left by an earlier test
    // would upset the counts made here.
    qx::win::MessageBoxService::reset();
    qx::ui::PromptService::reset();
  }
  void TearDown() override {
    // A handler that was queued but not used, as in the last test, would otherwise open the way
    // into some later test's dialog.
    qx::ui::clearModalHandlers();
    setConnectionDialogs(previous_);
    EngineState::instance().reset();
  }
  static Encyclopedia& ency() { return *EngineState::instance().encyclopedia(); }
  static QString part() { return qx::ado::connectPartAfterBar(ency().connectionString()); }
  static std::optional<Workspace> named(const QString& name) {
    // The list is read from the encyclopedia at each call, so the result shows the stored state
    // and not what the dialog displays.
    for (const Workspace& w : ency().workspaces())
      if (w.name == name) return w;
    return std::nullopt;
  }
  // Runs the component's manage command with the dialog worked by `work`.
  static void manage(const std::function<void(QDialog*)>& work, const QString& connection = part()) {
    // The handler has to be queued first, because the call below does not return until the dialog
    // is closed. The default connection argument is evaluated at each call and needs an open
    // encyclopedia.
    qx::ui::onNextModalDialog([work](QDialog* d) {
      work(d);
      // A failed ASSERT in choose() leaves just that function, so the dialog still gets closed and
      // the test does not hang.
      d->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    WorkspaceLookup lookup;
    QVariant unused;
    lookup.ManageWorkspaces(QStringLiteral("ALICE"), connection, 0, unused);
  }
  static void choose(QDialog* d, const QString& text) {
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("workspaces"));
    // The search goes below the top level and compares the whole label. A baseline shows its
    // number there, so the text to look for changes with the workspace's state.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    tree->setCurrentItem(found.first());
  }
  static QPushButton* button(QDialog* d, const char* name) { return d->findChild<QPushButton*>(QLatin1String(name)); }
  static QString message(QDialog* d) { return d->findChild<QLabel*>(QStringLiteral("message"))->text(); }

  std::shared_ptr<ConnectionDialogs> previous_;
};

TEST_F(WorkspaceManageTest, MakesMarksAndDeletesWorkspaces) {
  const QString top = ency().workspaces().first().name;
  manage([&](QDialog* d) {
    choose(d, top);
    EXPECT_FALSE(button(d, "cmdDelete")->isEnabled()) << "the top workspace stays";
    // The blanks around the name are cut off: the workspace is looked up as "Design" right after
    // the click.
    qx::ui::PromptService::queueTyped(QStringLiteral("  Design  "));
    button(d, "cmdNew")->click();
    EXPECT_TRUE(named(QStringLiteral("Design")));
    // The new workspace is chosen and has nothing below it: it may go.
    EXPECT_TRUE(button(d, "cmdDelete")->isEnabled());
    choose(d, top);
    EXPECT_FALSE(button(d, "cmdDelete")->isEnabled()) << "a workspace with one below it stays";

    choose(d, QStringLiteral("Design"));
    button(d, "cmdBaseline")->click();
    EXPECT_EQ(named(QStringLiteral("Design"))->baseline, 1);
    // Marking changed the label, so the old text would no longer find the item.
    choose(d, QStringLiteral("Design (baseline 1)"));
    EXPECT_EQ(button(d, "cmdBaseline")->text(), QStringLiteral("Remove Baseline"));
    button(d, "cmdBaseline")->click();
    EXPECT_EQ(named(QStringLiteral("Design"))->baseline, 0);

    choose(d, QStringLiteral("Design"));
    // The click asks its question before it returns; the answer has to be waiting by then.
    qx::win::MessageBoxService::queueAnswer(qx::win::vbNo);
    button(d, "cmdDelete")->click();
    EXPECT_TRUE(named(QStringLiteral("Design"))) << "kept when the user says No";
    qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
    button(d, "cmdDelete")->click();
    EXPECT_FALSE(named(QStringLiteral("Design")));
    EXPECT_EQ(message(d), QString());
  });
  // Shows that the dialog did open. If it had not, none of the checks inside the handler would
  // have run and the test would pass empty.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
}

TEST_F(WorkspaceManageTest, SaysWhyAChangeWasRefused) {
  const QString top = ency().workspaces().first().name;
  manage([&](QDialog* d) {
    choose(d, top);
    // Three blanks are trimmed to nothing and count as a missing name, which is refused with a
    // message, unlike a cancelled prompt.
    qx::ui::PromptService::queueTyped(QStringLiteral("   "));
    button(d, "cmdNew")->click();
    EXPECT_EQ(message(d), QStringLiteral("A workspace needs a name."));
    EXPECT_EQ(ency().workspaces().size(), 1);
    // Cancelling the name changes nothing and says nothing.
    qx::ui::PromptService::queueCancel();
    choose(d, top);
    button(d, "cmdNew")->click();
    // The message from the refused blank name must be gone as well.
    EXPECT_EQ(message(d), QString());
    EXPECT_EQ(ency().workspaces().size(), 1);
  });
}

TEST_F(WorkspaceManageTest, AnotherEncyclopediaIsNotManagedHere) {
  // Queued in case the dialog opens after all: it would be dismissed and the test would go on to
  // fail at the pending count instead of waiting.
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  WorkspaceLookup lookup;
  QVariant unused;
  lookup.ManageWorkspaces(QStringLiteral("ALICE"), QStringLiteral("Provider=SQLite;Data Source=/elsewhere.qxe"), 0, unused);
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 1) << "no dialog was shown";
  // Stops the test here when no box was recorded, since first() below needs an entry.
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(qx::win::MessageBoxService::recorded().first().request.text,
            QStringLiteral("Only the workspaces of the open encyclopedia can be managed."));
}

}  // namespace
