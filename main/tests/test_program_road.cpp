// The user's road through the real program, in this process: the process entry with every
// start-up phase and the program's own services (as qxmodeler's main installs them), the real
// engine libraries registered from the build, and a copy of the sample encyclopedia. The test
// works the main window as a user would (menus, the explorer's tree, the properties pane, the
// diagram window) and reads the encyclopedia's file after each change.
#include "main/infrastructure/StartupSettingsState.h"
#include "main/startup/StartupState.h"
#include "main/tests/ProgramFixture.h"
#include "main/browser/FBrowserTabConfig.h"
#include "testsupport/ChildCase.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace qx::main::test {
namespace {

class ProgramRoadTest : public ProgramFixture {};

TEST_F(ProgramRoadTest, OpenBrowseEditAndReopenTheSample) {
  // 1. A fresh start asks for the login at once, then offers the open dialog.
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  std::cerr << "dialogs at start: " << dialogs.join(",").toStdString() << std::endl;
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  settle();
  std::cerr << menuDump(window);

  // The first login of the sample's user set the password; the sample is open.
  EXPECT_EQ(dialogs.mid(0, 4), QStringList({"FQuickTip", "frmLogin", "frmOpenEncyclopedia", "frmChooseWorkspace"}))
      << dialogs.join(",").toStdString();
  EXPECT_TRUE(window->windowTitle().contains("Sample")) << window->windowTitle().toStdString();
  EXPECT_FALSE(readStore(sample, "SELECT PasswordHash FROM Users WHERE AuditId = 'SAMPLE'").isEmpty());
  saveShot(window, "road-2-opened.png");

  // 2. The explorer shows the encyclopedia's types.
  engine::QXTreeBrowser* tree = explorerTree();
  if (!tree) {
    QAction* classic = menuAction(window, "View", "Classic Explorer");
    ASSERT_NE(classic, nullptr) << menuDump(window);
    classic->trigger();
    settle(200);
    tree = explorerTree();
  }
  ASSERT_NE(tree, nullptr) << "no explorer tree is shown";
  EXPECT_GT(tree->model()->rowCount(tree->model()->rootIndex()), 0);

  // 3. A definition selected in the explorer shows in the properties pane.
  const QModelIndex definition = findItem(tree, 3);
  ASSERT_TRUE(definition.isValid()) << "no definition in the explorer";
  const qint32 definitionId = tree->model()->node(definition)->ddId;
  tree->selectIndex(definition);
  settle(200);
  QTableWidget* grid = nullptr;
  for (QTableWidget* t : window->findChildren<QTableWidget*>())
    if (t->isVisible() && t->rowCount() > 0) grid = t;
  ASSERT_NE(grid, nullptr) << "the properties pane shows no grid";
  // A property typed into the grid and applied is in the store.
  int row = -1;
  for (int r = 1; r < grid->rowCount() && row < 0; ++r)
    if (grid->item(r, 1) && (grid->item(r, 1)->flags() & Qt::ItemIsEditable)) row = r;
  ASSERT_GE(row, 0) << "no editable property";
  const QString typed = QStringLiteral("Typed on the road");
  grid->item(row, 1)->setText(typed);
  QPushButton* apply = nullptr;
  for (QPushButton* b : grid->parentWidget()->findChildren<QPushButton*>())
    if (b->text() == u"Apply") apply = b;
  ASSERT_TRUE(apply && apply->isEnabled()) << "no Apply button to click";
  saveShot(window, "road-3-properties.png");
  apply->click();
  settle();
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT COUNT(*) FROM Properties WHERE ddId = %1 AND Value = '%2'")
                                  .arg(definitionId)
                                  .arg(typed)),
            "1")
      << "row " << grid->item(row, 0)->text().toStdString();

  // 4. A diagram selected, then double-clicked in the explorer, opens in a diagram window.
  const QModelIndex diagram = findItem(tree, 1);
  ASSERT_TRUE(diagram.isValid()) << "no diagram in the explorer";
  const QString diagramName = tree->model()->node(diagram)->name;
  tree->selectIndex(diagram);
  settle(200);
  QMdiArea* area = window->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  const int windowsBefore = int(area->subWindowList().size());
  tree->view()->scrollTo(diagram);
  const QPoint at = tree->view()->visualRect(diagram).center();
  QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
  settle(300);
  ASSERT_EQ(int(area->subWindowList().size()), windowsBefore + 1) << "no diagram window for " << diagramName.toStdString();
  QMdiSubWindow* diagramWindow = area->activeSubWindow();
  ASSERT_NE(diagramWindow, nullptr);
  EXPECT_TRUE(diagramWindow->windowTitle().contains(diagramName)) << diagramWindow->windowTitle().toStdString();
  saveShot(window, "road-4-diagram.png");

  // 5. A definition dragged from the explorer onto the diagram becomes a symbol depicting it.
  QGraphicsView* view = nullptr;
  for (QGraphicsView* v : diagramWindow->findChildren<QGraphicsView*>())
    if (v->isVisible()) view = v;
  ASSERT_NE(view, nullptr) << "the diagram window shows no drawing";
  ASSERT_NE(view->scene(), nullptr);
  const qsizetype itemsBefore = view->scene()->items().size();
  std::unique_ptr<QMimeData> dragged(tree->model()->mimeData({definition}));
  ASSERT_TRUE(dragged);
  const QPoint dropAt = view->viewport()->rect().center();
  QDragEnterEvent enter(dropAt, Qt::CopyAction, dragged.get(), Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &enter);
  QDragMoveEvent move(dropAt, Qt::CopyAction, dragged.get(), Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &move);
  QDropEvent drop(dropAt, Qt::CopyAction, dragged.get(), Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &drop);
  settle(200);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_GT(view->scene()->items().size(), itemsBefore) << "no symbol was drawn";
  saveShot(window, "road-5-dropped.png");

  // Saved with Ctrl+S: the store holds the new symbol, on the diagram.
  const qint32 diagramId = tree->model()->node(diagram)->ddId;
  const QString symbolsOfDiagram =
      QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 2 AND DiagramId = %1 AND Deleted = 0").arg(diagramId);
  const int storedBefore = readStore(sample, symbolsOfDiagram).toInt();
  QAction* save = menuAction(window, "File", "Save Diagram");
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isEnabled()) << "File > Save Diagram is off with a changed diagram";
  QTest::keyClick(view->viewport(), Qt::Key_S, Qt::ControlModifier);
  settle(200);
  EXPECT_EQ(readStore(sample, symbolsOfDiagram).toInt(), storedBefore + 1);

  // 5b. The draw toolbox: a node tool, then a click on an empty spot, draws a symbol of its
  // type; a line tool dragged from one symbol to another connects them.
  auto* drawing = qobject_cast<engine::DiagramView*>(view);
  ASSERT_NE(drawing, nullptr);
  const engine::Metamodel& metamodel = engine::EngineState::instance().encyclopedia()->metamodel();
  QToolBar* toolbox = nullptr;
  for (QToolBar* bar : window->findChildren<QToolBar*>())
    if (bar->isVisible() && bar->windowTitle() == u"Draw") toolbox = bar;
  ASSERT_NE(toolbox, nullptr) << "no draw toolbox is shown";
  // A node tool is a button of the toolbox; the line tools sit in its popups.
  QToolButton* nodeTool = nullptr;
  qint32 nodeType = 0;
  QAction* lineTool = nullptr;
  for (QAction* a : toolbox->actions()) {
    if (nodeTool && lineTool) break;
    if (!a->isVisible() || !a->isEnabled() || a->isSeparator()) continue;
    if (QMenu* popup = a->menu()) {
      emit popup->aboutToShow();
      for (QAction* entry : popup->actions()) {
        if (lineTool || !entry->isEnabled() || entry->isSeparator() || entry->menu()) continue;
        entry->trigger();
        settle();
        const qint32 type = drawing->diagram()->drawTool;
        if (type && metamodel.isLineType(type)) lineTool = entry;
      }
      continue;
    }
    // The node tool: a task, which sequence flows join.
    auto* button = qobject_cast<QToolButton*>(toolbox->widgetForAction(a));
    if (!button || nodeTool || plain(a->text()) != u"Task") continue;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    const qint32 type = drawing->diagram()->drawTool;
    if (type && !metamodel.isLineType(type)) nodeTool = button, nodeType = type;
  }
  ASSERT_TRUE(nodeTool && lineTool) << "the draw toolbox offers no node or no line tool";
  // Two tasks, each drawn with a click of the node tool and a click on an empty spot (clear of
  // every symbol), in the diagram window maximized as a user would for drawing.
  const QString toolMessages = messages.join(" | ");
  diagramWindow->showMaximized();
  settle(100);
  const auto emptySpot = [&] {
    for (int y = 10; y < drawing->viewport()->height(); y += 20)
      for (int x = 10; x < drawing->viewport()->width() - 100; x += 20) {
        const QRect around(x - 40, y - 30, 140, 100);
        bool clear = true;
        for (qint32 h : drawing->shownSymbols())
          if (drawing->symbolViewRect(h).intersects(around)) clear = false;
        if (clear) return QPoint(x, y);
      }
    return QPoint();
  };
  const auto drawNode = [&]() -> qint32 {
    const QList<qint32> known = drawing->shownSymbols();
    // The tool stays chosen after a drawing; a click on it then would put it down.
    if (drawing->diagram()->drawTool != nodeType) QTest::mouseClick(nodeTool, Qt::LeftButton);
    settle();
    const QPoint spot = emptySpot();
    if (spot.isNull()) return 0;
    QTest::mouseClick(drawing->viewport(), Qt::LeftButton, {}, spot);
    settle(200);
    for (qint32 h : drawing->shownSymbols())
      if (!known.contains(h)) return h;
    return 0;
  };
  const qint32 drawn = drawNode();
  ASSERT_NE(drawn, 0) << "the node tool drew nothing";
  const qint32 other = drawNode();
  ASSERT_NE(other, 0) << "the node tool drew no second symbol";
  // The status line tells of no failure while drawing.
  QString statusLine;
  for (QLabel* panel : window->statusBar()->findChildren<QLabel*>()) statusLine += panel->text() + u'|';
  EXPECT_FALSE(statusLine.contains("not found")) << statusLine.toStdString();
  EXPECT_EQ(messages.join(" | "), toolMessages) << "a message came with the drawing";
  saveShot(window, "road-5b-drawn.png");

  // The line tool dragged from one new task to the other connects them.
  lineTool->trigger();
  settle();
  QList<qint32> before = drawing->shownSymbols();
  const QPoint from = drawing->symbolViewRect(drawn).center(), to = drawing->symbolViewRect(other).center();
  QTest::mousePress(drawing->viewport(), Qt::LeftButton, {}, from);
  QMouseEvent moved(QEvent::MouseMove, QPointF(to), drawing->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(drawing->viewport(), &moved);
  QTest::mouseRelease(drawing->viewport(), Qt::LeftButton, {}, to);
  settle(200);
  qint32 line = 0;
  for (qint32 h : drawing->shownSymbols())
    if (!before.contains(h)) line = h;
  ASSERT_NE(line, 0) << "no line was drawn: " << drawing->statusMessage().toStdString();
  EXPECT_TRUE(drawing->item(line)->isLine());

  // 5c. Renamed in place: a double-click opens the editor on the symbol, Return keeps the name.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(drawing->viewport(), &escape);  // back to selecting
  settle();
  const QPoint onDrawn = drawing->symbolViewRect(drawn).center();
  QTest::mouseClick(drawing->viewport(), Qt::LeftButton, {}, onDrawn);
  QTest::mouseDClick(drawing->viewport(), Qt::LeftButton, {}, onDrawn);
  settle();
  QLineEdit* editor = drawing->renameEditor();
  ASSERT_NE(editor, nullptr) << "no editor on a double-click";
  const QString newName = QStringLiteral("Drawn on the road");
  editor->selectAll();
  QTest::keyClicks(editor, newName);
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(drawing->renameEditor(), nullptr);

  // 5d. Moved by a drag, then the move undone with Ctrl+Z: back where it was.
  const QRect placed = drawing->symbolViewRect(drawn);
  QTest::mousePress(drawing->viewport(), Qt::LeftButton, {}, placed.center());
  const QPoint dragTo = placed.center() + QPoint(30, 40);
  QMouseEvent dragMove(QEvent::MouseMove, QPointF(dragTo), drawing->viewport()->mapToGlobal(QPointF(dragTo)),
                      Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(drawing->viewport(), &dragMove);
  QTest::mouseRelease(drawing->viewport(), Qt::LeftButton, {}, dragTo);
  settle();
  const QRect movedTo = drawing->symbolViewRect(drawn);
  EXPECT_EQ(movedTo.topLeft() - placed.topLeft(), QPoint(30, 40) * drawing->zoom() / 100);
  QTest::keyClick(drawing, Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_EQ(drawing->symbolViewRect(drawn), placed) << "Ctrl+Z did not undo the move";
  saveShot(window, "road-5d-connected.png");

  // Saved with the Save tool of the Standard toolbar: the store holds the two tasks, one under
  // its new name, and the line.
  QToolButton* saveTool = nullptr;
  for (QToolBar* bar : window->findChildren<QToolBar*>())
    if (bar->isVisible() && bar->windowTitle() == u"Standard")
      for (QAction* a : bar->actions())
        if (plain(a->text()).startsWith(u"Save Diagram") || a->toolTip().startsWith(u"Save Diagram"))
          saveTool = qobject_cast<QToolButton*>(bar->widgetForAction(a));
  ASSERT_NE(saveTool, nullptr) << "no Save Diagram tool on the Standard toolbar";
  EXPECT_TRUE(saveTool->isEnabled());
  QTest::mouseClick(saveTool, Qt::LeftButton);
  settle(200);
  EXPECT_EQ(readStore(sample, symbolsOfDiagram).toInt(), storedBefore + 4);
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 2 AND DiagramId = %1 AND "
                                             "Deleted = 0 AND Name = '%2'")
                                  .arg(diagramId)
                                  .arg(newName)),
            "1");

  // Closed and opened again from the explorer: the window shows what was saved.
  int shownBefore = 0;
  for (qint32 h : drawing->shownSymbols()) shownBefore += h ? 1 : 0;
  diagramWindow->close();
  settle(200);
  EXPECT_FALSE(area->subWindowList().contains(diagramWindow) && diagramWindow->isVisible());
  tree->view()->scrollTo(diagram);
  const QPoint again = tree->view()->visualRect(diagram).center();
  QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, again);
  QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, again);
  settle(300);
  engine::DiagramView* reopened = nullptr;
  if (QMdiSubWindow* w = area->activeSubWindow())
    for (engine::DiagramView* v : w->findChildren<engine::DiagramView*>())
      if (v->isVisible()) reopened = v;
  ASSERT_NE(reopened, nullptr) << "the diagram did not open again";
  EXPECT_EQ(int(reopened->shownSymbols().size()), shownBefore);
  QStringList names;
  for (const engine::DiagramSymbol& sym : reopened->diagram()->document.symbols()) names << sym.record.item.name;
  EXPECT_TRUE(names.contains(newName)) << names.join(", ").toStdString();

  // 6. File > Close Encyclopedia closes it with its windows.
  QAction* close = menuAction(window, "File", "Close Encyclopedia");
  ASSERT_TRUE(close && close->isEnabled()) << menuDump(window);
  close->trigger();
  settle(200);
  EXPECT_FALSE(window->windowTitle().contains("Sample")) << window->windowTitle().toStdString();
  for (QMdiSubWindow* w : area->subWindowList())
    EXPECT_FALSE(w->isVisible()) << "still shown: " << w->windowTitle().toStdString();

  // A wrong password is refused with a message, and nothing opens.
  messages.clear();
  dialogs.clear();
  ASSERT_TRUE(fileOpen(sample, QStringLiteral("not-the-password")));
  std::cerr << "dialogs: " << dialogs.join(",").toStdString() << std::endl;
  EXPECT_TRUE(dialogs.contains("frmLogin"));
  EXPECT_FALSE(messages.isEmpty());
  EXPECT_FALSE(window->windowTitle().contains("Sample")) << window->windowTitle().toStdString();

  // The right one opens it again.
  messages.clear();
  dialogs.clear();
  ASSERT_TRUE(fileOpen(sample, kPassword));
  std::cerr << "dialogs: " << dialogs.join(",").toStdString() << " messages: " << messages.join(" | ").toStdString()
            << std::endl;
  EXPECT_TRUE(window->windowTitle().contains("Sample")) << window->windowTitle().toStdString();

  // 7. A damaged encyclopedia file chosen in File > Open: a message says so, the file stays as
  // it was, and the open encyclopedia stays open.
  const QString damaged = qx::test::testRoot() + QStringLiteral("/Damaged.qxe");
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("SQLite format 3").append('\0').append(QByteArray(4000, '\x5a')));
  }
  const QByteArray damagedBefore = fileHash(damaged);
  messages.clear();
  dialogs.clear();
  ASSERT_TRUE(fileOpen(damaged, kPassword));
  std::cerr << "dialogs: " << dialogs.join(",").toStdString() << " messages: " << messages.join(" | ").toStdString()
            << std::endl;
  EXPECT_FALSE(messages.isEmpty()) << "no message for a damaged file";
  EXPECT_EQ(fileHash(damaged), damagedBefore);
  saveShot(window, "road-7-damaged.png");

  // Quit: the last encyclopedia is written down for the next start (the start that reopens
  // it is a new process, walked from outside).
  QAction* exit = menuAction(window, "File", "Exit");
  ASSERT_NE(exit, nullptr);
  exit->trigger();
  settle(200);
  EXPECT_EQ(GetIni(MainSection(), LocalString(55903), QString()), sample);
}

