// Pens and colour pickers as a user drives them on the real main window (offscreen) with the
// real engine: two symbols of a sample diagram selected with the mouse, fill entry 4 and the
// thick pen chosen on the Symbol Style toolbar; both are drawn red with that pen, and after
// save, close and reopen the store holds it. Screenshots of the diagram and of the three
// colour pickers go to the test's folder (and QX_SCREENSHOTS when set). A named text style
// made from the band's state through the name dialog, and chosen from the combo for another
// symbol.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ColorCommands.h"
#include "main/commands/SymbolStyleCombos.h"
#include "main/commands/TextStyleText.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/commands/PenCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/DiagramForms.h"
#include "main/startup/ProgramCommandHandlers.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/engine/services/ShellHost.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// kProcess goes to QXFindDiagram along with the diagram's name; kTask is the symbol type by which
// the tests choose their nodes.
constexpr qint32 kProcess = 1, kTask = 23;

// Results of the saves are ignored on purpose of use: pictures are for a person to look at, and a
// folder that cannot be written does not make a test fail.
void saveShot(const QImage& shot, const QString& name) {
  shot.save(qx::test::testRoot() + u'/' + name);
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + u'/' + name);
}

// The main Application as far as the band asks it: its encyclopedia's current diagram, which is
// the engine's.
// The engine's current diagram when it is asked for.
class RoadDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  // Takes the handle once, at construction. It stays right because RoadEncyclopedia makes a new
  // object for each question, so a diagram opened later is seen by the next one.
  RoadDiagram() { SetHandle(qx::engine::EngineState::instance().currentDiagram()); }
};
class RoadEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  qx::com::ObjectRef GetCurrentDiagram() override { return qx::com::ObjectRef(qx::com::makePtr<RoadDiagram>()); }
};
class RoadApplication : public qx::main::Application {
  Q_OBJECT
 public:
  RoadApplication() : qx::main::Application(nullptr) {}

  // Makes a new encyclopedia for each question. That loses nothing, as RoadEncyclopedia holds no
  // state and the current diagram lives in EngineState.
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(qx::com::makePtr<RoadEncyclopedia>()); }
};

class ShellRoadHost : public qx::engine::EngineHost {
 public:
  // Passes the engine's questions to the shell's own host with the argument list by reference, so
  // values that the shell writes into it get back to the engine.
  QVariant call(const QString& member, QVariantList& args) override {
    return qx::engine::ShellHost::instance().call(member, args);
  }
};

class SymbolStyleRoadTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    qx::engine::resetEngineObjects();
    sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    // QFile::copy refuses to overwrite, so a copy left by an earlier test has to go first;
    // otherwise the assertion on the next line would fail.
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    // QFile::copy carries the permissions over, so the copy of a write-protected sample would be
    // write-protected too. The tests save diagrams into it.
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    ProgramState& s = state();
    s.gServicesEngine = NewServicesEngine();
    s.gImfEngine = NewImfEngine();
    // The engine keeps a pointer to a member of this fixture, which is why TearDown takes it out
    // again before the fixture ends.
    qx::engine::EngineState::instance().setHost(&host);
    loadWindow();
    form->resize(1100, 760);
    form->show();
    // The colour states and the current pen outlive a window, so a picker or pen chosen by an
    // earlier test would otherwise still be set here.
    ResetColorStates();
    setCurrentPen(0);
    atb = form->ATB();
    // As start-up leaves them: clicks are carried out.
    s.gAppRunning = true;
    s.gStartupDone = true;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    qx::engine::Error err;
    ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
  }
  void TearDown() override {
    ProgramState& s = state();
    // The diagram windows go before the engine is reset and before the main form is deleted. The
    // form would take its child windows along, and the pointers in this list would then be
    // dangling.
    for (QWidget* w : windows) delete w;
    qx::engine::EngineState::instance().reset();
    qx::engine::EngineState::instance().setHost(nullptr);
    delete form.data();
    // The engine objects are released after the form is deleted, so its destruction still finds
    // them in the program state.
    s.gServicesEngine = nullptr;
    s.gImfEngine = nullptr;
    objectModelState().gApplication = nullptr;
    ResetColorStates();
    setCommandHandlers(previousHandlers);
    qx::engine::resetEngineObjects();
    MainWindowTest::TearDown();
  }

  // The stored diagram of that name opened in a diagram window of its own, made current.
  qint32 openDiagram(const QString& name) {
    QVariant id = 0;
    // The id comes back through the by-reference argument, which is why `id` is a QVariant that
    // starts as 0. If it stays 0, no such diagram was found and the next line reports it.
    qx::com::call(state().gImfEngine, "QXFindDiagram", {0, name, kProcess, qx::com::byRef(id)});
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns nothing.
    // Callers check the returned handle with ASSERT_NE instead.
    EXPECT_GT(id.toInt(), 0) << name.toStdString();
    diagramId = id.toInt();
    auto* window = new FQXDgmWnd;
    windows << window;
    form->mdiArea()->addSubWindow(window)->showMaximized();
    // Lets the maximised window take its final size before the diagram is drawn; the tests later
    // turn symbol positions into mouse positions in this view.
    QApplication::processEvents();
    view = window->QXDgmCtl1();
    qx::engine::Error err;
    // The view's window handle ties the engine's diagram to the view, so that symbols get items
    // there. The reopening further down passes 0 and reads only the stored document.
    const qint32 h = qx::engine::EngineState::instance().openDiagram(diagramId, false, view->hWnd(), &err);
    EXPECT_NE(h, 0) << err.message.toStdString();
    // Makes the new diagram the current one, which is what RoadDiagram and the toolbar commands go
    // by.
    qx::com::call(state().gServicesEngine, "DiagramWindowSwitched", {0, h});
    QApplication::processEvents();
    return h;
  }
  // Runs a tool as a click on its control does (the dispatcher hears it).
  void click(const QString& name) {
    const qx::com::Ptr<QXToolbarTool> tool = atb->Tools()->item(name);
    // A failed assertion here leaves only this helper; the test carries on and its later checks
    // fail as well, so the first message is the one to read.
    ASSERT_TRUE(tool) << name.toStdString();
    ASSERT_TRUE(tool->Control()) << name.toStdString();
    tool->Control()->Execute();
    QApplication::processEvents();
  }
  // mouseClick wants viewport coordinates, while the item's rectangle is in the scene's; without
  // the mapping a scrolled or zoomed view would be clicked in the wrong place. The symbol must
  // have an item in the view.
  QPoint centreOf(qint32 symbol) { return view->mapFromScene(view->item(symbol)->rect().center()); }
  // Three cells of 20 pixels in the order fill, font, pen, with each icon 2 pixels in from its
  // cell's corner. `x` moves on even without an icon, so a missing one leaves a white gap and the
  // others keep their places.
  QImage pickerIcons() {
    QImage strip(3 * 20, 20, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    int x = 2;
    for (const char* name : {"COLOR_FILL", "COLOR_FONT", "COLOR_PEN"}) {
      const auto sets = atb->iconCollection()->sets();
      const qint32 id = atb->Tools()->item(name)->toolID();
      if (sets.contains(id) && !sets[id].isEmpty()) p.drawImage(QPoint(x, 2), sets[id].first().image);
      x += 20;
    }
    return strip;
  }
  // Samples one pixel, 8 across and 14 down, inside the strip of the icon that carries the chosen
  // colour. Without an icon the result is an invalid colour, which equals none of the expected
  // ones.
  QColor barColour(const char* picker) {
    const auto sets = atb->iconCollection()->sets();
    const qint32 id = atb->Tools()->item(picker)->toolID();
    return sets.contains(id) && !sets[id].isEmpty() ? sets[id].first().image.pixelColor(8, 14) : QColor();
  }

  ShellRoadHost host;
  std::shared_ptr<CommandHandlers> previousHandlers;
  QString sample;
  QXToolbar* atb = nullptr;
  // Set by openDiagram and replaced by each further call, so centreOf and the look checks refer to
  // the diagram opened last.
  qx::engine::DiagramView* view = nullptr;
  qint32 diagramId = 0;
  QList<QWidget*> windows;
};

