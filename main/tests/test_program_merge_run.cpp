// The merge command as a user finds it in the real program, in this process: the process entry
// with every start-up phase, the program's services and engine libraries, and a copy of the
// sample (two workspaces). The Tools menu is opened and left open while the main window's timers
// run (they apply the tools' pending states to the open menu), then Workspace Merge is read and
// its entry opens the merge dialog.
#include "main/tests/ProgramFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/ToolStates.h"
#include "main/history/frmObjectHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
  // Tools > Workspace Merge > Start Merge..., with the menus opened as a user opens them.
  static QAction* startMergeEntry(QMainWindow* window) {
    QAction* tools = menuItem(window, {"Tools"});
    if (!tools || !tools->menu()) return nullptr;
    const QPoint at = window->mapToGlobal(QPoint(20, 20));
    QAction* merge = openFor(tools->menu(), at).value(QStringLiteral("Workspace Merge"));
    QAction* start = merge && merge->menu() ? openFor(merge->menu(), at + QPoint(200, 0)).value(QStringLiteral("Start Merge..."))
                                            : nullptr;
    if (merge && merge->menu()) merge->menu()->hide();
    tools->menu()->hide();
    return start;
  }
  static frmObjectHistory* historyPane() {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* pane = qobject_cast<frmObjectHistory*>(w)) return pane;
    return nullptr;
  }
  static qsizetype workspaceCount() { return engine::EngineState::instance().encyclopedia()->workspaces().size(); }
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

// Clone mode on the sample: the proposal's changes into the top workspace, on clones of both that
// take their places. Set up from the menu, merged from the history pane's Merge command; the
// dialog shown before the merge asks its question in its body.
TEST_F(ProgramMergeRunTest, AMergeOnClonesOfTheTopWorkspaceRunsToItsEndOnTheSample) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  const qsizetype before = workspaceCount();
  int shown = 0;
  QString question, title;
  script[QStringLiteral("frmWorkspaceMerge")] = [&](QDialog* d) {
    ++shown;
    auto* a = d->findChild<QComboBox*>(QStringLiteral("workspaceA"));
    auto* b = d->findChild<QComboBox*>(QStringLiteral("workspaceB"));
    a->setCurrentIndex(a->findText(QStringLiteral("Master\\Returns Proposal")));
    b->setCurrentIndex(b->findText(QStringLiteral("Master")));
    d->findChild<QLineEdit*>(QStringLiteral("mergeName"))->setText(QStringLiteral("Returns"));
    d->findChild<QCheckBox*>(QStringLiteral("cloneMode"))->setChecked(true);
    d->findChild<QCheckBox*>(QStringLiteral("switchToB"))->setChecked(true);
    if (auto* label = d->findChild<QLabel*>(QStringLiteral("question"))) question = label->text();
    title = d->windowTitle();
    saveShot(d, QStringLiteral("merge-dialog-%1.png").arg(shown));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  };
  QAction* start = startMergeEntry(window);
  ASSERT_TRUE(start && start->isEnabled()) << menuDump(window);
  start->trigger();
  settle(300);
  frmObjectHistory* pane = historyPane();
  ASSERT_NE(pane, nullptr) << dialogs.join(u' ').toStdString();
  ASSERT_TRUE(pane->MergeMode()) << "set-up refused: " << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_EQ(workspaceCount(), before + 2) << "a clone of each";

  pane->CommandBars_Execute(frmObjectHistory::CmdMergeRun);
  settle(300);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(question, FormatLocalString(LocalString(766), {0, 0, 0}));
  EXPECT_EQ(title, QStringLiteral("Merge Workspaces"));
  EXPECT_FALSE(pane->MergeMode()) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_EQ(workspaceCount(), before) << "the clones took the places of both";
}

}  // namespace
}  // namespace qx::main::test
