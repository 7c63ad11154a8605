// Opening and navigating in the real program: a diagram opened from Navigate > Open Diagram, a
// child diagram made for a task and opened from it, the way back to the parent, the history of
// Navigate Back and Forward, and the lists of where an item is used and what a change of it
// reaches, read from the grid windows they open. Changes are checked in the store after a save.
#include "main/tests/ProgramFixture.h"

#include "main/display/frmDisplay.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/grid/Grid.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace qx::main::test {
namespace {

class ProgramNavigationTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // The questions commands ask: the answer set for the caption, else the text they propose.
    qx::ui::PromptService::setPresenter([this](const qx::ui::PromptRequest& r) {
      prompts << r.caption;
      const QString answer = answers.value(r.caption, r.initial);
      if (r.kind == qx::ui::PromptRequest::List) {
        for (const auto& [text, number] : r.items)
          if (text.startsWith(answer)) return qx::ui::PromptAnswer{true, text, number};
        return qx::ui::PromptAnswer{};
      }
      return qx::ui::PromptAnswer{true, answer, 0};
    });
  }

  QString statusLine() const {
    QString text;
    for (QLabel* panel : mainWindow()->statusBar()->findChildren<QLabel*>()) text += panel->text() + u'|';
    return text;
  }

  // The entry of that caption in the menu bar's menus, wherever the tool bar file puts it (the
  // first found, menus before their submenus).
  QAction* entry(const QString& caption) const {
    QList<QAction*> actions = mainWindow()->menuBar()->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
      QAction* a = actions[i];
      if (plain(a->text()) == caption && !a->menu()) return a;
      if (QMenu* menu = a->menu()) {
        emit menu->aboutToShow();  // popups are brought up to date as they open
        actions << menu->actions();
      }
    }
    return nullptr;
  }

  // A command of the menu bar (by its caption) chosen once the tick has turned it on; false when
  // it stays off.
  bool choose(const QStringList& path) {
    QAction* action = entry(path.last());
    for (int i = 0; i < 40 && action && !action->isEnabled(); ++i) {
      settle();
      action = entry(path.last());
    }
    if (!action || !action->isEnabled()) {
      ADD_FAILURE() << path.join(" > ").toStdString() << ": "
                    << (action ? "off: " + action->toolTip().toStdString() + " " + action->statusTip().toStdString()
                               : std::string("not there"));
      return false;
    }
    action->trigger();
    settle(200);
    return true;
  }

  engine::DiagramView* activeView() const {
    QMdiArea* area = mainWindow()->findChild<QMdiArea*>();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub) return nullptr;
    for (engine::DiagramView* v : sub->findChildren<engine::DiagramView*>())
      if (v->diagram()) return v;
    return nullptr;
  }

  QString activeDiagramName() const {
    engine::DiagramView* v = activeView();
    return v ? v->diagram()->document.record().item.name : QString();
  }

  // The named symbol of the active diagram clicked alone.
  qint32 clickSymbol(const QString& name) {
    engine::DiagramView* view = activeView();
    if (!view) return 0;
    for (const engine::DiagramSymbol& s : view->diagram()->document.symbols())
      if (!s.isLine() && s.record.item.name == name) {
        engine::DiagramOps::clearSelection(view->diagram()->handle);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(s.handle).center());
        settle();
        return view->diagram()->selection == QList<qint32>{s.handle} ? s.handle : 0;
      }
    return 0;
  }

  // The program started with the sample and "Order to Cash" opened from Navigate > Open Diagram.
  void openOrderToCash() {
    QMainWindow* window = startWithSample();
    ASSERT_NE(window, nullptr);
    answers[QStringLiteral("Open Diagram")] = QStringLiteral("Order to Cash (");
    ASSERT_TRUE(choose({"Navigate", "Open Diagram"}));
    ASSERT_EQ(activeDiagramName(), "Order to Cash");
    if (QMdiSubWindow* sub = mainWindow()->findChild<QMdiArea*>()->activeSubWindow()) sub->showMaximized();
    settle(100);
  }

  // The grid window a command opened, its rows below the header, each its shown cells joined by "|".
  QStringList listOf(const QStringList& path) {
    const QList<frmDisplay*> before = mainWindow()->findChildren<frmDisplay*>();
    if (!choose(path)) return {};
    for (frmDisplay* f : mainWindow()->findChildren<frmDisplay*>()) {
      if (before.contains(f)) continue;
      QStringList out;
      qx::ui::Grid* g = f->fgGrid();
      for (int r = 1; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 1; c < g->Cols(); ++c)
          if (!g->ColHidden(c)) cells << g->TextMatrix(r, c);
        out << cells.join(u'|');
      }
      return out;
    }
    ADD_FAILURE() << path.join(" > ").toStdString() << " opened no list; status: " << statusLine().toStdString();
    return {};
  }

  QMap<QString, QString> answers;
  QStringList prompts;
};