TEST_F(SymbolStyleRoadTest, TwoSelectedSymbolsTakeTheFillAndThePenAndTheStoreKeepsThem) {
  auto& engine = qx::engine::EngineState::instance();
  const qint32 h = openDiagram(QStringLiteral("Order to Cash"));
  ASSERT_NE(h, 0);
  // Two nodes, chosen with the mouse: a click, then a click with Ctrl.
  QList<qint32> nodes;
  // Takes the first two symbols of the type that also have an item in the view, as a symbol
  // without one can be neither clicked nor checked for its look.
  for (const qx::engine::DiagramSymbol& s : engine.diagram(h)->document.symbols())
    if (s.type() == kTask && nodes.size() < 2 && view->item(s.handle)) nodes << s.handle;
  ASSERT_EQ(nodes.size(), 2);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(nodes[0]));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(nodes[1]));
  ASSERT_EQ(engine.diagram(h)->selection.size(), 2);
  // A third symbol of the same type that stays unselected, to show that the commands stop at the
  // selection. 0 means there is none, and the test ends at the assertion below.
  const qint32 untouched = [&] {
    for (const qx::engine::DiagramSymbol& s : engine.diagram(h)->document.symbols())
      if (s.type() == kTask && !nodes.contains(s.handle)) return s.handle;
    return 0;
  }();
  ASSERT_NE(untouched, 0);
  // A copy, not a reference: it has to keep the state from before the commands for the comparison
  // afterwards.
  const auto before = engine.diagram(h)->document.symbol(untouched)->data;

  click(QStringLiteral("COLOR_FILL_4"));
  click(QStringLiteral("QXIDM_10024"));
  for (qint32 n : nodes) {
    const qx::engine::DiagramSymbol* s = engine.diagram(h)->document.symbol(n);
    // Colours are stored with red in the lowest byte, so 255 is pure red and the 0xFF0000 expected
    // further down is blue. The `true` goes with an explicitly set colour.
    EXPECT_EQ(s->data.fill, (qx::engine::SymbolColour{true, 255}));
    EXPECT_EQ(s->data.penStyle, 64) << "the thick pen";
    EXPECT_EQ(view->item(n)->look().brush.color(), QColor(Qt::red));
    EXPECT_EQ(view->item(n)->look().pen.widthF(), 3.0);
  }
  EXPECT_TRUE(engine.diagram(h)->document.symbol(untouched)->data == before);
  EXPECT_EQ(barColour("COLOR_FILL"), QColor(Qt::red));
  EXPECT_EQ(atb->Tools()->item("COLOR_FILL_4")->Checked(), true);
  // SetUp put the pen at 0, so the 2 can only come from the click on the pen tool.
  EXPECT_EQ(CurrentPen(), 2);

  // On screen: the two symbols are red.
  view->scene()->clearSelection();
  QApplication::processEvents();
  // Taken before the font and pen colours change. The red share is computed from this picture, so
  // the later clicks have no effect on it.
  const QImage shot = view->viewport()->grab().toImage();
  saveShot(shot, "symbol-style-road-1-diagram.png");
  // The other two pickers take a colour too; each bar shows its own.
  click(QStringLiteral("COLOR_FONT_2"));
  click(QStringLiteral("COLOR_PEN_3"));
  EXPECT_EQ(barColour("COLOR_FILL"), QColor(Qt::red));
  EXPECT_EQ(barColour("COLOR_FONT"), QColor(0, 128, 0));
  EXPECT_EQ(barColour("COLOR_PEN"), QColor(Qt::blue));
  EXPECT_EQ(engine.diagram(h)->document.symbol(nodes[0])->data.pen, (qx::engine::SymbolColour{true, 0xFF0000}));
  saveShot(pickerIcons().scaled(180, 60), "symbol-style-road-2-colour-pickers.png");
  // Most of each symbol's area is red on screen; none of the third symbol's.
  const auto redShare = [&](qint32 n) {
    const QRect r = view->symbolViewRect(n).intersected(shot.rect());
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) red += shot.pixelColor(x, y) == QColor(Qt::red);
    return r.isEmpty() ? 0.0 : double(red) / (r.width() * r.height());
  };
  // The limits are loose because a symbol's rectangle also holds its text and outline. A filled
  // symbol must pass 0.4, and the unselected one may have a few stray red pixels but stays below
  // 0.05.
  for (qint32 n : nodes) EXPECT_GT(redShare(n), 0.4) << n;
  EXPECT_LT(redShare(untouched), 0.05);

  // Save, close, open again: the store holds the new look.
  qx::engine::Error err;
  qint32 id = 0;
  ASSERT_TRUE(engine.saveDiagram(h, &id, &err)) << err.message.toStdString();
  // Handles belong to the open diagram, so the stored ids are collected before it is closed; they
  // are what finds the same symbols after reopening.
  const QList<qint32> ids{engine.diagram(h)->document.symbol(nodes[0])->ddId(),
                          engine.diagram(h)->document.symbol(nodes[1])->ddId()};
  ASSERT_TRUE(engine.closeDiagram(h, &err)) << err.message.toStdString();
  const qint32 again = engine.openDiagram(diagramId, false, 0, &err);
  ASSERT_NE(again, 0) << err.message.toStdString();
  for (qint32 ddId : ids) {
    const qx::engine::DiagramSymbol* s = engine.diagram(again)->document.symbolById(ddId);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->data.fill, (qx::engine::SymbolColour{true, 255}));
    EXPECT_EQ(s->data.penStyle, 64);
  }
}

