// Arranging, printing and managing a diagram from the real program's menus: the sample open, a
// diagram opened from the explorer, symbols selected in its window, and the commands of the
// Diagram, Edit, View and File menus carried out by the engine. Each outcome is read on screen
// and, after a save, from the encyclopedia's file.
#include "main/tests/ProgramFixture.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/PromptDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QGraphicsView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeView>
#include <QUndoStack>
#include <QtEndian>

namespace qx::main::test {
namespace {

// The page descriptions of a PDF file: its streams, inflated where they are compressed.
QByteArray pdfContents(const QByteArray& pdf) {
  QByteArray out;
  for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at)) {
    qsizetype begin = at + 6;
    if (pdf.mid(begin, 2) == "\r\n") begin += 2;
    else if (pdf.mid(begin, 1) == "\n") begin += 1;
    const qsizetype end = pdf.indexOf("endstream", begin);
    if (end < 0) break;
    const QByteArray raw = pdf.mid(begin, end - begin);
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(raw.size() * 20 + 1024), sized.data());
    const QByteArray inflated = qUncompress(sized + raw);
    out += inflated.isEmpty() ? raw : inflated;
    at = end + 9;
  }
  return out;
}

class ProgramArrangeTest : public ProgramFixture {
 protected:
  // A diagram of the sample with at least two nodes; 0 when there is none.
  static qint32 diagramWithNodes() {
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return 0;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0})) {
      int nodes = 0;
      engine::DiagramDocument document;
      if (!document.load(ency->store(), d)) continue;
      for (const engine::DiagramSymbol& s : document.symbols()) nodes += s.isLine() ? 0 : 1;
      if (nodes >= 3) return d;
    }
    return 0;
  }

  // A left click on a symbol of the diagram window (with Ctrl: added to the selection; without,
  // a click on an empty spot first, so that it alone is selected).
  static void click(engine::DiagramView* view, qint32 symbol, Qt::KeyboardModifiers keys = {}) {
    if (!keys) {
      QPoint empty;
      for (int y = 5; y < view->viewport()->height() && empty.isNull(); y += 10)
        for (int x = 5; x < view->viewport()->width() && empty.isNull(); x += 10)
          if (!view->symbolAt(QPoint(x, y))) empty = QPoint(x, y);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->symbolViewRect(symbol).center());
    settle();
  }
};