// Another program's road to a picture of a diagram: QXUtilities, created by its ProgID, reaches
// the running program through "QXModeler.Application" and writes every diagram of the sample
// as a bitmap, a PNG and a JPEG; each rectangle of the hotspot map lies inside the image, and a
// node's rectangle holds pixels of the colour the engine draws that node's outline in.
TEST_F(ProgramRoadTest, EveryDiagramOfTheSampleAsAnImageWithItsHotspotMap) {
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  settle();
  engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample is not open";
  const QList<qint32> diagrams = ency->store().find(engine::ItemFilter{1, 0, {}, 0});
  ASSERT_FALSE(diagrams.isEmpty());
  const engine::DiagramPainter painter(ency->metamodel());
  const qx::com::Ptr<qx::com::Object> utilities = qx::com::createObject(QStringLiteral("QXUtils.QXUtilities"));
  const QString folder = qx::test::testRoot() + QStringLiteral("/images/");
  QDir().mkpath(folder);

  // A pixel of the pen: at least half-way from white to the pen's colour (a bitmap drawn smaller
  // than the diagram blends thin outlines with what lies beside them).
  auto distance = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  auto near = [&](QColor pixel, QColor pen) { return 2 * distance(pixel, pen) < distance(Qt::white, pen); };
  int nodesChecked = 0;
  for (const qint32 id : diagrams) {
    SCOPED_TRACE(id);
    const QString base = folder + QString::number(id);
    QVariant width, height, left, top, right, bottom, scale;
    const qint32 status = qx::com::call(utilities, "QX_DiagramToBitmap3",
                                        {id, base + ".bmp", qx::com::byRef(width), qx::com::byRef(height), 1024, true,
                                         qx::com::byRef(left), qx::com::byRef(top), qx::com::byRef(right),
                                         qx::com::byRef(bottom), qx::com::byRef(scale)})
                              .toInt();
    engine::DiagramDocument document;
    ASSERT_TRUE(document.load(ency->store(), id));
    if (document.symbols().empty()) {
      EXPECT_EQ(status, 2) << "an empty diagram gives no bitmap";
      continue;
    }
    ASSERT_EQ(status, 0);
    const QImage bitmap(base + ".bmp");
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), QSize(width.toInt(), height.toInt()));
    EXPECT_LE(bitmap.width(), 1024);

    QVariant w, h, message;
    for (const char* member : {"QX_DiagramToPNG", "QX_DiagramToJPEG"}) {
      const QString file = base + (QLatin1String(member) == QLatin1String("QX_DiagramToPNG") ? ".png" : ".jpg");
      EXPECT_EQ(qx::com::call(utilities, member,
                              {id, file, qx::com::byRef(w), qx::com::byRef(h), 1024, qx::com::byRef(message)})
                    .toInt(),
                0)
          << member << ": " << message.toString().toStdString();
      const QImage image(file);
      EXPECT_EQ(image.size(), bitmap.size()) << member;
    }

    QFile map(base + ".hsp");
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));

    QXmlStreamReader xml(&map);
    int symbols = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Symbol")) continue;
      ++symbols;
      const QXmlStreamAttributes a = xml.attributes();
      const QRect r(QPoint(a.value("Left").toInt(), a.value("Top").toInt()),
                    QPoint(a.value("Right").toInt() - 1, a.value("Bottom").toInt() - 1));
      SCOPED_TRACE(a.value("Name").toString().toStdString());
      EXPECT_TRUE(bitmap.rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      const engine::DiagramSymbol* s = document.symbolById(a.value("DDID").toInt());
      ASSERT_NE(s, nullptr);
      if (s->isLine()) continue;
      const QColor pen = painter.lookOf(*s).pen.color();
      bool found = false;
      const QRect inside = r.intersected(bitmap.rect());
      for (int y = inside.top(); y <= inside.bottom() && !found; ++y)
        for (int x = inside.left(); x <= inside.right() && !found; ++x) found = near(bitmap.pixelColor(x, y), pen);
      EXPECT_TRUE(found) << "no pixel of the pen colour " << pen.name().toStdString();
      ++nodesChecked;
    }
    EXPECT_GT(symbols, 0);
  }
  EXPECT_GT(nodesChecked, 0);
}

