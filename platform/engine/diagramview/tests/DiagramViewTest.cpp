// The diagram control driven as a user drives it, on an offscreen window that stands in for
// the shell's diagram window: draw, connect, move, rename in place, undo, redo, save, close
// and reopen, and what the store then holds; refused connections; automatic placement seen
// on screen.
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagram/DiagramLayout.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

constexpr qint32 kProcess = 1, kTask = 23, kEndEvent = 22, kFlow = 35, kArchitecture = 2;

class DiagramViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    // The shell's diagram window: a plain window holding the control, whose handle is the
    // answer of the window callback.
    host_.answer("OpenDiagramWindowCallback", [this](QVariantList& args) {
      auto* window = new QWidget;
      auto* layout = new QVBoxLayout(window);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* view = new DiagramView(window);
      layout->addWidget(view);
      window->resize(900, 560);
      window->show();
      windows_ << window;
      views_ << view;
      args[0] = qint32(qx::ui::handleOf(view));
      return QVariant(0);
    });
  }
  void TearDown() override {
    state().reset();
    qDeleteAll(windows_);
  }

  static EngineState& state() { return EngineState::instance(); }
  DiagramView* view() { return views_.last(); }
  QWidget* port() { return view()->viewport(); }
  QPoint at(QPointF scene) { return view()->mapFromScene(scene); }
  QPoint centreOf(qint32 symbol) { return at(view()->item(symbol)->rect().center()); }
  DiagramDocument& doc() { return view()->diagram()->document; }
  QList<qint32> handlesOfType(qint32 type) {
    QList<qint32> out;
    for (const DiagramSymbol& s : doc().symbols())
      if (s.type() == type) out << s.handle;
    return out;
  }
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(port(), Qt::LeftButton, {}, from);
    QTest::mouseMove(port(), (from + to) / 2);
    QTest::mouseMove(port(), to);
    QTest::mouseRelease(port(), Qt::LeftButton, {}, to);
  }
  void click(QPoint p) { QTest::mouseClick(port(), Qt::LeftButton, {}, p); }
  static void saveShot(QWidget* w, const QString& name) {
    const QImage shot = w->grab().toImage();
    shot.save(qx::test::testRoot() + "/" + name);
    const QByteArray folder = qgetenv("QX_SCREENSHOTS");
    if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + "/" + name);
  }

  RecordingEngineHost host_;
  QList<QWidget*> windows_;
  QList<DiagramView*> views_;
};

}  // namespace