TEST_F(ProgramArrangeTest, AlignRestackRenameGridAndPrintFromTheMenus) {
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  settle();

  // A diagram with nodes, opened from the explorer with a double-click.
  const qint32 diagramId = diagramWithNodes();
  ASSERT_NE(diagramId, 0) << "the sample has no diagram with three nodes";
  engine::QXTreeBrowser* tree = explorerTree();
  if (!tree) {
    QAction* classic = menuAction(window, "View", "Classic Explorer");
    ASSERT_NE(classic, nullptr) << menuDump(window);
    classic->trigger();
    settle(200);
    tree = explorerTree();
  }
  ASSERT_NE(tree, nullptr);
  const QString diagramName = readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(diagramId));
  const QModelIndex item = findItem(tree, 1, diagramName);
  ASSERT_TRUE(item.isValid()) << diagramName.toStdString();
  tree->view()->scrollTo(item);
  const QPoint at = tree->view()->visualRect(item).center();
  QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  settle(300);
  QMdiSubWindow* diagramWindow = window->findChild<QMdiArea*>()->activeSubWindow();
  ASSERT_NE(diagramWindow, nullptr);
  diagramWindow->showMaximized();
  settle(100);
  engine::DiagramView* view = diagramWindow->findChild<engine::DiagramView*>();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& document = view->diagram()->document;
  // Two nodes a click on their middle selects (not a lane around them), at different left edges.
  auto left = [&](qint32 h) { return engine::symbolRect(document.symbol(h)->data).left(); };
  QList<qint32> nodes;
  for (const engine::DiagramSymbol& s : document.symbols())
    if (!s.isLine() && view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle &&
        (nodes.isEmpty() || left(s.handle) != left(nodes.first())))
      nodes << s.handle;
  ASSERT_GE(nodes.size(), 2) << "no two nodes to align in " << diagramName.toStdString();
  const qint32 a = nodes[0], b = nodes[1];
  auto ddId = [&](qint32 h) { return document.symbol(h)->ddId(); };

  // One node selected: the alignments are off; a second one turns them on.
  click(view, a);
  QAction* alignLeft = menuItem(window, {"Diagram", "Align", "Align Left"});
  ASSERT_NE(alignLeft, nullptr) << menuDump(window);
  EXPECT_FALSE(alignLeft->isEnabled());
  click(view, b, Qt::ControlModifier);
  ASSERT_EQ(view->diagram()->selection.size(), 2);
  settle(200);  // the tools follow at the main window's next tick
  alignLeft = menuItem(window, {"Diagram", "Align", "Align Left"});
  ASSERT_TRUE(alignLeft && alignLeft->isEnabled());
  const int undoBefore = view->undoStack()->count();
  alignLeft->trigger();
  settle(200);
  // In the diagram and on screen: both left edges where the leftmost was; one step to undo.
  EXPECT_EQ(left(a), left(b));
  EXPECT_EQ(view->item(a)->rect().left(), view->item(b)->rect().left());
  EXPECT_EQ(view->undoStack()->count(), undoBefore + 1);
  EXPECT_EQ(view->undoStack()->undoText(), "Align Left");
  saveShot(window, "arrange-1-aligned.png");

  // Saved: the store holds the aligned edges. Ctrl+Z then takes the alignment back in one step.
  const QString leftEdge = QStringLiteral("SELECT X - CX FROM SymbolData WHERE ddId = %1");
  QAction* save = menuAction(window, "File", "Save Diagram");
  ASSERT_TRUE(save && save->isEnabled());
  save->trigger();
  settle(200);
  EXPECT_EQ(readStore(sample, leftEdge.arg(ddId(a))), readStore(sample, leftEdge.arg(ddId(b))));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_NE(left(a), left(b));

  // Rename of the one selected symbol, with the engine's question for the name.
  const QString newName = QStringLiteral("Renamed from the menu");
  qx::ui::PromptService::setPresenter(qx::ui::showPromptDialog);  // offscreen the program answers prompts itself
  click(view, b);
  settle(200);
  script[QStringLiteral("dlgPromptInput")] = [&](QDialog* d) {
    d->findChild<QLineEdit*>("txtInput")->setText(newName);
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  QAction* rename = menuItem(window, {"Edit", "Rename..."});
  ASSERT_TRUE(rename && rename->isEnabled()) << menuDump(window);
  rename->trigger();
  settle();
  EXPECT_TRUE(dialogs.contains("dlgPromptInput"));
  EXPECT_EQ(document.symbol(b)->record.item.name, newName);
  qx::ui::PromptService::setPresenter({});

  // Send to back and bring to front: the order of the drawing and of the items on screen.
  const auto lowest = [&] {
    qint32 low = 0;
    qreal z = 1e9;
    for (qint32 h : view->shownSymbols())
      if (view->item(h)->zValue() < z) z = view->item(h)->zValue(), low = h;
    return low;
  };
  click(view, b);
  settle(200);
  QAction* toFront = menuItem(window, {"Diagram", "Arrange", "Bring to Front"});
  ASSERT_TRUE(toFront && toFront->isEnabled()) << menuDump(window);
  toFront->trigger();
  settle();
  EXPECT_EQ(document.zOrderOf(b), qint32(document.symbols().size()) - 1);
  QAction* toBack = menuItem(window, {"Diagram", "Arrange", "Send to Back"});
  ASSERT_TRUE(toBack && toBack->isEnabled());
  toBack->trigger();
  settle();
  EXPECT_EQ(document.zOrderOf(b), 0);
  EXPECT_EQ(lowest(), b);

  // The grid: a toggle checked while shown.
  QAction* grid = menuItem(window, {"View", "Grid"});
  ASSERT_TRUE(grid && grid->isEnabled());
  grid->trigger();
  settle(200);
  EXPECT_TRUE(engine::DiagramOps::gridShown(view->diagramHandle()));
  EXPECT_TRUE(menuItem(window, {"View", "Grid"})->isChecked());
  saveShot(window, "arrange-2-grid.png");

  // Saved again: the store holds the order and the new name.
  save = menuAction(window, "File", "Save Diagram");
  ASSERT_TRUE(save && save->isEnabled());
  save->trigger();
  settle(200);
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT ZOrder FROM Entity WHERE ddId = %1 AND Deleted = 0").arg(ddId(b))), "0");
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(ddId(b))), newName);

  // Print: without a printer the diagram goes to the PDF file the user names.
  const QString pdf = qx::test::testRoot() + QStringLiteral("/printed.pdf");
  script[QStringLiteral("frmSaveFile")] = [&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(pdf);
    files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  };
  QAction* print = menuAction(window, "File", "Print...");
  ASSERT_TRUE(print && print->isEnabled());
  print->trigger();
  settle(300);
  QFile printed(pdf);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << "no PDF; dialogs: " << dialogs.join(",").toStdString() << "; messages: "
                                                << messages.join(" | ").toStdString();
  const QByteArray bytes = printed.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The page draws the symbols: paths and their names as text.
  const QByteArray page = pdfContents(bytes);
  EXPECT_TRUE(page.contains(" re") || page.contains(" l\n") || page.contains(" c\n"));
  EXPECT_TRUE(page.contains("Tj") || page.contains("TJ")) << "no text on the printed page";
}

}  // namespace
}  // namespace qx::main::test
