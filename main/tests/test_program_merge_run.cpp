// The merge command as a user finds it in the real program, in this process: the process entry
// with every start-up phase, the program's services and engine libraries, and a copy of the
// sample (two workspaces). The Tools menu is opened and left open while the main window's timers
// run (they apply the tools' pending states to the open menu), then Workspace Merge is read and
// its entry opens the merge dialog.
#include "main/tests/ProgramFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/ToolStates.h"

#include <QComboBox>

namespace qx::main::test {
namespace {

class ProgramMergeRunTest : public ProgramFixture {
 protected:
  // The entries of a menu after it has stayed open for a while, by the texts shown.
  static QMap<QString, QAction*> openFor(QMenu* menu, const QPoint& at) {
    menu->popup(at);
    settle(600);
    QMap<QString, QAction*> entries;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) entries.insert(plain(a->text()), a);
    return entries;
  }
  // Why a tool of the main window is off ("" when on).
  static std::string why(const QString& tool) {
    const qx::com::Ptr<QXToolbarTool> t = MainTool(tool);
    return t ? t->DisabledReason().toStdString() : std::string("no tool");
  }
};

TEST_F(ProgramMergeRunTest, ToolsWorkspaceMergeStaysOfferedAndOpensTheMergeDialog) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  QAction* tools = menuItem(window, {"Tools"});
  ASSERT_TRUE(tools && tools->menu());
  const QPoint at = window->mapToGlobal(QPoint(20, 20));

  // Opened twice: the first opening enables the pop-up, the timer's pass must not take it back.
  QMap<QString, QAction*> entries = openFor(tools->menu(), at);
  tools->menu()->hide();
  entries = openFor(tools->menu(), at);
  QAction* merge = entries.value(QStringLiteral("Workspace Merge"));
  ASSERT_NE(merge, nullptr) << menuDump(window);
  EXPECT_TRUE(merge->isEnabled()) << "Tools > Workspace Merge is off: " << why(QStringLiteral("QXIDM_420"));
  ASSERT_TRUE(merge->menu());
  QMap<QString, QAction*> mergeEntries = openFor(merge->menu(), at + QPoint(200, 0));
  QAction* start = mergeEntries.value(QStringLiteral("Start Merge..."));
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->isEnabled()) << "Start Merge... is off: " << why(QStringLiteral("QXIDM_421"));
  merge->menu()->hide();
  tools->menu()->hide();

  // The entry opens the merge dialog over the sample's two workspaces.
  QStringList offered;
  script[QStringLiteral("frmWorkspaceMerge")] = [&offered](QDialog* d) {
    for (const char* box : {"workspaceA", "workspaceB"})
      if (auto* combo = d->findChild<QComboBox*>(QLatin1String(box)))
        for (int i = 0; i < combo->count(); ++i) offered << QLatin1String(box) + u':' + combo->itemText(i);
    saveShot(d, QStringLiteral("merge-dialog.png"));
    d->reject();
  };
  start->trigger();
  settle(200);
  EXPECT_TRUE(dialogs.contains(QStringLiteral("frmWorkspaceMerge"))) << dialogs.join(u' ').toStdString();
  EXPECT_EQ(offered, QStringList({"workspaceA:Master", "workspaceA:Master\\Returns Proposal", "workspaceB:Master",
                                  "workspaceB:Master\\Returns Proposal"}));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

}  // namespace
}  // namespace qx::main::test