TEST_F(DiagramViewTest, AUserDrawsConnectsMovesRenamesUndoesAndTheStoreHoldsWhatIsShown) {
  Error err;
  const qint32 h = DiagramWindows::create("Drive", kProcess, 0, &err);
  ASSERT_TRUE(h) << err.message.toStdString();
  ASSERT_EQ(view()->hWnd(), h);
  ASSERT_EQ(view()->diagramHandle(), h);
  QSignalSpy drawn(view(), &DiagramView::DiagramDrawn);
  QApplication::processEvents();

  // Two tasks with the task tool: one dragged out, one clicked (the type's own size).
  ASSERT_TRUE(DiagramOps::executeDrawCommand(DiagramOps::drawCommand(kTask, false), &err)) << err.message.toStdString();
  drag(at({60, 60}), at({200, 140}));
  click(at({400, 60}));
  const QList<qint32> tasks = handlesOfType(kTask);
  ASSERT_EQ(tasks.size(), 2);
  const qint32 a = tasks[0], b = tasks[1];
  EXPECT_EQ(view()->item(a)->rect(), QRectF(60, 60, 140, 80));
  EXPECT_EQ(view()->item(b)->rect(), QRectF(400, 60, 120, 80));
  // A task needs a name: a drawn one is named after its type.
  EXPECT_EQ(doc().symbol(a)->record.item.name, "Task 1");
  EXPECT_EQ(doc().symbol(b)->record.item.name, "Task 2");

  // Connected with the flow tool, from one task to the other.
  ASSERT_TRUE(DiagramOps::executeDrawCommand(DiagramOps::drawCommand(kFlow, true), &err));
  drag(centreOf(a), centreOf(b));
  ASSERT_EQ(handlesOfType(kFlow).size(), 1);
  const qint32 flow = handlesOfType(kFlow).first();
  EXPECT_EQ(doc().symbol(flow)->fromSymbol, doc().symbol(a)->ddId());
  EXPECT_EQ(doc().symbol(flow)->toSymbol, doc().symbol(b)->ddId());

  // Back to selecting: drag the second task down; the line follows.
  QTest::keyClick(view(), Qt::Key_Escape);
  EXPECT_EQ(view()->diagram()->drawTool, 0);
  drag(centreOf(b), centreOf(b) + QPoint(100, 160));
  EXPECT_EQ(view()->item(b)->rect(), QRectF(500, 220, 120, 80));
  EXPECT_EQ(view()->item(flow)->points().last().x(), 500);  // where it meets the moved task's side
  const QPoint bCentre = symbolCentre(doc().symbol(b)->data);
  EXPECT_EQ(QPoint(doc().symbol(flow)->points.last().x, doc().symbol(flow)->points.last().y), bCentre);

  // Rename in place: double click, type, Enter.
  QTest::mouseDClick(port(), Qt::LeftButton, {}, centreOf(a));
  ASSERT_TRUE(view()->renameEditor());
  QTest::keyClicks(view()->renameEditor(), "Check order");
  QTest::keyClick(view()->renameEditor(), Qt::Key_Return);
  EXPECT_EQ(doc().symbol(a)->record.item.name, "Check order");
  QStringList steps;
  for (int i = 0; i < view()->undoStack()->count(); ++i) steps << view()->undoStack()->text(i);
  EXPECT_EQ(steps, (QStringList{"Draw", "Draw", "Connect", "Move", "Rename"}));

  // Undo twice (the rename and the move), redo once (the move).
  QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(doc().symbol(a)->record.item.name, "Task 1");
  EXPECT_EQ(view()->item(b)->rect(), QRectF(400, 60, 120, 80));
  EXPECT_EQ(view()->item(flow)->points().last().x(), 400);
  QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(view()->item(b)->rect(), QRectF(500, 220, 120, 80));
  EXPECT_EQ(doc().symbol(a)->record.item.name, "Task 1");

  // A connection the metamodel forbids is refused and says why in the status line.
  ASSERT_TRUE(DiagramOps::executeDrawCommand(DiagramOps::drawCommand(kEndEvent, false), &err));
  click(at({100, 300}));
  const qint32 end = handlesOfType(kEndEvent).value(0);
  ASSERT_TRUE(end);
  ASSERT_TRUE(DiagramOps::executeDrawCommand(DiagramOps::drawCommand(kFlow, true), &err));
  host_.clear();
  drag(centreOf(end), centreOf(a));
  EXPECT_EQ(handlesOfType(kFlow).size(), 1);
  EXPECT_TRUE(view()->statusMessage().contains("cannot connect")) << view()->statusMessage().toStdString();
  ASSERT_FALSE(host_.calls().isEmpty());
  EXPECT_EQ(host_.calls().last().member, "StatusTextCallback");
  EXPECT_EQ(host_.calls().last().arguments.value(1).toString(), view()->statusMessage());

  // What is shown when saved.
  struct Shown {
    QString name;
    QRectF rect;
    bool operator==(const Shown&) const = default;
  };
  QMap<qint32, Shown> shown;  // by symbol id
  for (qint32 s : view()->shownSymbols())
    shown.insert(doc().symbol(s)->ddId(), {doc().symbol(s)->record.item.name, view()->item(s)->rect()});
  ASSERT_EQ(shown.size(), 4);
  EXPECT_GE(drawn.count(), 1);

  qint32 id = 0;
  ASSERT_TRUE(state().saveDiagram(h, &id, &err)) << err.message.toStdString();
  ASSERT_TRUE(state().closeDiagram(h, &err));
  EXPECT_EQ(view()->diagramHandle(), 0);
  EXPECT_TRUE(view()->shownSymbols().isEmpty());

  // Reopened in a new window: the store gave back exactly what was shown.
  const qint32 again = DiagramWindows::open(id, DiagramWindows::kEditable, 0, &err);
  ASSERT_TRUE(again) << err.message.toStdString();
  ASSERT_EQ(view()->diagramHandle(), again);
  QMap<qint32, Shown> reopened;
  for (qint32 s : view()->shownSymbols())
    reopened.insert(doc().symbol(s)->ddId(), {doc().symbol(s)->record.item.name, view()->item(s)->rect()});
  EXPECT_TRUE(reopened == shown);
  DiagramDocument stored;
  ASSERT_TRUE(stored.load(state().encyclopedia()->store(), id, &err));
  ASSERT_EQ(stored.symbols().size(), 4u);
  const DiagramSymbol& line = stored.symbols()[2];
  EXPECT_EQ(line.type(), kFlow);
  EXPECT_EQ(line.fromSymbol, stored.symbols()[0].ddId());
  EXPECT_EQ(line.toSymbol, stored.symbols()[1].ddId());
  EXPECT_EQ(symbolRect(stored.symbols()[1].data), QRect(500, 220, 120, 80));
  saveShot(windows_.last(), "drive.png");
}