// The same road from a client in another process: the program (this process, with the sample
// open) owns its name on a private session bus; a client process creates QXUtilities, which
// reaches the program's Application and IQXImf objects across processes and writes a bitmap
// with its hotspot map.
TEST_F(ProgramRoadTest, AClientInAnotherProcessExportsADiagramOfTheRunningProgram) {
  qx::com::remote::test::PrivateBus bus;
  const QString address = bus.address();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started: no private session bus";
  // The program's session bus (made on first use) is the private one.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  settle();
  ASSERT_NE(engine::EngineState::instance().encyclopedia(), nullptr) << "the sample is not open";
  const qint32 id = diagramWithSymbols();
  ASSERT_NE(id, 0);

  const QString bitmap = qx::test::testRoot() + QStringLiteral("/client/diagram.bmp");
  QDir().mkpath(QFileInfo(bitmap).absolutePath());
  const ClientRun client = runClient(QString::fromUtf8(QX_DIAGRAM_IMAGE_CLIENT), {QString::number(id), bitmap}, address);
  ASSERT_TRUE(client.ended) << "the client did not end";
  const QString output = client.output.trimmed();
  EXPECT_EQ(client.exitCode, 0) << client.errors.toStdString();
  const QStringList values = output.split(u' ');
  ASSERT_EQ(values.size(), 8) << output.toStdString();
  EXPECT_EQ(values[0], "0") << "status";
  const QImage image(bitmap);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), values[1].toInt());
  EXPECT_EQ(image.height(), values[2].toInt());
  const qint32 left = values[3].toInt(), right = values[5].toInt();
  EXPECT_GT(right, left);
  EXPECT_NEAR(values[7].toDouble(), std::min(1.0, 1024.0 / (right - left)), 1e-6);
  // The client's hotspot map, written by the program's engine in one call, is the map of the
  // same export made inside the program.
  QFile clientMap(qx::test::testRoot() + QStringLiteral("/client/diagram.hsp"));
  ASSERT_TRUE(clientMap.open(QIODevice::ReadOnly));
  const QString inside = qx::test::testRoot() + QStringLiteral("/client/inside.bmp");
  const qx::com::Ptr<qx::com::Object> utilities = qx::com::createObject(QStringLiteral("QXUtils.QXUtilities"));
  QVariant w, h, l, t, r, b, s;
  ASSERT_EQ(qx::com::call(utilities, "QX_DiagramToBitmap3",
                          {id, inside, qx::com::byRef(w), qx::com::byRef(h), 1024, true, qx::com::byRef(l),
                           qx::com::byRef(t), qx::com::byRef(r), qx::com::byRef(b), qx::com::byRef(s)})
                .toInt(),
            0);
  QFile insideMap(qx::test::testRoot() + QStringLiteral("/client/inside.hsp"));
  ASSERT_TRUE(insideMap.open(QIODevice::ReadOnly));
  const QByteArray map = clientMap.readAll();
  EXPECT_GT(map.count("<Symbol "), 0) << map.toStdString();
  EXPECT_EQ(map, insideMap.readAll());
}