TEST_F(ProgramNavigationTest, AChildDiagramIsMadeOpenedFromItsParentAndLeftForItAgain) {
  openOrderToCash();
  if (HasFatalFailure()) return;

  // The sample's task that is decomposed already opens its child diagram.
  ASSERT_NE(clickSymbol("Receive Order"), 0);
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Open Child Diagram"}));
  EXPECT_EQ(activeDiagramName(), "Receive Order");
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Parent Diagram"}));
  ASSERT_EQ(activeDiagramName(), "Order to Cash");

  // A task without one: the metamodel says a task decomposes into a business process.
  const qint32 task = clickSymbol("Confirm Order");
  ASSERT_NE(task, 0);
  const qint32 taskId = activeView()->diagram()->document.symbol(task)->ddId();
  answers[QStringLiteral("Decompose")] = QStringLiteral("Confirm Order Steps");
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Decompose..."}));
  ASSERT_EQ(activeDiagramName(), "Confirm Order Steps") << prompts.join(", ").toStdString();
  EXPECT_EQ(activeView()->diagram()->document.type(), 1);
  const qint32 childId = activeView()->diagram()->document.ddId();
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Type FROM Entity WHERE ddId = %1").arg(childId)), "1");

  // Back to the parent, with the task that opens the child selected.
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Parent Diagram"}));
  ASSERT_EQ(activeDiagramName(), "Order to Cash");
  engine::DiagramView* parent = activeView();
  ASSERT_EQ(parent->diagram()->selection.size(), 1);
  EXPECT_EQ(parent->diagram()->document.symbol(parent->diagram()->selection.first())->ddId(), taskId);
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Open Child Diagram"}));
  EXPECT_EQ(activeDiagramName(), "Confirm Order Steps");

  // The link is kept once the parent is saved.
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Parent Diagram"}));
  ASSERT_TRUE(choose({"File", "Save Diagram"}));
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT ChildDiagram FROM Entity WHERE ddId = %1").arg(taskId)), QString::number(childId));
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT COUNT(*) FROM Relationship WHERE RelType = 4 AND Id1 = %1 AND Id2 = %2")
                                  .arg(taskId)
                                  .arg(childId)),
            "1");

  // Back and forward walk the diagrams visited: Order to Cash, Receive Order, Order to Cash,
  // Confirm Order Steps, Order to Cash, Confirm Order Steps, Order to Cash.
  ASSERT_TRUE(choose({"Navigate", "Navigate Back"}));
  EXPECT_EQ(activeDiagramName(), "Confirm Order Steps");
  ASSERT_TRUE(choose({"Navigate", "Navigate Back"}));
  EXPECT_EQ(activeDiagramName(), "Order to Cash");
  ASSERT_TRUE(choose({"Navigate", "Navigate Forward"}));
  EXPECT_EQ(activeDiagramName(), "Confirm Order Steps");
  ASSERT_TRUE(choose({"Navigate", "Navigate Forward"}));
  EXPECT_EQ(activeDiagramName(), "Order to Cash");
  settle(200);
  QAction* forward = entry("Navigate Forward");
  ASSERT_NE(forward, nullptr);
  EXPECT_FALSE(forward->isEnabled()) << "nothing lies ahead of the last diagram visited";

  // Number Boxes numbers the tasks, events and gateways in reading order (not the pool and lanes
  // they lie in); the numbers are kept with the diagram.
  ASSERT_TRUE(choose({"Diagram", "Number Boxes"}));
  ASSERT_TRUE(choose({"File", "Save Diagram"}));
  const qint32 diagramId = activeView()->diagram()->document.ddId();
  const auto numberOf = [&](const QString& name) {
    return readStore(sample, QStringLiteral("SELECT f.Value FROM SymbolField f JOIN Entity e ON e.ddId = f.ddId AND e.WID = f.WID "
                                            "WHERE f.FieldId = 1600 AND e.DiagramId = %1 AND e.Name = '%2'")
                                 .arg(diagramId)
                                 .arg(name));
  };
  EXPECT_EQ(numberOf("Order Received"), "1");
  EXPECT_EQ(numberOf("Receive Order"), "2");
  EXPECT_EQ(numberOf("Sales"), "");
  EXPECT_EQ(numberOf("Order Completed").isEmpty(), false);

  // Detaching drops the link: the task opens no child any more.
  ASSERT_NE(clickSymbol("Confirm Order"), 0);
  ASSERT_TRUE(choose({"Navigate", "Decomposition", "Detach Child Diagram"}));
  EXPECT_EQ(activeView()->diagram()->document.symbol(activeView()->diagram()->selection.first())->childDiagramId, 0);
}