// The shell's window binds Ctrl+Z, Ctrl+Y, Ctrl+A and Delete to its commands window-wide; with
// the view focused those keys still act on the diagram, and a key the view does not use
// (Ctrl+S) still reaches the window's command.
TEST_F(DiagramViewTest, TheFocusedViewKeepsItsEditingKeysFromTheWindowsShortcuts) {
  Error err;
  const qint32 h = DiagramWindows::create("Keys", kProcess, 0, &err);
  ASSERT_TRUE(h) << err.message.toStdString();
  QWidget* window = windows_.last();
  QMap<QString, int> fired;
  for (const char* keys : {"Ctrl+Z", "Ctrl+Y", "Ctrl+A", "Del", "Ctrl+S"}) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&fired, keys] { ++fired[keys]; });
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, [&fired, keys] { ++fired[keys]; });
  }
  window->activateWindow();
  view()->setFocus();
  QApplication::processEvents();

  ASSERT_TRUE(DiagramOps::executeDrawCommand(DiagramOps::drawCommand(kTask, false), &err)) << err.message.toStdString();
  click(at({60, 60}));
  click(at({300, 60}));
  QTest::keyClick(view(), Qt::Key_Escape);
  ASSERT_EQ(handlesOfType(kTask).size(), 2);
  QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(handlesOfType(kTask).size(), 1) << "Ctrl+Z did not undo the drawing";
  QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(handlesOfType(kTask).size(), 2) << "Ctrl+Y did not redo it";
  QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view()->diagram()->selection.size(), 2);
  QTest::keyClick(view(), Qt::Key_Delete);
  EXPECT_TRUE(handlesOfType(kTask).isEmpty()) << "Delete left the selected tasks";
  EXPECT_TRUE(fired.isEmpty()) << fired.firstKey().toStdString() << " went to the window";

  QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fired.value("Ctrl+S"), 1);
}

