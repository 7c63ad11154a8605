// Symbol as a user sees it: on a copy of the sample encyclopedia with the main window
// offscreen, a diagram open in its window gets a new symbol through the Friend CreateSymbol;
// position, size, colours, the name's font height and a line's end arrow are set through the
// wrapper; the view shows them (a screenshot is kept); after the engine saves, closes and
// reopens the diagram, fresh wrappers read the same values; and the name rectangle lies
// inside the symbol. The diagram is saved through the engine: the Diagram's own Save is not
// built on this branch.
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/shell/DiagramForms.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/engine/services/EngineObjects.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMap>
#include <QPainter>
#include <QMdiSubWindow>

namespace qx::main::test {
namespace {

constexpr qint32 kFill = 0x00C8FF;  // red 255, green 200, blue 0
constexpr qint32 kPen = 0x7F0000;   // blue 127

class SymbolWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    loadWindow();
    qx::engine::resetEngineObjects();
    const QString sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);  // left by the suite's test before
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    QFile(sample).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    state().gImfEngine = NewImfEngine();
    state().gAppRunning = true;  // the metamodel's IQXImf objects check it
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(engine().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
  }
  void TearDown() override {
    if (ency) ency->CloseEncyclopedia();
    ency.reset();
    engine().closeEncyclopedia();
    state().gImfEngine.reset();
    state().gAppRunning = false;
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
    qx::engine::resetEngineObjects();
  }
  static qx::engine::EngineState& engine() { return qx::engine::EngineState::instance(); }

  // Opens the stored diagram in a diagram window and gives the Encyclopedia's wrapper of it.
  qx::com::Ptr<Diagram> openInWindow(qint32 diagramId) {
    if (!window) {
      window = new FQXDgmWnd;
      form->mdiArea()->addSubWindow(window)->show();
      form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
      QApplication::processEvents();
    }
    qx::engine::Error err;
    hwnd = window->QXDgmCtl1()->hWnd();
    EXPECT_NE(engine().openDiagram(diagramId, false, hwnd, &err), 0) << err.message.toStdString();
    qint32 id = diagramId;
    return qx::com::toPtr<Diagram>(QVariant::fromValue(ency->GetDiagramById(id)));
  }
  qx::com::Ptr<Symbol> symbolOn(const qx::com::Ptr<Diagram>& dgm) {
    auto sym = qx::com::makePtr<Symbol>();
    sym->SetQXClass(2);
    sym->SetEncyclopedia(qx::com::ObjectRef(ency));
    sym->SetDiagram(qx::com::ObjectRef(dgm));
    return sym;
  }
  qx::com::Ptr<Symbol> openSymbol(const qx::com::Ptr<Diagram>& dgm, qint32 id) {
    qx::com::Ptr<Symbol> sym = symbolOn(dgm);
    sym->SetDdId(id);
    sym->OpenSymbol();
    return sym;
  }

  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  qx::com::Ptr<Encyclopedia> ency;
  FQXDgmWnd* window = nullptr;
  qint32 hwnd = 0;
};

