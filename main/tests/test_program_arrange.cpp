// Arranging, printing and managing a diagram from the real program's menus: the sample open, a
// diagram opened from the explorer, symbols selected in its window, and the commands of the
// Diagram, Edit, View and File menus carried out by the engine. Each outcome is read on screen
// and, after a save, from the encyclopedia's file.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/tests/ProgramFixture.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextDocumentFragment>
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

  // The program started with the sample, a diagram with nodes opened from the explorer with a
  // double-click and maximised; its view, or null with a failure recorded.
  engine::DiagramView* openDiagram() {
    scriptOpen(sample, kPassword);
    const EntryOutcome start = Main({});
    EXPECT_FALSE(start.endNow) << "exit code " << start.exitCode;
    QMainWindow* window = mainWindow();
    if (!window) return nullptr;
    window->resize(1400, 900);
    window->show();
    settle();
    const qint32 diagramId = diagramWithNodes();
    EXPECT_NE(diagramId, 0) << "the sample has no diagram with three nodes";
    engine::QXTreeBrowser* tree = explorerTree();
    if (!tree) {
      QAction* classic = menuAction(window, "View", "Classic Explorer");
      if (!classic) return nullptr;
      classic->trigger();
      settle(200);
      tree = explorerTree();
    }
    if (!tree || !diagramId) return nullptr;
    diagramName = readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(diagramId));
    const QModelIndex item = findItem(tree, 1, diagramName);
    EXPECT_TRUE(item.isValid()) << diagramName.toStdString();
    if (!item.isValid()) return nullptr;
    tree->view()->scrollTo(item);
    const QPoint at = tree->view()->visualRect(item).center();
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    settle(300);
    QMdiSubWindow* diagramWindow = window->findChild<QMdiArea*>()->activeSubWindow();
    if (!diagramWindow) return nullptr;
    diagramWindow->showMaximized();
    settle(100);
    return diagramWindow->findChild<engine::DiagramView*>();
  }

  // A tool of the main command bars clicked as the user's click reaches it; false when the tool
  // is missing or off.
  bool clickTool(qint32 command) {
    const qx::com::Ptr<QXToolbarTool> tool =
        state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
    if (!tool || !tool->Enabled()) return false;
    tool->Control()->Execute();
    settle(100);
    return true;
  }

  QString diagramName;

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
  engine::DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  QMainWindow* window = mainWindow();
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

