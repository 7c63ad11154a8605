// Tools > Compare with Workspace in the real program: the sample open, a second workspace whose
// copy of the open diagram has a symbol moved and a definition renamed; the diagram compared
// with it lists the moved symbol and its place, not what lies outside the diagram.
#include "main/tests/ProgramFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace qx::main::test {
namespace {

// Drives the comparison through the program's own explorer, menus and dialogs, changing the second
// workspace directly by SQL beforehand. The handlers put in script under a dialog's name act as
// the user when that dialog appears, so they must be in place before the menu action is triggered.
// The comparison handler copies the result tree into a list of strings, which the test checks once
// the action has run.
class ProgramCompareTest : public ProgramFixture {};

TEST_F(ProgramCompareTest, CompareWithWorkspaceListsWhatDiffersInTheOpenDiagram) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr);

  // The diagram opened from the explorer.
  engine::QXTreeBrowser* tree = shownExplorerTree();
  ASSERT_NE(tree, nullptr);
  const QModelIndex diagram = findItem(tree, 1);
  ASSERT_TRUE(diagram.isValid());
  const QString diagramName = tree->model()->node(diagram)->name;
  const qint32 diagramId = tree->model()->node(diagram)->ddId;
  tree->selectIndex(diagram);
  // Scrolled into view first, because visualRect gives viewport coordinates and a row out of view
  // would put the clicks outside the visible area.
  tree->view()->scrollTo(diagram);
  const QPoint at = tree->view()->visualRect(diagram).center();
  QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  settle(300);
  QMdiArea* area = window->findChild<QMdiArea*>();
  ASSERT_TRUE(area && area->activeSubWindow()) << "no diagram window";

  // A second workspace: one symbol of the diagram moved there, one definition renamed.
  engine::Error err;
  const qint32 here = ency->currentWorkspace();
  const qint32 other = ency->createWorkspace(here, QStringLiteral("Proposal"), {}, &err);
  ASSERT_NE(other, 0) << err.message.toStdString();
  const QList<qint32> symbols = ency->store().symbolsOf(diagramId);
  ASSERT_FALSE(symbols.isEmpty());
  // The WID condition limits the move to the new workspace's copy; the row of the current
  // workspace keeps its X, and that gap is the one difference expected below.
  ASSERT_TRUE(ency->connection().exec(QStringLiteral("UPDATE SymbolData SET X = X + 80 WHERE ddId = ? AND WID = ?"),
                                      {symbols.first(), other}, &err));
  // This rename is the counter-check: it must add no row to the result.
  const qint32 definition = ency->store().find(engine::ItemFilter{3, 0, {}, 0}).first();
  ASSERT_TRUE(ency->connection().exec(QStringLiteral("UPDATE Entity SET Name = Name || ' 2' WHERE ddId = ? AND WID = ?"),
                                      {definition, other}, &err));

  script[QStringLiteral("frmSelectWorkspaces")] = [&](QDialog* d) {
    auto* list = d->findChild<QTreeWidget*>(QStringLiteral("workspaces"));
    for (QTreeWidgetItem* item : list->findItems(QStringLiteral("Proposal"), Qt::MatchExactly | Qt::MatchRecursive))
      item->setCheckState(0, Qt::Checked);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  };
  QStringList shown;
  // Fills shown by reference while the action runs, then closes the dialog.
  script[QStringLiteral("frmComparison")] = [&](QDialog* d) {
    auto* differences = d->findChild<QTreeWidget*>(QStringLiteral("differences"));
    ASSERT_NE(differences, nullptr);
    // The iterator visits a parent before its children, so the rows arrive from the heading down
    // to the detail.
    for (QTreeWidgetItemIterator it(differences); *it; ++it) {
      QStringList cells;
      for (int c = 0; c < (*it)->columnCount(); ++c) cells << (*it)->text(c);
      // Empty cells keep their separators: a row whose third column is the first with text becomes
      // "||Position|...".
      shown << cells.join(u'|');
    }
    saveShot(d, "compare-workspace.png");
    d->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
  };
  // Tools > Compare > Compare with Workspace...
  QAction* comparePopup = menuAction(window, "Tools", "Compare");
  ASSERT_TRUE(comparePopup && comparePopup->menu()) << menuDump(window);
  // The popup is never opened on screen, so its signal is sent by hand to let connected slots
  // update the actions before they are read.
  emit comparePopup->menu()->aboutToShow();
  QAction* compare = nullptr;
  QStringList offered;
  for (QAction* a : comparePopup->menu()->actions()) {
    offered << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    // text() returns a copy, so stripping the mnemonic mark leaves the action's own label alone.
    if (a->text().remove(u'&') == u"Compare with Workspace...") compare = a;
  }
  ASSERT_TRUE(compare && compare->isEnabled()) << offered.join(", ").toStdString();
  compare->trigger();
  settle(300);
  EXPECT_TRUE(dialogs.contains(QStringLiteral("frmSelectWorkspaces"))) << dialogs.join(",").toStdString();
  ASSERT_TRUE(dialogs.contains(QStringLiteral("frmComparison")))
      << dialogs.join(",").toStdString() << " messages: " << messages.join(" | ").toStdString();
  // Heading, changed symbol, changed property; a fatal check, since the lines below index all
  // three.
  ASSERT_EQ(shown.size(), 3) << shown.join("\n").toStdString();
  EXPECT_TRUE(shown[0].contains(QStringLiteral("\"%1\"").arg(diagramName))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(u"\"Proposal\": 1 difference")) << shown[0].toStdString();
  EXPECT_TRUE(shown[1].startsWith(u"Changed|")) << shown[1].toStdString();
  EXPECT_TRUE(shown[2].startsWith(u"||Position|")) << shown[2].toStdString();
  area->closeAllSubWindows();
  settle(200);
}

}  // namespace
}  // namespace qx::main::test