TEST_F(SymbolStyleRoadTest, BoldAndRightReachTheSelectedSymbolAndTheBandShowsEachSelection) {
  auto& engine = qx::engine::EngineState::instance();
  objectModelState().gApplication = qx::com::makePtr<RoadApplication>();
  // Well above the two symbols that this test selects at most.
  startupSettings().gMaxSymbolSelectStyle = 50;
  const qint32 h = openDiagram(QStringLiteral("Order to Cash"));
  ASSERT_NE(h, 0);
  // As the tick does when the window is activated.
  form->setActiveDiagramForm(windows.last());
  QList<qint32> nodes;
  for (const qx::engine::DiagramSymbol& sym : engine.diagram(h)->document.symbols())
    if (sym.type() == kTask && nodes.size() < 2 && view->item(sym.handle)) nodes << sym.handle;
  ASSERT_EQ(nodes.size(), 2);
  // Reads the window's own collection, not the engine's selection, so it also shows that the mouse
  // click was passed on to the form. The collection counts from 1.
  const auto selected = [&] {
    QList<qint32> out;
    const QVariant list = qx::com::get(windows.last(), "colSelectedSyms");
    for (qint32 i = 1; i <= qx::com::get(list, "Count").toInt(); ++i) out << qx::com::call(list, "Item", {i}).toInt();
    return out;
  };
  // The pending-update pass of the next tick.
  const auto pass = [&] {
    menusState().gMenusDue = true;
    ApplyPendingToolUpdates();
    QApplication::processEvents();
  };
  const auto tool = [&](const char* name) { return atb->Tools()->item(QLatin1String(name)); };

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(nodes[0]));
  EXPECT_EQ(selected(), QList<qint32>{nodes[0]});
  // The click merely marks the band as out of date; the reading of the symbol's style is left to
  // the next pass.
  EXPECT_TRUE(menusState().gSymbolStyleRefreshDue);
  pass();
  EXPECT_EQ(tool("QXIDM_10010")->Text(), QGuiApplication::font().family()) << "the font it is drawn in";
  EXPECT_EQ(tool("QXIDM_10011")->Text(), "9");
  EXPECT_FALSE(tool("QXIDM_10012")->Checked());
  EXPECT_TRUE(tool("QXIDM_10016")->Checked()) << "drawn centred";
  EXPECT_TRUE(tool("QXIDM_10012")->Enabled());

  click(QStringLiteral("QXIDM_10012"));
  click(QStringLiteral("QXIDM_10017"));
  // Points into the open document, so it may be used only until the diagram is closed. The stored
  // id is read from it before that.
  const qx::engine::DiagramSymbol* first = engine.diagram(h)->document.symbol(nodes[0]);
  // Value 2 in the font flags is bold; the other bits are left open, as the symbol may have flags
  // of its own.
  EXPECT_TRUE(first->data.allFont.flags & 2) << "bold";
  // The low three bits hold the alignment: 4 is right, and the 2 in the next test is centred. The
  // mask keeps the remaining style bits out of the comparison.
  EXPECT_EQ(first->data.textStyle & 7, 4) << "right-aligned";
  EXPECT_TRUE(view->item(nodes[0])->look().font.bold());
  EXPECT_TRUE(view->item(nodes[0])->look().textAlign & Qt::AlignRight);
  EXPECT_TRUE(tool("QXIDM_10012")->Checked());
  EXPECT_TRUE(tool("QXIDM_10017")->Checked());
  // Bold went to the selected symbol alone; this is also what makes the two differ when both are
  // selected later.
  EXPECT_FALSE(engine.diagram(h)->document.symbol(nodes[1])->data.allFont.flags & 2);
  pass();
  // The command bars show the tools' states on their next rounds.
  QTest::qWait(400);
  saveShot(form->grab().toImage(), "symbol-style-road-3-bold-right.png");

  // Another symbol chosen: the band shows its style.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(nodes[1]));
  EXPECT_EQ(selected(), QList<qint32>{nodes[1]});
  pass();
  EXPECT_FALSE(tool("QXIDM_10012")->Checked());
  EXPECT_FALSE(tool("QXIDM_10017")->Checked());
  EXPECT_TRUE(tool("QXIDM_10016")->Checked());
  // Both: they differ in bold and alignment.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(nodes[0]));
  // The list gives nodes[0] first although nodes[1] was clicked first, so its order is not the
  // order of the clicks.
  EXPECT_EQ(selected(), QList<qint32>({nodes[0], nodes[1]}));
  pass();
  // A button is down only when the whole selection agrees. One symbol is bold and one is not, one
  // is right-aligned and one centred, so neither the bold button nor either alignment button stays
  // down, while the font they share is still shown.
  EXPECT_FALSE(tool("QXIDM_10012")->Checked());
  EXPECT_FALSE(tool("QXIDM_10016")->Checked() || tool("QXIDM_10017")->Checked());
  EXPECT_EQ(tool("QXIDM_10010")->Text(), QGuiApplication::font().family()) << "the same font";
  QTest::qWait(400);
  // What the user sees: the band's own buttons.
  const auto shown = [&](const char* name) {
    return atb->Bands()->find(QStringLiteral("Symbol Style"))->Tools()->item(QLatin1String(name))->Checked();
  };
  EXPECT_FALSE(shown("QXIDM_10012") || shown("QXIDM_10016") || shown("QXIDM_10017"));
  saveShot(form->grab().toImage(), "symbol-style-road-4-two-selected.png");

  // Save, close, open again: the store keeps it.
  qx::engine::Error err;
  qint32 id = 0;
  // Read while the diagram is open, as `first` does not outlive closeDiagram.
  const qint32 ddId = first->ddId();
  ASSERT_TRUE(engine.saveDiagram(h, &id, &err)) << err.message.toStdString();
  ASSERT_TRUE(engine.closeDiagram(h, &err)) << err.message.toStdString();
  const qint32 again = engine.openDiagram(diagramId, false, 0, &err);
  ASSERT_NE(again, 0) << err.message.toStdString();
  const qx::engine::DiagramSymbol* reopened = engine.diagram(again)->document.symbolById(ddId);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->data.allFont.flags & 2);
  EXPECT_EQ(reopened->data.textStyle & 7, 4);
}

