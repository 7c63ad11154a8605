// Manage Workspaces in the real program: a sample whose workspace tree has a baseline shows the
// command; the workspace component's dialog makes a workspace below the top one and marks it a
// baseline, and the encyclopedia has it so afterwards.
#include "main/tests/ProgramFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace qx::main::test {
namespace {

class ProgramWorkspacesTest : public ProgramFixture {};

TEST_F(ProgramWorkspacesTest, ManageWorkspacesMakesAWorkspaceAndMarksItABaseline) {
  // The sample gets a baseline workspace before the program opens it: the command is shown then.
  {
    engine::Error err;
    std::unique_ptr<engine::Encyclopedia> ency = engine::Encyclopedia::open(sample, {}, &err);
    ASSERT_TRUE(ency) << err.message.toStdString();
    const qint32 release = ency->createWorkspace(ency->currentWorkspace(), QStringLiteral("Release 1"), {}, &err);
    ASSERT_NE(release, 0) << err.message.toStdString();
    ASSERT_TRUE(ency->setWorkspaceBaseline(release, 1, &err)) << err.message.toStdString();
  }
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  const qx::com::Ptr<QXToolbarTool> manage = state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_814"));
  ASSERT_TRUE(manage);
  ASSERT_TRUE(manage->Visible() && manage->Enabled()) << manage->DisabledReason().toStdString();

  engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr);
  const QString top = ency->workspaces().first().name;
  QStringList listed;
  qx::ui::PromptService::setPresenter(qx::ui::showPromptDialog);  // offscreen the program answers prompts itself
  const auto quietPrompts = qScopeGuard([] { qx::ui::PromptService::setPresenter({}); });
  script[QStringLiteral("dlgPromptInput")] = [](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("txtInput"))->setText(QStringLiteral("Review"));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  };
  script[QStringLiteral("frmManageWorkspaces")] = [&](QDialog* d) {
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("workspaces"));
    const auto choose = [&](const QString& text) {
      const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
      if (!found.isEmpty()) tree->setCurrentItem(found.first());
      return !found.isEmpty();
    };
    EXPECT_TRUE(choose(top));
    d->findChild<QPushButton*>(QStringLiteral("cmdNew"))->click();
    EXPECT_TRUE(choose(QStringLiteral("Review")));
    d->findChild<QPushButton*>(QStringLiteral("cmdBaseline"))->click();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) listed << (*it)->text(0);
    saveShot(d, "manage-workspaces.png");
    d->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
  };
  manage->Control()->Execute();
  settle(200);
  EXPECT_TRUE(dialogs.contains(QStringLiteral("frmManageWorkspaces"))) << dialogs.join(u',').toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("Release 1 (baseline 1)"))) << listed.join(u',').toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("Review (baseline 2)"))) << listed.join(u',').toStdString();
  bool found = false;
  for (const engine::Workspace& w : ency->workspaces())
    if (w.name == u"Review") found = w.baseline == 2;
  EXPECT_TRUE(found) << "no workspace Review marked as the second baseline";
}

}  // namespace
}  // namespace qx::main::test