TEST_F(DiagramViewTest, SelectionIsReportedAndReadable) {
  Error err;
  const qint32 h = DiagramWindows::create("Pick", kProcess, 0, &err);
  ASSERT_TRUE(h);
  const qint32 a = DiagramOps::createSymbol(h, kTask, "A", QRect(40, 40, 120, 80), &err);
  const qint32 b = DiagramOps::createSymbol(h, kTask, "B", QRect(240, 40, 120, 80), &err);
  host_.clear();
  click(centreOf(a));
  QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, centreOf(b));
  EXPECT_EQ(view()->diagram()->selection, (QList<qint32>{a, b}));
  EXPECT_TRUE(view()->item(a)->isMarked() && view()->item(b)->isMarked());
  QStringList events;
  for (const auto& c : host_.calls())
    if (c.member == "SymbolEvent") events << QString("%1:%2").arg(c.arguments[1].toInt() == a ? "a" : "b").arg(c.arguments[3].toInt());
  EXPECT_EQ(events, (QStringList{"a:256", "b:256"}));
  // A plain click on one of the two selected (no drag) selects it alone; Ctrl+click on the
  // other adds it again.
  click(centreOf(b));
  EXPECT_EQ(view()->diagram()->selection, (QList<qint32>{b}));
  QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, centreOf(a));
  EXPECT_EQ(view()->diagram()->selection, (QList<qint32>{b, a}));
  // A rubber band around the first only.
  drag(at({20, 20}), at({180, 140}));
  EXPECT_EQ(view()->diagram()->selection, (QList<qint32>{a}));
  // Delete takes it away, undo brings it back.
  QTest::keyClick(view(), Qt::Key_Delete);
  EXPECT_FALSE(doc().symbol(a));
  view()->undo();
  ASSERT_TRUE(doc().symbol(a));
  EXPECT_TRUE(view()->item(a));
  // Zoom within 10 .. 1000 %.
  host_.clear();
  EXPECT_TRUE(view()->setZoom(250));
  EXPECT_FALSE(view()->setZoom(5));
  EXPECT_EQ(view()->zoom(), 250);
  EXPECT_EQ(host_.members(), (QStringList{"DiagramViewChanged"}));
  EXPECT_NEAR(view()->symbolViewRect(a).width(), 300, 1);
}

// The mouse resting on a symbol asks the shell for the symbol's link hover once, with the
// diagram, the symbol and the screen position; moving on or resting on empty space asks nothing.
TEST_F(DiagramViewTest, RestingOnASymbolAsksTheShellForItsHover) {
  Error err;
  const qint32 h = DiagramWindows::create("Hover", kProcess, 0, &err);
  ASSERT_TRUE(h);
  const qint32 a = DiagramOps::createSymbol(h, kTask, "A", QRect(40, 40, 120, 80), &err);
  auto hovers = [&] {
    QList<QVariantList> out;
    for (const auto& c : host_.calls())
      if (c.member == "ShowOSLCHover") out << c.arguments;
    return out;
  };
  host_.clear();
  QTest::mouseMove(port(), at({400, 300}));
  QTest::qWait(1000);
  EXPECT_TRUE(hovers().isEmpty());
  const QPoint p = centreOf(a);
  QTest::mouseMove(port(), p);
  QTest::qWait(1000);
  ASSERT_EQ(hovers().size(), 1);
  const QPoint screen = port()->mapToGlobal(p);
  EXPECT_EQ(hovers().value(0), (QVariantList{h, a, screen.x(), screen.y()}));
}

TEST_F(DiagramViewTest, MacroChangesShowInTheWindow) {
  Error err;
  const qint32 h = DiagramWindows::create("Both", kProcess, 0, &err);
  const qint32 a = DiagramOps::createSymbol(h, kTask, "A", QRect(40, 40, 120, 80), &err);
  ASSERT_TRUE(view()->item(a));
  ASSERT_TRUE(DiagramOps::rename(h, a, "Renamed by a macro", &err));
  EXPECT_EQ(view()->symbolAt(centreOf(a)), a);
  ASSERT_TRUE(DiagramOps::setRect(h, a, QRect(100, 100, 120, 80), &err));
  EXPECT_EQ(view()->item(a)->rect(), QRectF(100, 100, 120, 80));
  ASSERT_TRUE(DiagramOps::remove(h, a, &err));
  EXPECT_FALSE(view()->item(a));
  // Changes made by macros are not the window's to undo.
  EXPECT_EQ(view()->undoStack()->count(), 0);
}