// File > Print... to a PDF: the page's text layer holds every named symbol's name, each word at
// about the size the screen shows it (not at the printer's resolution), and a picture of the page
// is kept beside the test's files for a look.
TEST_F(ProgramArrangeTest, APrintedPdfShowsEveryLabelAtItsScreenSize) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftotext.isEmpty() || pdftoppm.isEmpty()) GTEST_SKIP() << "needs poppler-utils (scripts/setup installs it)";
  engine::DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  QMainWindow* window = mainWindow();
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
  ASSERT_TRUE(QFileInfo::exists(pdf)) << "no PDF; messages: " << messages.join(" | ").toStdString();

  // The words of the page with their boxes (in points).
  const auto run = [](const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
  };
  const QString boxes = qx::test::testRoot() + QStringLiteral("/printed.html");
  run(pdftotext, {QStringLiteral("-bbox"), pdf, boxes});
  QFile file(boxes);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const QRegularExpression wordPattern(QString::fromLatin1(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  QStringList words;
  for (auto m = wordPattern.globalMatch(html); m.hasNext();) {
    const auto w = m.next();
    const QString word = QTextDocumentFragment::fromHtml(w.captured(5)).toPlainText().normalized(QString::NormalizationForm_KC);
    words << word;
    // The labels' fonts are 8 to 10 points on screen: a word far taller was drawn at the
    // printer's resolution (the smaller side of its box: pool and lane names run upwards).
    const double across = std::min(w.captured(4).toDouble() - w.captured(2).toDouble(),
                                   w.captured(3).toDouble() - w.captured(1).toDouble());
    EXPECT_LT(across, 24.0) << "the word " << word.toStdString() << " is too tall";
  }
  const QSet<QString> printed(words.cbegin(), words.cend());
  int names = 0;
  for (const engine::DiagramSymbol& s : view->diagram()->document.symbols()) {
    if (s.data.hidden || s.record.item.name.trimmed().isEmpty()) continue;
    ++names;
    for (const QString& word : s.record.item.name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      EXPECT_TRUE(printed.contains(word)) << "the name " << s.record.item.name.toStdString() << " lacks " << word.toStdString();
  }
  EXPECT_GT(names, 2);

  // The page as a picture, for a look at it.
  run(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-singlefile"), pdf,
                 qx::test::testRoot() + QStringLiteral("/printed")});
  EXPECT_TRUE(QImage(qx::test::testRoot() + QStringLiteral("/printed.png")).width() > 0);
  if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
    QFile::copy(qx::test::testRoot() + QStringLiteral("/printed.png"), QString::fromLocal8Bit(folder) + QStringLiteral("/printed-page.png"));
}

// The zoom, selection, size and stacking tools on the open diagram, each clicked as a user does.
TEST_F(ProgramArrangeTest, ZoomSelectSameSizeAndStackStepByStepFromTheTools) {
  engine::DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& document = view->diagram()->document;
  const qint32 dgm = view->diagramHandle();
  QList<qint32> nodes, lines;
  for (const engine::DiagramSymbol& s : document.symbols())
    (s.isLine() ? lines : nodes) << s.handle;
  ASSERT_GE(nodes.size(), 3);

  // Zoom: in and out by the steps of the zoom list, the whole diagram, actual size, typed.
  struct ZoomCase {
    qint32 command;
    qint32 expected;  // 0: the zoom that fits the whole diagram
  };
  const ZoomCase zooms[] = {{66, 100}, {62, 150}, {267, 200}, {63, 150}, {268, 100}, {71, 0}, {66, 100}, {271, 0}};
  for (const ZoomCase& c : zooms) {
    ASSERT_TRUE(clickTool(c.command)) << c.command;
    EXPECT_EQ(view->zoom(), c.expected ? c.expected : view->fittedZoom(engine::DiagramView::Fit::Page)) << c.command;
  }
  qx::ui::PromptService::setPresenter(qx::ui::showPromptDialog);  // offscreen the program answers prompts itself
  for (const QString& typed : {QStringLiteral("250"), QStringLiteral("5000"), QStringLiteral("much")}) {
    script[QStringLiteral("dlgPromptInput")] = [&](QDialog* d) {
      d->findChild<QLineEdit*>("txtInput")->setText(typed);
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
    messages.clear();
    ASSERT_TRUE(clickTool(75));
    EXPECT_EQ(view->zoom(), 250) << typed.toStdString();
    EXPECT_EQ(messages.size(), typed == "250" ? 0 : 1) << typed.toStdString() << " says why it is refused";
  }
  qx::ui::PromptService::setPresenter({});
  clickTool(66);

  // Selection: all symbols, all lines, the rest, none; "none" is off once nothing is selected.
  auto selected = [&] {
    QList<qint32> s = view->diagram()->selection;
    std::sort(s.begin(), s.end());
    return s;
  };
  auto sortedOf = [](QList<qint32> s) {
    std::sort(s.begin(), s.end());
    return s;
  };
  ASSERT_TRUE(clickTool(29));
  EXPECT_EQ(selected(), sortedOf(nodes));
  ASSERT_TRUE(clickTool(555));
  EXPECT_EQ(selected(), sortedOf(lines));
  ASSERT_TRUE(clickTool(552));
  EXPECT_EQ(selected(), sortedOf(lines));
  ASSERT_TRUE(clickTool(100));
  EXPECT_TRUE(selected().isEmpty());
  settle(200);
  const auto none = state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_556"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->Enabled());
  EXPECT_FALSE(none->DisabledReason().isEmpty());

  // Same width, height and size: the first selected node is the model; one undo step each.
  engine::DiagramOps::setSelection(dgm, {nodes[0]});
  settle(200);
  const auto sameSize = state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_396"));
  ASSERT_TRUE(sameSize);
  EXPECT_FALSE(sameSize->Enabled()) << "one node cannot be made the size of another";
  EXPECT_FALSE(sameSize->DisabledReason().isEmpty());
  auto rect = [&](qint32 h) { return engine::symbolRect(document.symbol(h)->data); };
  // Make the two different first, then match them.
  {
    engine::Error e;
    QRect wide = rect(nodes[1]);
    wide.setWidth(rect(nodes[0]).width() + 40);
    wide.setHeight(rect(nodes[0]).height() + 30);
    ASSERT_TRUE(engine::DiagramOps::setRect(dgm, nodes[1], wide, &e)) << e.message.toStdString();
  }
  const QPoint centre = rect(nodes[1]).center();
  engine::DiagramOps::setSelection(dgm, {nodes[0], nodes[1]});
  settle(200);
  const int steps = view->undoStack()->count();
  ASSERT_TRUE(clickTool(394));
  EXPECT_EQ(rect(nodes[1]).width(), rect(nodes[0]).width());
  EXPECT_NE(rect(nodes[1]).height(), rect(nodes[0]).height());
  ASSERT_TRUE(clickTool(396));
  EXPECT_EQ(rect(nodes[1]).size(), rect(nodes[0]).size());
  EXPECT_LE((rect(nodes[1]).center() - centre).manhattanLength(), 2) << "the node keeps its centre";
  EXPECT_EQ(view->undoStack()->count(), steps + 2);
  EXPECT_EQ(view->undoStack()->undoText(), "Same Size");
  EXPECT_EQ(view->item(nodes[1])->rect().size(), view->item(nodes[0])->rect().size()) << "shown as stored";

  // One step forward and back in the drawing order, past the next symbol only.
  engine::DiagramOps::setSelection(dgm, {nodes[2]});
  settle(200);
  ASSERT_TRUE(clickTool(96));
  EXPECT_EQ(document.zOrderOf(nodes[2]), 0);
  ASSERT_TRUE(clickTool(101));
  EXPECT_EQ(document.zOrderOf(nodes[2]), 1);
  ASSERT_TRUE(clickTool(101));
  EXPECT_EQ(document.zOrderOf(nodes[2]), 2);
  ASSERT_TRUE(clickTool(194));
  EXPECT_EQ(document.zOrderOf(nodes[2]), 1);
  EXPECT_EQ(view->undoStack()->undoText(), "Send Backward");
  saveShot(mainWindow(), "arrange-3-steps.png");
}

}  // namespace
}  // namespace qx::main::test
