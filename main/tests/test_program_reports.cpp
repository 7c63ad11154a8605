// The named reports in the real program: the sample's reports listed in Tools > Reports, each
// run from there opening a grid window of its rows (the sorted listing of definitions, the
// relations of the item selected on a diagram, the diagrams with their symbols), and a report
// that needs a selection saying so on the status line when there is none.
#include "main/tests/ProgramFixture.h"

#include "main/display/frmDisplay.h"

#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/grid/Grid.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace qx::main::test {
namespace {

class ProgramReportsTest : public ProgramFixture {
 protected:
  QString statusLine() const {
    QString text;
    for (QLabel* panel : mainWindow()->statusBar()->findChildren<QLabel*>()) text += panel->text() + u'|';
    return text;
  }

  // Runs the report from Tools > Reports; the grid window it opened (null when none did).
  frmDisplay* run(const QString& report) {
    const QList<frmDisplay*> before = mainWindow()->findChildren<frmDisplay*>();
    // The tools the engine adds are turned on by the main window's next ticks.
    QAction* action = menuItem(mainWindow(), {"Tools", "Reports", report});
    for (int i = 0; i < 40 && action && !action->isEnabled(); ++i) {
      settle();
      action = menuItem(mainWindow(), {"Tools", "Reports", report});
    }
    if (!action || !action->isEnabled()) {
      ADD_FAILURE() << "no enabled Tools > Reports > " << report.toStdString() << ": "
                    << (action ? "off: " + action->toolTip().toStdString() + " " + action->statusTip().toStdString()
                               : std::string("not there"));
      return nullptr;
    }
    action->trigger();
    settle(200);
    for (frmDisplay* f : mainWindow()->findChildren<frmDisplay*>())
      if (!before.contains(f)) return f;
    return nullptr;
  }

  // The grid's shown rows below its header, each the texts of its visible columns joined by "|".
  static QStringList rows(frmDisplay* display) {
    QStringList out;
    qx::ui::Grid* g = display->fgGrid();
    for (int r = 0; r < g->Rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < g->Cols(); ++c)
        if (!g->ColHidden(c) && c > 0) cells << g->TextMatrix(r, c);
      out << cells.join(u'|');
    }
    return out;
  }
};

TEST_F(ProgramReportsTest, TheReportsMenuRunsTheSamplesReportsIntoGridWindows) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);

  // The menu lists the sample's three reports after the program's own report commands.
  QStringList listed;
  if (QAction* reports = menuItem(window, {"Tools", "Reports"}); reports && reports->menu())
    for (QAction* a : reports->menu()->actions())
      if (!a->isSeparator() && !plain(a->text()).isEmpty()) listed << plain(a->text());
  ASSERT_GE(listed.size(), 3);
  EXPECT_EQ(listed.mid(listed.size() - 3),
            (QStringList{"Items by Type", "Relations of the Selected Item", "Diagrams and Their Symbols"}))
      << listed.join(" | ").toStdString();

  // Items by type: every definition of the open workspace, by type name and then name, with its
  // description.
  frmDisplay* items = run("Items by Type");
  ASSERT_NE(items, nullptr) << statusLine().toStdString();
  const QStringList itemRows = rows(items);
  ASSERT_FALSE(itemRows.isEmpty());
  EXPECT_EQ(itemRows.first(), "Type|Name|Description");
  EXPECT_TRUE(itemRows.contains("Process|Order to Cash|From the customer's order to the payment received for it."))
      << itemRows.join('\n').toStdString();
  const QString definitions = readStore(sample, "SELECT COUNT(*) FROM Entity e JOIN Workspace w ON w.WID = e.WID "
                                                "WHERE e.Class = 3 AND w.Name = 'Master'");
  EXPECT_EQ(QString::number(itemRows.size() - 1), definitions);
  for (int r = 2; r < itemRows.size(); ++r) {
    const QStringList a = itemRows[r - 1].split('|'), b = itemRows[r].split('|');
    const int byType = a[0].compare(b[0], Qt::CaseInsensitive);
    EXPECT_TRUE(byType < 0 || (byType == 0 && a[1].compare(b[1], Qt::CaseInsensitive) <= 0))
        << "row " << r << ": " << itemRows[r - 1].toStdString() << " before " << itemRows[r].toStdString();
  }
  saveShot(window, "reports-items-by-type.png");

  // The relations report without a selection: no window, the status line says why.
  EXPECT_EQ(run("Relations of the Selected Item"), nullptr);
  EXPECT_TRUE(statusLine().contains("lists nothing")) << statusLine().toStdString();

  // With ERP selected on the application diagram: its relations, each with the item reached.
  engine::QXTreeBrowser* tree = shownExplorerTree();
  ASSERT_NE(tree, nullptr);
  const QModelIndex diagram = findItem(tree, 1, "Order Platform");
  ASSERT_TRUE(diagram.isValid());
  tree->view()->scrollTo(diagram);
  const QPoint at = tree->view()->visualRect(diagram).center();
  QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  settle(300);
  QMdiSubWindow* diagramWindow = window->findChild<QMdiArea*>()->activeSubWindow();
  ASSERT_NE(diagramWindow, nullptr);
  engine::DiagramView* view = diagramWindow->findChild<engine::DiagramView*>();
  ASSERT_NE(view, nullptr);
  qint32 erp = 0;
  for (const engine::DiagramSymbol& s : view->diagram()->document.symbols())
    if (s.record.item.name == "ERP" && !s.isLine()) erp = s.handle;
  ASSERT_NE(erp, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(erp).center());
  settle();
  ASSERT_EQ(view->diagram()->selection, QList<qint32>{erp});
  frmDisplay* relations = run("Relations of the Selected Item");
  ASSERT_NE(relations, nullptr) << statusLine().toStdString();
  const QStringList relationRows = rows(relations);
  for (const char* expected : {"ERP|Application System|Is Linked To|Reserve Stock|Task",
                               "ERP|Application System|Is Linked To|Send Invoice|Task",
                               "ERP|Application System|Is Contained In Asset|Order Platform Blueprint|Asset"})
    EXPECT_TRUE(relationRows.contains(expected)) << expected << "\n" << relationRows.join('\n').toStdString();

  // Diagrams and their symbols: each diagram's symbols beside it.
  frmDisplay* diagrams = run("Diagrams and Their Symbols");
  ASSERT_NE(diagrams, nullptr) << statusLine().toStdString();
  const QStringList diagramRows = rows(diagrams);
  EXPECT_EQ(diagramRows.first(), "Diagram|Diagram Type|Symbol|Symbol Type");
  EXPECT_TRUE(diagramRows.contains("Order Platform|Application Architecture|ERP|Application System"))
      << diagramRows.join('\n').toStdString();
  saveShot(window, "reports-diagrams-and-symbols.png");
}

}  // namespace
}  // namespace qx::main::test