TEST_F(SymbolWindowTest, ANewSymbolStyledThroughTheWrapperIsShownSavedAndReadBack) {
  // A sample diagram with a line without an end arrow, and its most frequent node type (a
  // task, not a pool or lane).
  qint32 diagramId = 0, nodeType = 0, lineId = 0;
  for (qint32 id : engine().encyclopedia()->store().find(qx::engine::ItemFilter{1, 0, QString(), 0})) {
    const qint32 h = engine().openDiagram(id, false, 0);
    qx::engine::OpenDiagram* d = engine().diagram(h);
    QMap<qint32, int> nodeTypes;
    qint32 line = 0;
    for (const qx::engine::DiagramSymbol& s : d->document.symbols()) {
      if (s.isLine() && !s.data.toArrow && !line) line = s.record.item.ddId;
      if (!s.isLine()) ++nodeTypes[s.record.item.type];
    }
    engine().closeDiagram(h);
    if (!nodeTypes.isEmpty() && line) {
      diagramId = id;
      lineId = line;
      for (auto it = nodeTypes.cbegin(); it != nodeTypes.cend(); ++it)
        if (!nodeType || it.value() > nodeTypes.value(nodeType)) nodeType = it.key();
      break;
    }
  }
  ASSERT_NE(diagramId, 0) << "the sample has a diagram with nodes and a line without an end arrow";

  qx::com::Ptr<Diagram> dgm = openInWindow(diagramId);
  ASSERT_TRUE(dgm);
  ASSERT_EQ(dgm->Handle(), hwnd);
  ASSERT_FALSE(dgm->isModified());

  qx::com::Ptr<Symbol> sym = symbolOn(dgm);
  sym->CreateSymbol(QStringLiteral("Made by the wrapper"), nodeType);
  ASSERT_NE(sym->Handle(), 0);
  EXPECT_EQ(sym->name(), QStringLiteral("Made by the wrapper"));
  sym->setXSize(220);
  sym->setYSize(120);
  sym->setXPos(700);
  sym->setYPos(600);
  sym->setFillColor(kFill);
  sym->setPenColor(kPen);
  sym->SetFontHeight(140, FONT_FOR_NAME);
  qx::com::Ptr<Symbol> line = openSymbol(dgm, lineId);
  ASSERT_NE(line->Handle(), 0);
  line->setArrowAtEnd(true);
  EXPECT_TRUE(line->ArrowAtEnd());
  EXPECT_TRUE(dgm->isModified()) << "the changes wait for the diagram's Save";

  // The view shows them.
  QApplication::processEvents();
  qx::engine::DiagramView* view = window->QXDgmCtl1();
  window->parentWidget()->resize(1000, 760);
  QApplication::processEvents();
  view->centerOn(view->scene()->itemsBoundingRect().center());
  QApplication::processEvents();
  // The whole diagram as the view's scene paints it.
  const QRectF area = view->scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20);
  QImage shot(area.size().toSize(), QImage::Format_RGB32);
  shot.fill(Qt::white);
  {
    QPainter painter(&shot);
    view->scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
  }
  const QString shotPath = qx::test::testRoot() + QStringLiteral("/symbol.png");
  ASSERT_TRUE(shot.save(shotPath));
  if (const QByteArray keep = qgetenv("QX_SCREENSHOT_DIR"); !keep.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(keep));
    shot.save(QString::fromLocal8Bit(keep) + QStringLiteral("/symbol_window.png"));
  }
  qint32 filled = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) == qRgb(255, 200, 0)) ++filled;
  EXPECT_GT(filled, 2000) << "the fill colour is painted";

  // The name's rectangle lies inside the symbol (a node spans x - cx .. x, y - cy .. y).
  qint32 left = 0, top = 0, right = 0, bottom = 0;
  EXPECT_NE(sym->GetNameTextRect(left, top, right, bottom, false).toInt(), 0);
  EXPECT_GE(left, 700 - 220);
  EXPECT_GE(top, 600 - 120);
  EXPECT_LE(right, 700);
  EXPECT_LE(bottom, 600);
  EXPECT_LT(left, right);
  EXPECT_LT(top, bottom);
  qint32 l1 = 0, t1 = 0, r1 = 0, b1 = 0;
  sym->GetNameTextRect(l1, t1, r1, b1, true);
  EXPECT_EQ(t1, top);
  EXPECT_GT(b1 - t1, 0);
  EXPECT_LE(b1 - t1, bottom - top) << "one line is no higher than the whole label";
  // An unknown symbol or diagram handle gives 0 and leaves the values alone.
  qint32 untouched[4] = {-7, -7, -7, -7};
  EXPECT_EQ(qxdesign().GetSymNameTextRectWhenInsideSymbol(hwnd, 0x7FFF, &untouched[0], &untouched[1], &untouched[2],
                                                          &untouched[3], 0),
            0);
  EXPECT_EQ(qxdesign().GetSymNameTextRectWhenInsideSymbol(0, sym->Handle(), &untouched[0], &untouched[1],
                                                          &untouched[2], &untouched[3], 0),
            0);
  EXPECT_EQ(QList<qint32>(std::begin(untouched), std::end(untouched)), QList<qint32>({-7, -7, -7, -7}));

  // Save, close and reopen: fresh wrappers read what was set.
  QVariantList save{hwnd, 0};
  ASSERT_EQ(ImfCall("QXSaveDiagram", save), 0);
  const qint32 symbolId = sym->ddId();
  ASSERT_NE(symbolId, 0);
  sym.reset();
  line.reset();
  dgm.reset();
  ASSERT_TRUE(engine().closeDiagram(hwnd));
  QApplication::processEvents();

  qx::com::Ptr<Diagram> again = openInWindow(diagramId);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->Handle(), hwnd);
  qx::com::Ptr<Symbol> back = openSymbol(again, symbolId);
  EXPECT_EQ(back->name(), QStringLiteral("Made by the wrapper"));
  EXPECT_EQ(back->XPos(), 700);
  EXPECT_EQ(back->YPos(), 600);
  EXPECT_EQ(back->XSize(), 220);
  EXPECT_EQ(back->YSize(), 120);
  EXPECT_EQ(back->FillColor(), kFill);
  EXPECT_TRUE(back->FillColorEnabled());
  EXPECT_EQ(back->PenColor(), kPen);
  EXPECT_EQ(back->GetFontHeight(FONT_FOR_NAME), 140);
  EXPECT_TRUE(openSymbol(again, lineId)->ArrowAtEnd());
}