// The native library's exports from a plain C program that has no Qt application object: it
// loads the library with dlopen and calls the four diagram exports, which reach the running
// program (this process) over the private bus, write their files and return.
TEST_F(ProgramRoadTest, APlainNativeProgramWritesADiagramThroughTheNativeExports) {
  qx::com::remote::test::PrivateBus bus;
  const QString address = bus.address();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started: no private session bus";
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  settle();
  const qint32 id = diagramWithSymbols();
  ASSERT_NE(id, 0) << "the sample is not open";

  const QString stem = qx::test::testRoot() + QStringLiteral("/native/diagram");
  QDir().mkpath(QFileInfo(stem).absolutePath());
  const ClientRun client = runClient(QString::fromUtf8(QX_DIAGRAM_IMAGE_NATIVE_CLIENT),
                                     {QString::fromUtf8(QX_NATIVE_LIBRARY), QString::number(id), stem}, address);
  ASSERT_TRUE(client.ended) << "the native program did not end: " << client.output.toStdString()
                            << client.errors.toStdString();
  EXPECT_EQ(client.exitCode, 0) << client.errors.toStdString();
  EXPECT_FALSE(client.errors.contains(QStringLiteral("QEventLoop"))) << client.errors.toStdString();
  const QStringList lines = client.output.trimmed().split(u'\n');
  ASSERT_EQ(lines.size(), 4) << client.output.toStdString();
  const struct {
    const char* name;
    const char* extension;
  } images[] = {{"QXDUTILS_DiagramToPNG", ".png"}, {"QXDUTILS_DiagramToJPEG", ".jpg"}, {"QXDUTILS_DiagramToBitmap", ".bmp"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(images[i].name);
    const QStringList values = lines[i].split(u' ');
    ASSERT_EQ(values.size(), 4) << lines[i].toStdString();
    EXPECT_EQ(values[0], QLatin1String(images[i].name));
    EXPECT_EQ(values[1], "0") << "the export's result";
    const QImage image(stem + QLatin1String(images[i].extension));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), values[2].toInt());
    EXPECT_EQ(image.height(), values[3].toInt());
  }
  EXPECT_EQ(lines[3], "QXDUTILS_DiagramToSVG 0");
  QFile svg(stem + QStringLiteral(".svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg"));
}