TEST_F(DiagramViewTest, TheRepresentsMessageReachesTheViewThroughItsHandle) {
  Error err;
  const qint32 h = DiagramWindows::create("Messages", kProcess, 0, &err);
  const qint32 a = DiagramOps::createSymbol(h, kTask, "Represented", QRect(40, 40, 120, 80), &err);
  ASSERT_TRUE(view()->item(a));
  char name[] = "Represented";
  const qx::ui::HWND hwnd = qx::ui::handleOf(view());
  EXPECT_EQ(qx::ui::sendMessage(hwnd, 0x402, kTask, reinterpret_cast<qintptr>(name)), 1);
  EXPECT_TRUE(view()->item(a)) << "the symbol is drawn anew, not lost";
  EXPECT_EQ(qx::ui::sendMessage(hwnd, 0x401, kTask, reinterpret_cast<qintptr>(name)), 0) << "other messages";
  EXPECT_EQ(qx::ui::sendMessage(hwnd, 0x402, kTask, 0), 0) << "no name";
}

TEST_F(DiagramViewTest, PlacementShowsOnScreen) {
  ModelStore& store = state().encyclopedia()->store();
  const qint32 id = store.findByName(kDiagramClass, kArchitecture, "Order Platform");
  Error err;
  const qint32 h = DiagramWindows::open(id, DiagramWindows::kEditable, 0, &err);
  ASSERT_TRUE(h) << err.message.toStdString();
  QApplication::processEvents();
  saveShot(windows_.last(), "placement-before.png");
  const QImage before = windows_.last()->grab().toImage();
  DiagramArrangement result;
  ASSERT_TRUE(DiagramLayout::place(doc(), DiagramLayout::kTopToBottom, &result, &err)) << err.message.toStdString();
  ASSERT_TRUE(DiagramOps::arrange(h, result.rects, result.lines, &err));
  QApplication::processEvents();
  saveShot(windows_.last(), "placement-after.png");
  EXPECT_NE(windows_.last()->grab().toImage(), before);
  QList<QRectF> rects;
  for (qint32 s : view()->shownSymbols())
    if (!view()->item(s)->isLine()) rects << view()->item(s)->rect();
  for (int i = 0; i < rects.size(); ++i)
    for (int j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(rects[i].intersects(rects[j]));
}

// Names that the pictures place (below events and gateways, on lines) are shown where the
// exports draw them, from the same label layout, also after a change: in the sample's "Order to
// Cash" the line's "no" does not print over the gateway's "Credit OK?", nor "Order Received"
// run under the lane's title.
TEST_F(DiagramViewTest, NamesAreShownWhereThePicturesPlaceThem) {
  ModelStore& store = state().encyclopedia()->store();
  const qint32 id = store.findByName(kDiagramClass, kProcess, "Order to Cash");
  Error err;
  const qint32 h = DiagramWindows::open(id, DiagramWindows::kEditable, 0, &err);
  ASSERT_TRUE(h) << err.message.toStdString();
  QApplication::processEvents();
  saveShot(windows_.last(), "order-to-cash.png");
  const DiagramPainter painter(state().encyclopedia()->metamodel());
  auto handleNamed = [&](const QString& name) {
    for (const DiagramSymbol& s : doc().symbols())
      if (s.record.item.name == name) return s.handle;
    return 0;
  };
  auto check = [&](const char* stage, bool apart) {
    SCOPED_TRACE(stage);
    const QHash<qint32, QRectF> places = painter.labelLayout(doc());
    int placed = 0;
    for (const DiagramSymbol& s : doc().symbols()) {
      const DiagramItem* item = view()->item(s.handle);
      ASSERT_TRUE(item);
      if (s.record.item.name.isEmpty() || !painter.hasFreeLabel(s, item->look())) continue;
      ++placed;
      EXPECT_EQ(item->labelRect(), places.value(s.handle)) << s.record.item.name.toStdString();
      EXPECT_TRUE(item->boundingRect().contains(item->labelRect())) << s.record.item.name.toStdString();
    }
    EXPECT_GE(placed, 3);
    if (!apart) return;
    for (const char* name : {"no", "Order Received"}) {
      const qint32 a = handleNamed(QString::fromUtf8(name));
      ASSERT_TRUE(a) << name;
      for (const DiagramSymbol& s : doc().symbols()) {
        if (s.handle == a || s.record.item.name.isEmpty()) continue;
        EXPECT_FALSE(view()->item(a)->labelRect().intersects(places.value(s.handle)))
            << name << " over " << s.record.item.name.toStdString();
      }
    }
  };
  check("opened", true);
  // A gateway moved: the names about it are placed again, on screen as in the pictures.
  const qint32 gateway = handleNamed("Credit OK?");
  ASSERT_TRUE(gateway);
  ASSERT_TRUE(DiagramOps::setRect(h, gateway, symbolRect(doc().symbol(gateway)->data).translated(0, 30), &err));
  QApplication::processEvents();
  check("moved", false);
}

// The engine's Edit commands on the current diagram's window: their states follow the
// selection, the window's undo history and the clipboard (the shell hears each change), and
// each change they make is one undo step.
class DiagramEditCommandsTest : public DiagramViewTest {
 protected:
  void SetUp() override {
    DiagramViewTest::SetUp();
    menus().build();
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    menus().destroy();
    DiagramViewTest::TearDown();
  }
  static EngineMenus& menus() { return EngineMenus::instance(); }
  // A diagram in a window, current, with tasks a and b joined by a flow, and a task c apart.
  qint32 makeDiagram(const QString& name) {
    Error err;
    const qint32 h = DiagramWindows::create(name, kProcess, 0, &err);
    state().setCurrentDiagram(h);
    a = DiagramOps::createSymbol(h, kTask, "A", QRect(40, 40, 120, 80), &err);
    b = DiagramOps::createSymbol(h, kTask, "B", QRect(300, 40, 120, 80), &err);
    flow = DiagramOps::createLine(h, kFlow, "", a, b, &err);
    c = DiagramOps::createSymbol(h, kTask, "C", QRect(40, 300, 120, 80), &err);
    return h;
  }
  QStringList enabled() const {
    static const QList<QPair<qint32, QString>> commands{
        {kCommandUndo, "Undo"}, {kCommandRedo, "Redo"},     {kCommandCut, "Cut"},          {kCommandCopy, "Copy"},
        {kCommandPaste, "Paste"}, {kCommandDelete, "Delete"}, {kCommandSelectAll, "SelectAll"}};
    QStringList on;
    for (const auto& [id, name] : commands)
      if (menus().isEnabled(id)) on << name;
    return on;
  }
  qsizetype symbolCount() { return qsizetype(doc().symbols().size()); }

  qint32 a = 0, b = 0, flow = 0, c = 0;
};

// Zoom to Selection, as the user chooses it, zooms to the selected symbol and scrolls it into
// view, even when it lies far from what the window showed.
TEST_F(DiagramEditCommandsTest, ZoomToSelectionBringsTheSelectionIntoView) {
  const qint32 h = makeDiagram("Far");
  Error err;
  const qint32 far = DiagramOps::createSymbol(h, kTask, "Far", QRect(4000, 3000, 120, 80), &err);
  ASSERT_TRUE(far) << err.message.toStdString();
  view()->centerOn(0, 0);
  DiagramOps::setSelection(h, {far});
  auto services = qx::com::makePtr<ServicesEngine>();
  ASSERT_EQ(qx::com::call(services.get(), "ExecuteCommand", {kCommandZoomToSelection}).toInt(), IME_OK);
  EXPECT_GT(view()->zoom(), 100);
  EXPECT_TRUE(port()->rect().contains(view()->symbolViewRect(far)))
      << "the symbol at " << view()->symbolViewRect(far).x() << "," << view()->symbolViewRect(far).y();
}


TEST_F(DiagramEditCommandsTest, StatesFollowTheSelectionTheHistoryAndTheClipboard) {
  const qint32 h = makeDiagram("States");
  // Made by engine calls: nothing for the window to undo.
  EXPECT_EQ(enabled(), QStringList({"SelectAll"}));
  host_.clear();
  DiagramOps::setSelection(h, {a});
  EXPECT_EQ(enabled(), QStringList({"Cut", "Copy", "Delete", "SelectAll"}));
  EXPECT_TRUE(host_.members().contains("EnableMenuProc")) << "the shell did not hear of the selection";
  EXPECT_EQ(menus().execute(kCommandCopy), IME_OK);
  EXPECT_TRUE(enabled().contains("Paste"));
  EXPECT_EQ(menus().execute(kCommandDelete), IME_OK);
  EXPECT_EQ(enabled(), QStringList({"Undo", "Paste", "SelectAll"}));
  EXPECT_EQ(menus().execute(kCommandUndo), IME_OK);
  EXPECT_EQ(enabled(), QStringList({"Redo", "Paste", "SelectAll"}));
  ASSERT_TRUE(doc().symbol(a));

  // Another program's copy ends ours: Paste is off and refused.
  QApplication::clipboard()->setText("from another program");
  EXPECT_FALSE(enabled().contains("Paste"));
  const qsizetype before = symbolCount();
  EXPECT_EQ(menus().execute(kCommandPaste), IME_NOPERMISSION);
  EXPECT_EQ(symbolCount(), before);

  // Select All, then a diagram of another type takes no copy of a task.
  EXPECT_EQ(menus().execute(kCommandSelectAll), IME_OK);
  EXPECT_EQ(view()->diagram()->selection.size(), symbolCount());
  EXPECT_EQ(menus().execute(kCommandCopy), IME_OK);
  Error err;
  const qint32 other = DiagramWindows::create("Architecture", kArchitecture, 0, &err);
  ASSERT_TRUE(other) << err.message.toStdString();
  state().setCurrentDiagram(other);
  EXPECT_FALSE(enabled().contains("Paste"));
  state().setCurrentDiagram(h);
  EXPECT_TRUE(enabled().contains("Paste"));
}

TEST_F(DiagramEditCommandsTest, PasteKeepsLinesBetweenCopiedNodesAndTheirDefinitions) {
  const qint32 h = makeDiagram("Lines");
  Error err;
  const QList<qint32> definitions = state().encyclopedia()->store().find(ItemFilter{3, 0, {}, 0});
  ASSERT_FALSE(definitions.isEmpty());
  const qint32 definition = definitions.first();
  ASSERT_TRUE(DiagramOps::change(h, a, [definition](DiagramSymbol& s, Error*) { return s.definitionId = definition, true; }, &err));

  // A line whose other node stays behind is not copied.
  DiagramOps::setSelection(h, {a, flow});
  ASSERT_EQ(menus().execute(kCommandCopy), IME_OK);
  qsizetype before = symbolCount();
  ASSERT_EQ(menus().execute(kCommandPaste), IME_OK);
  EXPECT_EQ(symbolCount(), before + 1);
  const QList<qint32> alone = view()->diagram()->selection;
  ASSERT_EQ(alone.size(), 1);
  EXPECT_EQ(doc().symbol(alone[0])->definitionId, definition);
  EXPECT_EQ(symbolRect(doc().symbol(alone[0])->data), QRect(60, 60, 120, 80));

  // Both nodes with the line: the copy of the line joins the copies of the nodes. A second
  // paste of one copy lands further on.
  DiagramOps::setSelection(h, {a, b, flow});
  ASSERT_EQ(menus().execute(kCommandCopy), IME_OK);
  before = symbolCount();
  ASSERT_EQ(menus().execute(kCommandPaste), IME_OK);
  ASSERT_EQ(menus().execute(kCommandPaste), IME_OK);
  EXPECT_EQ(symbolCount(), before + 6);
  const QList<qint32> copies = view()->diagram()->selection;
  ASSERT_EQ(copies.size(), 3);
  const DiagramSymbol* line = nullptr;
  QSet<qint32> nodeIds;
  for (qint32 s : copies) {
    if (doc().symbol(s)->isLine()) line = doc().symbol(s);
    else nodeIds.insert(doc().symbol(s)->ddId());
  }
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(nodeIds.contains(line->fromSymbol) && nodeIds.contains(line->toSymbol));
  EXPECT_TRUE(view()->item(line->handle)) << "the pasted line is not drawn";
  for (qint32 s : copies)
    if (doc().symbol(s)->record.item.name == "B") EXPECT_EQ(symbolRect(doc().symbol(s)->data), QRect(340, 80, 120, 80));

  // Each paste was one step: two undos take both back.
  ASSERT_EQ(menus().execute(kCommandUndo), IME_OK);
  ASSERT_EQ(menus().execute(kCommandUndo), IME_OK);
  EXPECT_EQ(symbolCount(), before);
}

TEST_F(DiagramEditCommandsTest, CutIsOneStepAndAReadOnlyDiagramTakesNoPaste) {
  const qint32 h = makeDiagram("Cut");
  DiagramOps::setSelection(h, {a, b, flow});
  ASSERT_EQ(menus().execute(kCommandCut), IME_OK);
  EXPECT_EQ(symbolCount(), 1);
  EXPECT_EQ(view()->undoStack()->count(), 1);
  ASSERT_EQ(menus().execute(kCommandUndo), IME_OK);
  EXPECT_EQ(symbolCount(), 4);
  EXPECT_TRUE(view()->item(a) && view()->item(b) && view()->item(flow));

  // Opened for viewing only: the paste is refused whole and leaves no step behind.
  view()->diagram()->viewOnly = true;
  const int steps = view()->undoStack()->count();
  EXPECT_EQ(menus().execute(kCommandPaste), IME_NOPERMISSION);
  EXPECT_EQ(symbolCount(), 4);
  EXPECT_EQ(view()->undoStack()->count(), steps);
  view()->diagram()->viewOnly = false;

  // The copy goes with its encyclopedia.
  state().closeEncyclopedia();
  ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
  makeDiagram("Again");
  EXPECT_FALSE(enabled().contains("Paste"));
}

// A user's delete of a definition that symbols show asks first; No keeps it, Yes deletes it.
TEST_F(DiagramEditCommandsTest, DeletingADefinitionInUseAsksFirst) {
  ModelStore& store = state().encyclopedia()->store();
  qint32 used = 0;
  Item item;
  for (const qint32 id : store.find(ItemFilter{3, 0, {}, 0}))
    if (!used && !store.related(kRelDefines, id).isEmpty() && store.read(id, &item)) used = id;
  ASSERT_NE(used, 0) << "the sample has no definition that a symbol shows";
  QStringList asked;
  int answer = qx::win::vbNo;
  qx::win::MessageBoxService::setPresenter([&](const qx::win::MessageBoxRequest& r) {
    asked << r.text;
    return answer;
  });
  auto services = qx::com::makePtr<ServicesEngine>();
  auto remove = [&] {
    QVariantList args{kDefinitionClass, item.type, used, item.name, 0};
    return qx::com::call(services.get(), "DeleteItem", args).toInt();
  };
  EXPECT_EQ(remove(), IME_NOPERMISSION);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(item.name) && asked[0].contains("diagram")) << asked[0].toStdString();
  EXPECT_TRUE(store.exists(used)) << "No deleted it";
  answer = qx::win::vbYes;
  EXPECT_EQ(remove(), IME_OK);
  EXPECT_FALSE(store.exists(used));
  qx::win::MessageBoxService::setPresenter({});
}
