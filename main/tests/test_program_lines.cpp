// Lines and placement from the real program's tools: the sample open, a diagram with lines
// opened from the explorer, lines and symbols selected by clicks in its window, the routing,
// bend point, line jump, Tidy and Auto-Arrange tools clicked. Each outcome is read on screen
// and in the diagram, and after a save from the encyclopedia's file and a diagram read again
// from it.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/tests/ProgramFixture.h"

#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/LineStyles.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUndoStack>

namespace qx::main::test {
namespace {

using engine::DiagramDocument;
using engine::DiagramSymbol;
using engine::DiagramView;

class ProgramLinesTest : public ProgramFixture {
 protected:
  // The sample's diagram with most lines between two nodes.
  static qint32 diagramWithLines() {
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return 0;
    qint32 best = 0, most = 0;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0})) {
      DiagramDocument document;
      if (!document.load(ency->store(), d)) continue;
      qint32 lines = 0;
      for (const DiagramSymbol& s : document.symbols()) lines += s.isLine() && s.fromSymbol && s.toSymbol ? 1 : 0;
      if (lines > most) most = lines, best = d;
    }
    return best;
  }

  // The program started with the sample and the diagram with most lines opened from the
  // explorer with a double-click, maximised; its view, or null.
  DiagramView* openDiagram() {
    QMainWindow* window = startWithSample();
    diagramId = diagramWithLines();
    if (!window || !diagramId) return nullptr;
    return openDiagramFromExplorer(diagramId);
  }

  qx::com::Ptr<QXToolbarTool> tool(qint32 command) const {
    return state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
  }
  // A tool clicked as the user's click reaches it; false when it is missing or off.
  bool clickTool(qint32 command) {
    settle(150);  // the tools follow the selection at the main window's tick
    const qx::com::Ptr<QXToolbarTool> t = tool(command);
    if (!t || !t->Enabled()) {
      std::cerr << "QXIDM_" << command << " is off: "
                << engine::EngineMenus::instance().disabledReason(command).toStdString() << std::endl;
      return false;
    }
    t->Control()->Execute();
    settle(150);
    return true;
  }
  bool checked(qint32 command) {
    settle(150);
    const qx::com::Ptr<QXToolbarTool> t = tool(command);
    return t && t->Checked();
  }

  // A click on an empty spot, then on the point (in the diagram's units), with the keys.
  static void clickAt(DiagramView* view, const QPointF& scenePoint, Qt::KeyboardModifiers keys = {}) {
    if (!keys) {
      QPoint empty;
      for (int y = 5; y < view->viewport()->height() && empty.isNull(); y += 10)
        for (int x = 5; x < view->viewport()->width() && empty.isNull(); x += 10)
          if (!view->symbolAt(QPoint(x, y))) empty = QPoint(x, y);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->mapFromScene(scenePoint));
    settle();
  }
  // A point on the line as drawn that a click there selects: the middle of one of its runs.
  static std::optional<QPointF> pointOn(DiagramView* view, qint32 line) {
    const engine::DiagramItem* item = view->item(line);
    if (!item) return std::nullopt;
    const QPolygonF& p = item->points();
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
      const QPointF mid = (p[i] + p[i + 1]) / 2;
      const QPoint at = view->mapFromScene(mid);
      if (view->viewport()->rect().contains(at) && view->symbolAt(at) == line) return mid;
    }
    return std::nullopt;
  }
  // Two lines a click selects.
  static QList<qint32> clickableLines(DiagramView* view) {
    QList<qint32> lines;
    for (const DiagramSymbol& s : view->diagram()->document.symbols())
      if (s.isLine() && s.fromSymbol && s.toSymbol && s.fromSymbol != s.toSymbol && pointOn(view, s.handle)) lines << s.handle;
    return lines;
  }
  void save() {
    QAction* a = menuAction(mainWindow(), "File", "Save Diagram");
    ASSERT_TRUE(a && a->isEnabled());
    a->trigger();
    settle(200);
  }
  qint32 diagramId = 0;

  // The diagram as the file holds it now.
  DiagramDocument reread(qint32 diagramId) const {
    DiagramDocument d;
    EXPECT_TRUE(d.load(engine::EngineState::instance().encyclopedia()->store(), diagramId));
    return d;
  }
};