// A later start of the program hands its command line to the running program (this process),
// which opens the encyclopedia it names and runs its macro, and stays open; a later start of
// another user is refused and changes nothing.
TEST_F(ProgramRoadTest, ALaterStartsEncyclopediaAndMacroAreOpenedAndRunByTheRunningProgram) {
  qx::com::remote::test::PrivateBus bus;
  const QString address = bus.address();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started: no private session bus";
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  // A macro project the program opens at start, with macros allowed; its macro says it ran.
  const QString project = qx::test::testRoot() + QStringLiteral("/macros/Tools.mac");
  QDir().mkpath(QFileInfo(project).absolutePath());
  qx::vba::ProjectData tools;
  tools.name = QStringLiteral("Tools");
  tools.modules << qx::vba::ModuleData{QStringLiteral("Main"), 0,
                                       QStringLiteral("Public Sub Mark(x)\n  MsgBox \"handed over: \" & x\nEnd Sub\n")};
  qx::vba::writeFileAtomically(project, qx::vba::writeProjectDocument(tools));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"), project + QStringLiteral("|bProjectActive"));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));

  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  settle();
  const auto openFile = [] {
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    return ency ? QFileInfo(ency->path()).canonicalFilePath() : QString();
  };
  ASSERT_EQ(openFile(), QFileInfo(sample).canonicalFilePath());
  const QString second = qx::test::testRoot() + QStringLiteral("/second copy/Sample.qxe");
  QDir().mkpath(QFileInfo(second).absolutePath());
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_SAMPLE), second));
  QFile::setPermissions(second, QFile::ReadOwner | QFile::WriteOwner);

  // The user had put the running program away.
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->show();
  settle();
  window->showMinimized();
  settle();

  const ClientRun later = runClient(QString::fromUtf8(QX_PROGRAM),
                                    {"-Encyclopedia", second, "-ExecuteMacroOnStart", "Tools.Main.Mark",
                                     "-ExecuteMacroOnStartArg", "two"},
                                    address);
  ASSERT_TRUE(later.ended) << "the later start did not end";
  EXPECT_EQ(later.exitCode, 2) << later.errors.toStdString();
  // It handed over and ended without a box to answer; the running program came to the front.
  EXPECT_FALSE(later.errors.contains(LocalString(335))) << later.errors.toStdString();
  const QDeadlineTimer shown(60000);
  while (!shown.hasExpired() && window->isMinimized()) settle();
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  // The work is done on the running program's own events, after the later start has its answer.
  const QDeadlineTimer deadline(120000);
  while (!deadline.hasExpired() &&
         (openFile() != QFileInfo(second).canonicalFilePath() || !messages.contains("handed over: two")))
    settle();
  EXPECT_EQ(openFile(), QFileInfo(second).canonicalFilePath());
  EXPECT_TRUE(messages.contains("handed over: two")) << messages.join(u'|').toStdString();
  EXPECT_FALSE(state().processEnding) << "the running program stays open";

  // Another user's start.
  ASSERT_NE(AutomationEndpoint(), nullptr);
  AutomationEndpoint()->setUidLookup([](const QString&) { return std::optional<uint>(uint(::getuid()) + 1); });
  const ClientRun other = runClient(QString::fromUtf8(QX_PROGRAM), {"-Encyclopedia", sample}, address);
  ASSERT_TRUE(other.ended) << "the other user's start did not end";
  EXPECT_EQ(other.exitCode, 2) << other.errors.toStdString();
  // A hand-over that was refused is said.
  EXPECT_TRUE(other.errors.contains(LocalString(335))) << other.errors.toStdString();
  settle(500);
  EXPECT_EQ(openFile(), QFileInfo(second).canonicalFilePath()) << "nothing was opened for another user";
  AutomationEndpoint()->setUidLookup({});
}