// As a user sees it: two symbols selected through SelectedSymbols show their marks in the view
// and ClearSelection takes them away; a new line connected between two new symbols is in the
// store after the diagram's Save.
TEST_F(SymbolWindowTest, SelectionShowsInTheViewAndANewConnectionIsStored) {
  qint32 diagramId = 0, nodeType = 0, lineType = 0;
  for (qint32 id : engine().encyclopedia()->store().find(qx::engine::ItemFilter{1, 0, QString(), 0})) {
    const qint32 h = engine().openDiagram(id, false, 0);
    qx::engine::OpenDiagram* d = engine().diagram(h);
    QMap<qint32, int> nodeTypes;
    qint32 line = 0;
    for (const qx::engine::DiagramSymbol& s : d->document.symbols()) {
      if (s.isLine() && s.fromSymbol && s.toSymbol && !line) line = s.type();
      if (!s.isLine()) ++nodeTypes[s.type()];
    }
    engine().closeDiagram(h);
    if (nodeTypes.size() && line) {
      diagramId = id;
      lineType = line;
      for (auto it = nodeTypes.cbegin(); it != nodeTypes.cend(); ++it)
        if (!nodeType || it.value() > nodeTypes.value(nodeType)) nodeType = it.key();
      break;
    }
  }
  ASSERT_NE(diagramId, 0) << "the sample has a diagram with nodes and a connected line";
  qx::com::Ptr<Diagram> dgm = openInWindow(diagramId);
  ASSERT_TRUE(dgm);
  qx::engine::DiagramView* view = window->QXDgmCtl1();
  window->parentWidget()->resize(1000, 760);
  QApplication::processEvents();
  const QRectF area = view->scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20);
  auto shoot = [&](const QString& name) {
    QApplication::processEvents();
    QImage shot(area.size().toSize(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
      QPainter painter(&shot);
      view->scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    }
    if (const QByteArray keep = qgetenv("QX_SCREENSHOT_DIR"); !keep.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(keep));
      shot.save(QString::fromLocal8Bit(keep) + QLatin1Char('/') + name);
    }
    return shot;
  };
  const QImage before = shoot(QStringLiteral("selection_none.png"));

  // Two nodes of the most frequent type (tasks, not pools or lanes), in list order.
  const qx::com::ObjectRef all = dgm->GetAllSymbols();
  qx::com::call(all, "ReadAll");
  auto pick = qx::com::makePtr<qx::com::Collection>();
  for (const QVariant& v : qx::com::enumerate(QVariant::fromValue(all))) {
    const qint32 h = qx::com::get(v, "Handle").toInt();
    const qx::engine::DiagramSymbol* s = engine().diagram(hwnd)->document.symbol(h);
    if (s && s->type() == nodeType && pick->Count() < 2) pick->Add(v);
  }
  ASSERT_EQ(pick->Count(), 2);
  dgm->SelectedSymbols(qx::com::ObjectRef(pick));
  const qx::com::ObjectRef chosen = dgm->SelectedSymbols();
  ASSERT_FALSE(chosen.isNothing());
  EXPECT_EQ(qx::com::get(chosen, "Count").toInt(), 2);
  const QImage marked = shoot(QStringLiteral("selection_two.png"));
  EXPECT_NE(marked, before) << "the selection marks are painted";

  dgm->ClearSelection();
  EXPECT_EQ(qx::com::get(dgm->SelectedSymbols(), "Count").toInt(), 0);
  EXPECT_EQ(shoot(QStringLiteral("selection_cleared.png")), before) << "the marks are gone";

  // A new line between two new symbols, saved with the diagram.
  qx::com::Ptr<Symbol> a = dgm->CreateSymbol(QStringLiteral("Start node"), nodeType).ptr<Symbol>();
  qx::com::Ptr<Symbol> b = dgm->CreateSymbol(QStringLiteral("End node"), nodeType).ptr<Symbol>();
  ASSERT_TRUE(a && b);
  a->setXPos(3000);
  a->setYPos(3000);
  b->setXPos(3600);
  b->setYPos(3000);
  qx::com::Ptr<Symbol> line = dgm->CreateSymbol(QString(), lineType).ptr<Symbol>();
  ASSERT_TRUE(line);
  a->ConnectTo(qx::com::ObjectRef(line));
  b->ConnectFrom(qx::com::ObjectRef(line));
  EXPECT_TRUE(dgm->isModified());
  dgm->Save();
  const qint32 lineId = line->ddId(), aId = a->ddId(), bId = b->ddId();
  ASSERT_NE(lineId, 0);
  ASSERT_NE(aId, 0);
  ASSERT_NE(bId, 0);
  a.reset();
  b.reset();
  line.reset();
  dgm.reset();
  ASSERT_TRUE(engine().closeDiagram(hwnd));
  const qint32 h = engine().openDiagram(diagramId, false, 0);
  bool found = false;
  for (const qx::engine::DiagramSymbol& s : engine().diagram(h)->document.symbols()) {
    if (s.ddId() != lineId) continue;
    found = true;
    EXPECT_EQ(s.fromSymbol, aId);
    EXPECT_EQ(s.toSymbol, bId);
  }
  EXPECT_TRUE(found) << "the stored diagram holds the new line";
  engine().closeDiagram(h);
}

}  // namespace
}  // namespace qx::main::test