TEST_F(ProgramLinesTest, RoutingBendPointsAndJumpsAreKeptWithTheDiagram) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> lines = clickableLines(view);
  ASSERT_GE(lines.size(), 2) << "no two lines to click";
  const qint32 line = lines[0];
  const qint32 lineId = doc.symbol(line)->ddId();

  // A node selected: routing is off, with its reason.
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle) {
      clickAt(view, view->mapToScene(view->symbolViewRect(s.handle).center()));
      break;
    }
  ASSERT_FALSE(view->diagram()->selection.isEmpty());
  EXPECT_FALSE(clickTool(89)) << "Orthogonal is on without a line";
  EXPECT_EQ(engine::EngineMenus::instance().disabledReason(89), "Select one or more lines.");

  // The line clicked: Orthogonal routes it in right angles, one step to undo, checked.
  clickAt(view, *pointOn(view, line));
  ASSERT_EQ(view->diagram()->selection, QList<qint32>{line});
  const int undoBefore = view->undoStack()->count();
  ASSERT_TRUE(clickTool(89));
  EXPECT_EQ(engine::lineRouting(*doc.symbol(line)), engine::LineRouting::Orthogonal);
  EXPECT_EQ(view->undoStack()->count(), undoBefore + 1);
  EXPECT_EQ(view->undoStack()->undoText(), "Orthogonal Lines");
  EXPECT_TRUE(checked(89));
  EXPECT_FALSE(checked(102));
  const QList<engine::LinePoint>& pts = doc.symbol(line)->points;
  for (qsizetype i = 0; i + 1 < pts.size(); ++i)
    EXPECT_TRUE(pts[i].x == pts[i + 1].x || pts[i].y == pts[i + 1].y) << "run " << i << " is slanted";

  // Add Bend Point puts one more point in; its handle dragged moves it, a double click on
  // another removes that one.
  const qsizetype before = doc.symbol(line)->points.size();
  ASSERT_TRUE(clickTool(400));
  ASSERT_EQ(doc.symbol(line)->points.size(), before + 1);
  ASSERT_TRUE(clickTool(400));
  ASSERT_EQ(doc.symbol(line)->points.size(), before + 2);
  auto bends = view->item(line)->bends();
  ASSERT_GE(bends.size(), 2);
  const auto [index, bend] = bends.first();
  const QPoint from = view->mapFromScene(bend);
  const QPoint to = from + QPoint(60, 40);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &move);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
  settle();
  const QPointF moved = view->mapToScene(to);
  EXPECT_NEAR(doc.symbol(line)->points[index].x, moved.x(), 1);
  EXPECT_NEAR(doc.symbol(line)->points[index].y, moved.y(), 1);
  EXPECT_EQ(view->undoStack()->undoText(), "Move Bend Point");
  bends = view->item(line)->bends();
  const qsizetype withBends = doc.symbol(line)->points.size();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(bends.last().second));
  settle();
  EXPECT_EQ(doc.symbol(line)->points.size(), withBends - 1);
  EXPECT_EQ(view->undoStack()->undoText(), "Remove Bend Point");
  const QList<engine::LinePoint> bent = doc.symbol(line)->points;

  // Jumps: on, over horizontal and vertical runs, then over all runs; checked as set.
  EXPECT_TRUE(checked(414));
  ASSERT_TRUE(clickTool(413));
  ASSERT_TRUE(clickTool(20));
  EXPECT_TRUE(checked(413));
  EXPECT_FALSE(checked(414));
  EXPECT_TRUE(checked(20));
  EXPECT_FALSE(checked(840));
  EXPECT_EQ(view->undoStack()->undoText(), "Line Jumps");
  ASSERT_TRUE(clickTool(840));
  EXPECT_TRUE(checked(840));
  EXPECT_FALSE(checked(20));
  clickAt(view, *pointOn(view, lines[1]));
  ASSERT_TRUE(clickTool(90));
  EXPECT_EQ(engine::lineRouting(*doc.symbol(lines[1])), engine::LineRouting::Curved);
  // Undo takes the curve back, redo makes it again.
  view->undo();
  settle();
  EXPECT_EQ(engine::lineRouting(*doc.symbol(lines[1])), engine::LineRouting::Straight);
  view->redo();
  settle();
  EXPECT_EQ(engine::lineRouting(*doc.symbol(lines[1])), engine::LineRouting::Curved);

  // Saved, then read again from the file: routing, bend points and the jump settings are kept.
  save();
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Value FROM SymbolField WHERE ddId = %1 AND FieldId = %2")
                                  .arg(lineId)
                                  .arg(engine::kLineRoutingField)),
            "orthogonal");
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Value FROM DiagramData WHERE ddId = %1 AND FieldId = %2")
                                  .arg(diagramId)
                                  .arg(engine::kDiagramJumpsField)),
            "1");
  const DiagramDocument again = reread(diagramId);
  const DiagramSymbol* stored = again.symbolById(lineId);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(engine::lineRouting(*stored), engine::LineRouting::Orthogonal);
  EXPECT_EQ(stored->points, bent);
  EXPECT_EQ(engine::lineRouting(*again.symbolById(doc.symbol(lines[1])->ddId())), engine::LineRouting::Curved);
  const engine::LineJumps jumps = engine::lineJumps(again);
  EXPECT_TRUE(jumps.on);
  EXPECT_FALSE(jumps.selectedOnly);
  EXPECT_EQ(jumps.direction, engine::LineJumps::Direction::All);

  // Every line orthogonal, and a slanting line across the diagram (drawn as a macro draws it):
  // where lines cross, one of them jumps, on screen as in the painter's drawing.
  ASSERT_TRUE(clickTool(552));  // Select > All Lines
  ASSERT_TRUE(clickTool(89));
  // From where the first line starts to where the last one ends (a pair the rules allow).
  qint32 first = 0, last = 0;
  for (const DiagramSymbol& s : doc.symbols())
    if (s.isLine() && s.type() == doc.symbol(line)->type() && s.fromSymbol && s.toSymbol) {
      if (!first) first = doc.symbolById(s.fromSymbol)->handle;
      last = doc.symbolById(s.toSymbol)->handle;
    }
  ASSERT_TRUE(first && last && first != last);
  engine::Error error;
  const qint32 across = engine::DiagramOps::createLine(view->diagramHandle(), doc.symbol(line)->type(), QString(), first, last, &error);
  ASSERT_NE(across, 0) << error.message.toStdString();
  settle();
  const QHash<qint32, QList<QPointF>> found =
      engine::findLineJumps(doc, [&](const DiagramSymbol& s) { return view->item(s.handle)->points(); });
  int shown = 0;
  for (const qint32 h : view->shownSymbols()) shown += int(view->item(h)->jumps().size());
  int counted = 0;
  for (const QList<QPointF>& at : found) counted += int(at.size());
  EXPECT_GT(counted, 0) << "no line jumps where lines cross";
  EXPECT_EQ(shown, counted);
  saveShot(mainWindow(), "lines-orthogonal-jumps.png");
}