// One run of the program for the test below, in a process of its own (a process runs the
// program's start and end once): the sample opened, every pane of the View menu opened, and
// File > Exit, after which the windows go as after the process entry's event loop.
TEST_F(ProgramRoadTest, DISABLED_ARunWithEveryPaneOpenEnds) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(shownExplorerTree(), nullptr);
  // (The engine's output window is off in this build, with its reason: the command walk checks it.)
  const QStringList panes = {"Classic Explorer", "Views Explorer", "Properties", "Referenced By", "Preview",
                             "Picture Browser"};
  QStringList missing;
  for (const QString& pane : panes) {
    QAction* a = menuAction(window, "View", pane);
    if (!a || !a->isEnabled()) {
      missing << pane;
      continue;
    }
    if (!a->isCheckable() || !a->isChecked()) a->trigger();
    settle(100);
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString() << "\n" << menuDump(window);
  QAction* exit = menuAction(window, "File", "Exit");
  ASSERT_NE(exit, nullptr);
  exit->trigger();
  settle(100);
  EXPECT_TRUE(state().processEnding || state().gShutdownRequested) << "File > Exit did not end the run";
  ReleaseWindowsBeforeExit();
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window outlived the run";
}

// The way out after every pane was opened, a hundred times: each run ends normally (a window
// deleted twice on the way out ended runs with a crash).
TEST_F(ProgramRoadTest, ARunWithEveryPaneOpenEndsWithoutACrashAHundredTimes) {
  // AddressSanitizer stops a run at the first window deleted twice, so under it fewer runs say
  // as much as a hundred without it.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRuns = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  constexpr int kRuns = 10;
#else
  constexpr int kRuns = 100;
#endif
#else
  constexpr int kRuns = 100;
#endif
  // One run at a time: two programs of one user at once would meet as a first and a later start.
  for (int run = 0; run < kRuns; ++run) {
    qx::test::ChildCase child("ProgramRoadTest.DISABLED_ARunWithEveryPaneOpenEnds");
    ASSERT_TRUE(child.started());
    const int code = child.finish();
    ASSERT_EQ(code, 0) << "run " << run << ":\n" << child.errors().right(4000).toStdString();
  }
}

// A wrong password at File > Open: nothing of the encyclopedia is shown (its workspaces are
// listed only to a user it admits), and the only message says the login is not right; the
// log-in dialog asks for the password without a message before it.
TEST_F(ProgramRoadTest, AWrongPasswordAtTheOpenShowsNothingOfTheEncyclopedia) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  // The tools follow the open encyclopedia on the main window's ticks.
  QAction* close = nullptr;
  const QDeadlineTimer ready(30000);
  while (!ready.hasExpired() && !((close = menuAction(window, "File", "Close Encyclopedia")) && close->isEnabled()))
    settle();
  ASSERT_TRUE(close && close->isEnabled()) << menuDump(window);
  close->trigger();
  settle(200);
  ASSERT_FALSE(window->windowTitle().contains("Sample"));

  const struct {
    QString password;
    bool opens;
  } cases[] = {{QStringLiteral("not-the-password"), false}, {kPassword, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.toStdString());
    messages.clear();
    dialogs.clear();
    ASSERT_TRUE(fileOpen(sample, c.password));
    const std::string seen = (dialogs.join(",") + " | " + messages.join(" | ")).toStdString();
    EXPECT_TRUE(dialogs.contains("frmLogin")) << seen;
    EXPECT_EQ(dialogs.contains("frmChooseWorkspace"), c.opens) << seen;
    for (const QString& m : messages) EXPECT_FALSE(m.contains("Enter the password")) << seen;
    if (c.opens) {
      EXPECT_TRUE(messages.isEmpty()) << seen;
    } else {
      ASSERT_EQ(messages.size(), 1) << seen;
      EXPECT_TRUE(messages[0].contains("not right")) << seen;
    }
    EXPECT_EQ(window->windowTitle().contains("Sample"), c.opens) << window->windowTitle().toStdString();
  }
}

// File > New Definition and File > New Diagram, with a diagram selected in the explorer: each
// asks for the type among the types of its own kind, then for the name, and makes an item of
// that kind and type.
TEST_F(ProgramRoadTest, EachNewCommandAsksTheTypeAndMakesWhatItsCaptionSays) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  engine::QXTreeBrowser* tree = shownExplorerTree();
  ASSERT_NE(tree, nullptr);
  const QModelIndex diagram = findItem(tree, 1);
  ASSERT_TRUE(diagram.isValid());
  const engine::Metamodel& metamodel = engine::EngineState::instance().encyclopedia()->metamodel();

  const struct {
    const char* command;
    qint32 itemClass;
    const char* nameDialog;
    const char* name;
  } cases[] = {{"New Definition...", 3, "frmNewDefinition", "Made by New Definition"},
               {"New Diagram...", 1, "frmNewDiagram", "Made by New Diagram"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    tree->selectIndex(diagram);
    settle();
    messages.clear();
    dialogs.clear();
    QStringList offered;
    QString chosen;
    script[QStringLiteral("FNewRequested")] = [&](QDialog* d) {
      auto* list = d->findChild<QListWidget*>();
      if (!list || list->count() == 0) {
        d->reject();
        return;
      }
      for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
      list->setCurrentRow(list->count() - 1);
      chosen = list->currentItem()->text();
      d->findChild<QAbstractButton*>("OKButton")->click();
    };
    QString nameDialogTitle;
    script[QString::fromLatin1(c.nameDialog)] = [&](QDialog* d) {
      nameDialogTitle = d->windowTitle();
      d->findChild<QLineEdit*>("name")->setText(QString::fromLatin1(c.name));
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
    QAction* command = menuAction(window, "File", QString::fromLatin1(c.command).remove("..."));
    if (!command) command = menuAction(window, "File", QString::fromLatin1(c.command));
    ASSERT_TRUE(command && command->isEnabled()) << menuDump(window);
    command->trigger();
    settle(300);
    const std::string seen = (dialogs.join(",") + " | " + messages.join(" | ")).toStdString();
    ASSERT_EQ(dialogs.value(0), "FNewRequested") << seen;
    EXPECT_EQ(dialogs.value(1), QString::fromLatin1(c.nameDialog)) << seen;
    // The types offered are the newable types of the command's kind.
    QStringList expected;
    for (const engine::MetaType* t : metamodel.types(c.itemClass))
      if (t->newable && t->visible) expected << t->name;
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(nameDialogTitle, "New " + chosen);
    if (c.itemClass == 1) {
      QMdiSubWindow* made = window->findChild<QMdiArea*>()->activeSubWindow();
      ASSERT_NE(made, nullptr) << seen;
      EXPECT_TRUE(made->windowTitle().contains(QString::fromLatin1(c.name))) << made->windowTitle().toStdString();
    } else {
      qint32 type = 0;
      for (const engine::MetaType* t : metamodel.types(c.itemClass))
        if (t->name == chosen) type = t->number;
      EXPECT_EQ(readStore(sample, QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 3 AND Type = %1 AND "
                                                 "Name = '%2' AND Deleted = 0")
                                      .arg(type)
                                      .arg(QString::fromLatin1(c.name))),
                "1")
          << seen;
    }
  }
}