TEST_F(SymbolStyleRoadTest, ANamedStyleMadeFromTheBandDrawsAnotherSymbolSo) {
  auto& engine = qx::engine::EngineState::instance();
  objectModelState().gApplication = qx::com::makePtr<RoadApplication>();
  startupSettings().gMaxSymbolSelectStyle = 50;
  // As start-up leaves them: black, not automatic, for the font colour; the screen's fonts
  // (Tahoma among them) in the font combo; the two built-in styles stored.
  SetColorToolState(atb, QStringLiteral("COLOR_FONT"), true, 0, false);
  // The previous source is kept and put back at the end of the test. Tahoma is in the list
  // whatever the machine has installed, so that it can be chosen from the combo.
  const ScreenFontSource previousFonts = setScreenFontSource([] {
    return QStringList{QStringLiteral("Arial"), QStringLiteral("Tahoma"), QGuiApplication::font().family()};
  });
  // The window load in SetUp has already read the font list; without the reset the next fill would
  // reuse it and ignore the source just set.
  ResetScreenFonts();
  FillFontCombo(atb);
  LoadRecentFonts(atb);
  FillFontSizeCombo(atb);
  // With a value under both built-in names the fill has no defaults to make. The fields are font,
  // size, bold, italic, underline, alignment and two for the colour, with a comma at the end; a
  // style that is off leaves its field empty.
  WriteIni(QLatin1String(kNamedFontStylesSection), LocalString(859), QStringLiteral("Arial,8,,,,Left,False,0,"));
  WriteIni(QLatin1String(kNamedFontStylesSection), LocalString(861), QStringLiteral("Arial,10,Bold,,,Left,False,0,"));
  FillNamedStyleCombo(atb);
  // Shows the real name dialog for a prompt, so that the handler registered below has a window to
  // type into.
  qx::ui::PromptService::setPresenter(qx::ui::showPromptDialog);

  const qint32 h = openDiagram(QStringLiteral("Order to Cash"));
  ASSERT_NE(h, 0);
  form->setActiveDiagramForm(windows.last());
  QList<qint32> nodes;
  for (const qx::engine::DiagramSymbol& sym : engine.diagram(h)->document.symbols())
    if (sym.type() == kTask && nodes.size() < 2 && view->item(sym.handle)) nodes << sym.handle;
  ASSERT_EQ(nodes.size(), 2);
  const auto pass = [&] {
    menusState().gMenusDue = true;
    ApplyPendingToolUpdates();
    QApplication::processEvents();
  };
  const auto tool = [&](const char* name) { return atb->Tools()->item(QLatin1String(name)); };
  // An entry chosen in a combo of the band, as the user picks it from the list.
  const auto choose = [&](const char* combo, const QString& entry) {
    qx::com::Ptr<QXToolbarTool> t = atb->Bands()->find(QStringLiteral("Symbol Style"))->Tools()->item(QLatin1String(combo));
    if (!t || t->CBListFindItem(entry) < 1) t = tool(combo);
    const qint32 index = t->CBListFindItem(entry);
    ASSERT_GT(index, 0) << entry.toStdString();
    // The text and its position are set before Execute, because the command reads its choice from
    // the control.
    t->Control()->setTextFromView(entry, index);
    t->Control()->Execute();
    QApplication::processEvents();
  };

  // The first symbol: Tahoma 12, italic, underlined, centred.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(nodes[0]));
  pass();
  choose("QXIDM_10010", QStringLiteral("Tahoma"));
  choose("QXIDM_10011", QStringLiteral("12"));
  // These buttons toggle, and their state comes from the selected symbol. All three are brought to
  // off first, so that the single clicks below are sure to turn italic and underline on and leave
  // bold off.
  if (tool("QXIDM_10013")->Checked()) click(QStringLiteral("QXIDM_10013"));
  if (tool("QXIDM_10014")->Checked()) click(QStringLiteral("QXIDM_10014"));
  if (tool("QXIDM_10012")->Checked()) click(QStringLiteral("QXIDM_10012"));
  click(QStringLiteral("QXIDM_10013"));
  click(QStringLiteral("QXIDM_10014"));
  click(QStringLiteral("QXIDM_10016"));
  pass();
  // The empty third field is the bold that is off. This exact line is expected again in the
  // settings after the name has been entered.
  ASSERT_EQ(GetCurrentTextStyle(atb), "Tahoma,12,,Italic,Underline,Center,False,0,");

  // New style: the name typed into the name dialog.
  QString title, prompt;
  // Registered before the click, because the click does not return until the dialog is closed. The
  // title and prompt are copied out here, since the dialog is gone when they are compared.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    title = d->windowTitle();
    prompt = d->findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
    d->findChild<QLineEdit*>(QStringLiteral("txtInput"))->setText(QStringLiteral("Note"));
    QTest::qWait(50);
    saveShot(d->grab().toImage(), "named-style-1-name-dialog.png");
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  click(QStringLiteral("QXIDM_10063"));
  EXPECT_EQ(title, LocalString(55023));
  EXPECT_EQ(prompt, LocalString(856));
  EXPECT_EQ(GetIni(QLatin1String(kNamedFontStylesSection), QStringLiteral("Note")),
            "Tahoma,12,,Italic,Underline,Center,False,0,");
  // The user's settings file holds the line as written.
  bool inFile = false;
  // Goes through the files below the test folder, hidden ones included, so the test need not know
  // the settings file's name. Files of a million bytes or more are skipped, and the search stops
  // at the first match.
  for (QDirIterator it(qx::test::testRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext() && !inFile;) {
    QFile file(it.next());
    if (file.size() < 1000000 && file.open(QIODevice::ReadOnly))
      inFile = file.readAll().contains("Note=Tahoma,12,,Italic,Underline,Center,False,0,");
  }
  EXPECT_TRUE(inFile);
  QStringList listed;
  for (qint32 i = 0; i < tool("QXIDM_10060")->CBListCount(); ++i) listed << tool("QXIDM_10060")->CBListItem(i);
  EXPECT_TRUE(listed.contains("Note")) << listed.join(',').toStdString();

  // The other symbol, italic already; the recent fonts as they are now.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(nodes[1]));
  pass();
  // The symbol is made italic on purpose before the style is applied: a style that toggled its
  // attributes, instead of setting them, would switch italic off here.
  if (!tool("QXIDM_10013")->Checked()) click(QStringLiteral("QXIDM_10013"));
  ASSERT_TRUE(engine.diagram(h)->document.symbol(nodes[1])->data.allFont.flags & 4);
  // Remembered to show that applying a named style leaves the recent fonts alone, although the
  // style changes the symbol's font.
  const QString recent = GetIni(MainSection(), QLatin1String(kRecentFontsKey));
  choose("QXIDM_10060", QStringLiteral("Note"));
  const qx::engine::SymbolData& second = engine.diagram(h)->document.symbol(nodes[1])->data;
  EXPECT_EQ(second.allFont.face, "Tahoma");
  // Heights are in tenths of a point, so size 12 is stored as 120.
  EXPECT_EQ(second.allFont.height, 120);
  // The mask 14 covers bold (2), italic (4) and underline (8). The expected 12 is 4 + 8, so bold
  // has to be off as well.
  EXPECT_EQ(second.allFont.flags & 14, 12) << "italic kept, underlined, not bold";
  EXPECT_EQ(second.textStyle & 7, 2) << "centred";
  EXPECT_EQ(view->item(nodes[1])->look().font.italic(), true);
  EXPECT_EQ(view->item(nodes[1])->look().font.underline(), true);
  EXPECT_EQ(GetIni(MainSection(), QLatin1String(kRecentFontsKey)), recent);
  pass();
  QTest::qWait(400);
  saveShot(form->grab().toImage(), "named-style-2-applied.png");
  // The list the user opens on the band holds the new style and shows it.
  const qx::com::Ptr<QXToolbarTool> shownCombo =
      atb->Bands()->find(QStringLiteral("Symbol Style"))->Tools()->item(QStringLiteral("QXIDM_10060"));
  // Checks the band's own combo, whereas the list collected after the dialog came from the
  // toolbar's tool; the new name has to arrive in both.
  EXPECT_GT(shownCombo->CBListFindItem(QStringLiteral("Note")), 0);
  EXPECT_EQ(shownCombo->Control()->Text(), "Note");
  // The combo's list as the user opens it.
  for (QComboBox* box : form->findChildren<QComboBox*>()) {
    // The form may hold several combo boxes, so the one wanted is found by its entry, and hidden
    // ones are passed over because their list could not be shown.
    if (box->findText(QStringLiteral("Note")) < 0 || !box->isVisible()) continue;
    box->showPopup();
    QTest::qWait(100);
    // The opened list is a window of its own and would be missing from a picture of the form, so
    // that window is grabbed.
    if (box->view() && box->view()->window()) saveShot(box->view()->window()->grab().toImage(), "named-style-3-combo.png");
    box->hidePopup();
    break;
  }
  // The presenter and the font source apply to the whole process. They are put back, and the font
  // list made from this test's source is dropped, so that later tests read their own.
  qx::ui::PromptService::setPresenter({});
  setScreenFontSource(previousFonts);
  ResetScreenFonts();
}

}  // namespace
}  // namespace qx::main::test

#include "test_symbol_style_road.moc"