TEST_F(ProgramLinesTest, TidyPutsTheSelectionOnTheGridAndAutoArrangeKeepsALockedSymbol) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const DiagramDocument& doc = view->diagram()->document;
  QList<qint32> nodes;
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && view->viewport()->rect().contains(view->symbolViewRect(s.handle)) &&
        view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle)
      nodes << s.handle;
  ASSERT_GE(nodes.size(), 3) << "no three nodes to click";
  nodes = nodes.mid(0, 3);
  auto rectOf = [&](qint32 h) { return engine::symbolRect(doc.symbol(h)->data); };

  // Nothing selected: Tidy is off. Three nodes clicked: Tidy puts each on the grid.
  engine::DiagramOps::clearSelection(view->diagramHandle());
  EXPECT_FALSE(clickTool(418));
  clickAt(view, view->mapToScene(view->symbolViewRect(nodes[0]).center()));
  clickAt(view, view->mapToScene(view->symbolViewRect(nodes[1]).center()), Qt::ControlModifier);
  clickAt(view, view->mapToScene(view->symbolViewRect(nodes[2]).center()), Qt::ControlModifier);
  ASSERT_EQ(view->diagram()->selection.size(), 3);
  ASSERT_TRUE(clickTool(418));
  EXPECT_EQ(view->undoStack()->undoText(), "Tidy");
  constexpr int grid = engine::DiagramOps::kGridSize;
  for (const qint32 n : nodes) {
    EXPECT_EQ(rectOf(n).left() % grid, 0) << rectOf(n).left();
    EXPECT_EQ(rectOf(n).top() % grid, 0) << rectOf(n).top();
    EXPECT_EQ(view->item(n)->rect(), QRectF(rectOf(n)));
  }
  save();
  for (const qint32 n : nodes) {
    const qint32 id = doc.symbol(n)->ddId();
    EXPECT_EQ(readStore(sample, QStringLiteral("SELECT (X - CX) % 20 FROM SymbolData WHERE ddId = %1").arg(id)), "0");
    EXPECT_EQ(readStore(sample, QStringLiteral("SELECT (Y - CY) % 20 FROM SymbolData WHERE ddId = %1").arg(id)), "0");
  }

  // One node locked in place (as the layer commands lock it): Auto-Arrange moves the others
  // and leaves it.
  const qint32 locked = nodes[0];
  ASSERT_TRUE(engine::DiagramOps::change(view->diagramHandle(), locked, [](DiagramSymbol& s, engine::Error*) {
    s.fields.insert(engine::kSymbolPositionLockedField, QStringLiteral("1"));
    return true;
  }));
  QHash<qint32, QRect> before;
  for (const DiagramSymbol& s : doc.symbols())
    if (!s.isLine()) before.insert(s.handle, engine::symbolRect(s.data));
  ASSERT_TRUE(clickTool(92));
  EXPECT_EQ(view->undoStack()->undoText(), "Auto-Arrange");
  EXPECT_EQ(rectOf(locked), before.value(locked));
  int moved = 0;
  for (auto it = before.cbegin(); it != before.cend(); ++it) moved += rectOf(it.key()) != it.value() ? 1 : 0;
  EXPECT_GT(moved, 0) << "Auto-Arrange moved nothing";
  save();
  const DiagramDocument again = reread(diagramId);
  EXPECT_EQ(engine::symbolRect(again.symbolById(doc.symbol(locked)->ddId())->data), before.value(locked));
  int movedInFile = 0;
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    movedInFile += engine::symbolRect(again.symbolById(doc.symbol(it.key())->ddId())->data) != it.value() ? 1 : 0;
  EXPECT_EQ(movedInFile, moved);
  saveShot(mainWindow(), "lines-arranged.png");
}

}  // namespace
}  // namespace qx::main::test