// The browser tab dialog, opened from the explorer tree's Configure Tabs, bears its own title,
// and a tab added there is saved without a message.
TEST_F(ProgramRoadTest, TheBrowserTabDialogBearsItsOwnTitle) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  engine::QXTreeBrowser* tree = shownExplorerTree();
  ASSERT_NE(tree, nullptr);
  QString title;
  script[QStringLiteral("FBrowserTabConfig")] = [&](QDialog* d) {
    title = d->windowTitle();
    d->findChild<QAbstractButton*>("cmdAddNewTab")->click();
    // The new tab lists one definition type (a tab that lists nothing is dropped).
    auto* types = d->findChild<QTreeWidget*>();
    if (types)
      for (QTreeWidgetItemIterator it(types); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toString().startsWith(u"D3")) {
          (*it)->setCheckState(0, Qt::Checked);
          break;
        }
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  // Where the tabs are kept: the choice the save offers first.
  script[QStringLiteral("BrowserTabsFileDialog")] = [](QDialog* d) { d->findChild<QAbstractButton*>("cmdOK")->click(); };
  messages.clear();
  qint16 configureTabs = 31;  // the tree's Configure Tabs command
  tree->RunCommand(configureTabs);
  settle(300);
  ASSERT_TRUE(dialogs.contains("FBrowserTabConfig")) << dialogs.join(",").toStdString();
  EXPECT_EQ(title, LocalString(kBrowserTabsCaption));
  EXPECT_NE(title, LocalString(229)) << "the title of the encyclopedia lock check";

  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// A companion program in another process works with the running program through Dizuv: it
// validates an attribute buffer and reads the program folder; its release ends the program,
// and the log names the peer that released it.
TEST_F(ProgramRoadTest, ACompanionProgramsReleaseOfDizuvEndsTheProgram) {
  qx::com::remote::test::PrivateBus bus;
  const QString address = bus.address();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started: no private session bus";
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  settle();
  const QString logFolder = qx::test::testRoot() + QStringLiteral("/companion-log");
  QDir().mkpath(logFolder);
  WriteIni(MainSection(), QStringLiteral("Log"), QStringLiteral("Y,") + logFolder);

  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", address);
  client.setProcessEnvironment(env);
  const QString buffer =
      QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\" 12 \"/></QXEdit>");
  client.start(QString::fromUtf8(QX_COMPANION_CLIENT), {QStringLiteral("3"), QStringLiteral("30"), buffer});
  ASSERT_TRUE(client.waitForStarted(30000));
  // The program serves the client until the release ends it.
  const QDeadlineTimer deadline(120000);
  while (!state().processEnding && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(state().processEnding) << "the release did not end the program";
  EXPECT_EQ(startupState().processExitCode, 0);
  if (client.state() != QProcess::NotRunning) ASSERT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split(u'\n');
  ASSERT_GE(lines.size(), 3) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines[0], "0") << "the validation's result";
  EXPECT_TRUE(lines[1].endsWith(u'/') && QFileInfo(lines[1]).isDir()) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].contains(QStringLiteral("QXPrpValue=\"12\""))) << lines[2].toStdString();

  QString log;
  for (const QFileInfo& f : QDir(logFolder).entryInfoList(QDir::Files)) {
    QFile file(f.filePath());
    if (file.open(QIODevice::ReadOnly)) log += QString::fromUtf8(file.readAll());
  }
  EXPECT_TRUE(log.contains(QStringLiteral("2 - Extern reference to QX initializing - Dizuv - another external reference - ")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("Dizuv \\d+ released by the automation client :\\S+ "
                                                             "\\(process \\d+\\): the program closes"))))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Closedown complete")));
}