TEST_F(ProgramNavigationTest, WhereUsedAndImpactListTheItemsTheRelationsReach) {
  openOrderToCash();
  if (HasFatalFailure()) return;
  ASSERT_NE(clickSymbol("Receive Order"), 0);

  // Where used: the task's symbol on its diagram, and the application linked to it.
  const QStringList used = listOf({"Navigate", "Show Where Used"});
  EXPECT_TRUE(used.contains("Receive Order|Task|Defines|Order to Cash")) << used.join('\n').toStdString();
  EXPECT_TRUE(used.contains("Web Shop|Application System|Is Linked With|")) << used.join('\n').toStdString();
  EXPECT_EQ(used.size(), 2) << used.join('\n').toStdString();

  // Impact one step away lists the same items; three steps away also what they lie on and in,
  // each once at the first level that reaches it.
  answers[QStringLiteral("Impact Analysis")] = QStringLiteral("1");
  const QStringList near = listOf({"Navigate", "Impact Analysis..."});
  EXPECT_EQ(near.size(), 2) << near.join('\n').toStdString();
  for (const QString& row : near) EXPECT_TRUE(row.startsWith("1|")) << row.toStdString();
  answers[QStringLiteral("Impact Analysis")] = QStringLiteral("3");
  const QStringList far = listOf({"Navigate", "Impact Analysis..."});
  EXPECT_TRUE(far.contains("1|Receive Order|Task|Defines|Receive Order")) << far.join('\n').toStdString();
  EXPECT_TRUE(far.contains("2|Order to Cash|Business Process|Lies On|Receive Order")) << far.join('\n').toStdString();
  EXPECT_TRUE(far.contains("2|Sales|Lane|Is Embedded By|Receive Order")) << far.join('\n').toStdString();
  for (const QString& row : far) EXPECT_LE(row.section('|', 0, 0).toInt(), 3) << row.toStdString();
  EXPECT_EQ(QSet<QString>(far.cbegin(), far.cend()).size(), far.size()) << far.join('\n').toStdString();
  EXPECT_GT(far.size(), near.size());

  // Locate in Explorer selects the task's definition in the explorer's tree.
  engine::QXTreeBrowser* tree = shownExplorerTree();
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(clickSymbol("Receive Order"), 0);
  ASSERT_TRUE(choose({"Navigate", "Locate in Explorer"}));
  const engine::TreeBrowserModel::Node* located = tree->model()->node(tree->view()->currentIndex());
  ASSERT_NE(located, nullptr) << statusLine().toStdString();
  EXPECT_EQ(located->name, "Receive Order");
  EXPECT_EQ(located->itemClass, 3);
  EXPECT_EQ(located->type, 11);

  // A depth out of range changes nothing and says why.
  answers[QStringLiteral("Impact Analysis")] = QStringLiteral("99");
  const QList<frmDisplay*> before = mainWindow()->findChildren<frmDisplay*>();
  ASSERT_TRUE(choose({"Navigate", "Impact Analysis..."}));
  EXPECT_EQ(mainWindow()->findChildren<frmDisplay*>().size(), before.size());
  EXPECT_TRUE(messages.join(' ').contains("from 1 to 20")) << messages.join(' ').toStdString();
}

}  // namespace
}  // namespace qx::main::test