// The asset road: two diagrams of the sample published through the export dialog into an asset
// store in the test's folder (the XML and a picture of each), a business-process diagram
// exported as a BPMN archive; then, in a fresh encyclopedia, the archive and the asset imported
// through the import dialog: the items are there, the asset definition related to them.
TEST_F(ProgramRoadTest, PublishAnAssetAndABpmnArchiveAndImportBothIntoAFreshEncyclopedia) {
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->show();
  settle();
  const QString work = qx::test::testRoot() + QStringLiteral("/assets-road/");
  QDir(work).removeRecursively();
  QDir().mkpath(work + "store");
  QDir().mkpath(work + "bpmnwork");
  QDir().mkpath(work + "retrieve");
  WriteIni(QStringLiteral("QX Kestor"), QStringLiteral("AssetStoreFolder"), work + "store");
  startupSettings().gIncludeJPEGinKestor = true;
  const QByteArray shots = qgetenv("QX_SHOTS_116");
  const auto shot = [&](QDialog* d, const char* name) {
    d->resize(520, d->sizeHint().height());
    settle();
    if (!shots.isEmpty()) qx::ui::saveScreenshot(d, QString::fromLocal8Bit(shots) + u'/' + QLatin1String(name));
  };

  engine::ModelStore& sampleStore = engine::EngineState::instance().encyclopedia()->store();
  const QList<qint32> ids = sampleStore.find(engine::ItemFilter{1, 0, {}, 0});
  ASSERT_GE(ids.size(), 2);
  // The selection collection as the browsers make it, by its class id.
  const QString selectionClass = QStringLiteral("{4CE0EAE9-BCA9-4264-99AB-9E780ACE8DCF}");
  const qx::com::Ptr<qx::com::Object> selection = qx::com::createObject(selectionClass);
  QStringList names;
  for (qint32 id : ids.mid(0, 2)) {
    engine::ItemRecord r;
    ASSERT_TRUE(sampleStore.read(id, &r));
    qx::com::call(selection, "Add", {r.item.name, id, 1, r.item.type, QString::number(id)});
    names << r.item.name;
  }

  // 1. Publish the two diagrams as the asset "Road Asset".
  script[QStringLiteral("frmPublish")] = [&](QDialog* d) {
    EXPECT_EQ(d->findChild<QListWidget*>("items")->count(), 2);
    d->findChild<QAbstractButton*>("toKestor")->click();
    d->findChild<QLineEdit*>("targetPath")->setText(work);
    d->findChild<QLineEdit*>("assetName")->setText("Road Asset");
    d->findChild<QLineEdit*>("assetType")->setText("Process");
    d->findChild<QLineEdit*>("assetShortDesc")->setText("Two diagrams of the sample");
    shot(d, "116-publish-dialog.png");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  bool result = false, bpmn = false;
  QVariant published;  // becomes the asset definition
  PublishToKestor(qx::com::ObjectRef(selection), result, published, bpmn);
  settle();
  ASSERT_TRUE(result) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages.contains(FormatLocalString(LocalString(731), {"Road Asset"}))) << messages.join('\n').toStdString();
  // The store: one asset folder (named by its GUID) with the files of its version.
  const QStringList assets = QDir(work + "store").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(assets.size(), 1) << assets.join(",").toStdString();
  const QString assetFiles = work + "store/" + assets[0] + "/files/";
  const QStringList files = QDir(assetFiles).entryList(QDir::Files);
  EXPECT_EQ(files.filter(".xml").size(), 1) << files.join(",").toStdString();
  EXPECT_EQ(files.filter(".jpeg").size(), 2) << files.join(",").toStdString();
  for (const QString& f : files.filter(".jpeg")) {
    const QImage picture(assetFiles + f);
    EXPECT_FALSE(picture.isNull()) << f.toStdString();
    EXPECT_LE(picture.width(), 1024);
  }
  const QList<qint32> assetDefinitions = sampleStore.find(engine::ItemFilter{3, kAssetDefinitionType, {}, 0});
  ASSERT_FALSE(assetDefinitions.isEmpty());
  EXPECT_EQ(QDir(work).entryList({"~tmp*"}, QDir::Dirs), QStringList()) << "no asset folder left";

  // 2. A business-process diagram as a BPMN archive.
  const QList<qint32> processes = sampleStore.find(engine::ItemFilter{1, 1, {}, 0});
  ASSERT_FALSE(processes.isEmpty());
  engine::ItemRecord process;
  ASSERT_TRUE(sampleStore.read(processes.first(), &process));
  const qx::com::Ptr<qx::com::Object> processSelection = qx::com::createObject(selectionClass);
  qx::com::call(processSelection, "Add", {process.item.name, process.item.ddId, 1, 1, QStringLiteral("p")});
  const QString archive = work + "process.zip";
  script[QStringLiteral("frmPublish")] = [&](QDialog* d) {
    EXPECT_FALSE(d->findChild<QAbstractButton*>("optFilePerItem")->isEnabled()) << "BPMN: one file";
    d->findChild<QLineEdit*>("targetPath")->setText(archive);
    shot(d, "116-publish-bpmn-dialog.png");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  bpmn = true;
  QVariant none;
  PublishToKestor(qx::com::ObjectRef(processSelection), result, none, bpmn);
  settle();
  ASSERT_TRUE(result) << messages.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(archive).isFile());
  EXPECT_FALSE(QFile::exists(work + "process.xml"));

  // 3. A fresh encyclopedia, opened as the user opens one.
  const QString fresh = qx::test::testRoot() + QStringLiteral("/Fresh.qxe");
  QFile::remove(fresh);
  {
    engine::Error err;
    engine::CreateOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(engine::Encyclopedia::create(fresh, options, &err)) << err.message.toStdString();
  }
  ASSERT_TRUE(fileOpen(fresh, kPassword));
  settle(200);
  engine::ModelStore& freshStore = engine::EngineState::instance().encyclopedia()->store();
  ASSERT_TRUE(freshStore.find(engine::ItemFilter{1, 0, {}, 0}).isEmpty()) << "the fresh encyclopedia is open";

  // 4. The BPMN archive comes back.
  script[QStringLiteral("frmImport")] = [&](QDialog* d) {
    d->findChild<QLineEdit*>("files")->setText(archive);
    d->findChild<QLineEdit*>("workFolder")->setText(work + "bpmnwork");
    shot(d, "116-import-bpmn-dialog.png");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  messages.clear();
  QVariant noDefinition;
  ImportFromKestor(noDefinition, bpmn);
  settle();
  EXPECT_TRUE(messages.contains(FormatLocalString(LocalString(144), {archive}))) << messages.join('\n').toStdString();
  EXPECT_NE(freshStore.findByName(1, 1, process.item.name), 0) << "the process diagram is back";
  EXPECT_EQ(QDir(work + "bpmnwork").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

  // 5. The asset comes back: its items, and its definition related to them.
  script[QStringLiteral("frmImport")] = [&](QDialog* d) {
    d->findChild<QAbstractButton*>("optAsset")->click();
    QListWidget* list = d->findChild<QListWidget*>("assets");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    d->findChild<QLineEdit*>("retrieveFolder")->setText(work + "retrieve");
    shot(d, "116-import-dialog.png");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  messages.clear();
  bpmn = false;
  QVariant noAsset;
  ImportFromKestor(noAsset, bpmn);
  settle();
  EXPECT_TRUE(messages.contains(FormatLocalString(LocalString(738), {"Road Asset"}))) << messages.join('\n').toStdString();
  const QList<qint32> freshAssets = freshStore.find(engine::ItemFilter{3, kAssetDefinitionType, {}, 0});
  ASSERT_EQ(freshAssets.size(), 1);
  QList<qint32> related;
  for (qint32 previous = 0;;) {
    QVariantList args{previous, RELKESTORASSETCONT, freshAssets.first(), 0};
    if (qx::com::call(state().gImfEngine, "QXFindRelatedId", args).toInt() != 0) break;
    previous = args[3].toInt();
    related << previous;
  }
  for (const QString& name : names) {
    qint32 id = 0;
    for (qint32 candidate : freshStore.find(engine::ItemFilter{1, 0, name, 0})) id = candidate;
    EXPECT_NE(id, 0) << name.toStdString();
    EXPECT_TRUE(related.contains(id)) << name.toStdString();
  }
  EXPECT_EQ(QDir(work + "retrieve").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

}  // namespace
}  // namespace qx::main::test
