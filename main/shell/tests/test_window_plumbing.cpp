// Start-up with the real main window, the engine's window callbacks, the numbered commands and
// the routed window messages, and the input the hooks see, driven headless: the main window of
// the installed program, the recording services engine (or the real one for diagrams), keys
// and clicks sent through Qt's test functions.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/shell/CommandRouting.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "main/commands/ToolStates.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/shell/EncyToolStates.h"
#include "platform/ui/commandbars/StatusBar.h"
#include "main/infrastructure/Statline.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"
#include "main/startup/StartApplication.h"
#include "main/shell/ThreadHooks.h"

#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/Timer.h"

#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowStyle.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::RecordingServicesEngine;

// Drives the real main window headless, mostly against an engine that records its calls, and
// checks what reaches the engine, what stays pending in the shared program state and what the user
// would see. The base fixture installs the window host and the recorder. One descendant runs
// start-up with the real engine for diagram windows; another loads the window, stops its timer and
// marks start-up as done for commands, messages and keys. Tests typically set the global state,
// trigger one route, then compare state and recorded calls. Hooks come off at tear-down, before
// the window goes.
class WindowPlumbingTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    services = qx::com::makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
  }
  void TearDown() override {
    RemoveThreadHooks();
    // Diagram windows first: their controls look at the engine state.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (IsDiagramForm(w)) delete w;
    // Open diagrams are closed while their encyclopedia is still there; tests that open no
    // encyclopedia have nothing to close, hence the check.
    if (qx::engine::EngineState::instance().encyclopedia()) qx::engine::DiagramWindows::closeAll();
    MainWindowTest::TearDown();
    setMainWindowHost(nullptr);
  }

  // The main window made as start-up makes it (not loaded).
  FQXMain* createdWindow() {
    mainWindowHost()->CreateMainForm();
    form = state().gMainForm.data();
    return form.data();
  }
  // Each call gets a fresh StartupRun, so nothing carries over from an earlier phase.
  qint32 runPhase() {
    StartupRun run;
    return RunMainWindowPhase(run);
  }
  // The window handle as the signed 32-bit number that the engine calls and the message functions
  // take.
  qint32 mainHandle() const { return qint32(qx::ui::handleOf(form.data())); }

  // Tests script this engine with answer() and read it back with members() and calls().
  // DiagramWindowTest puts the real engine into the program state instead, so there the program no
  // longer calls this one.
  qx::com::Ptr<RecordingServicesEngine> services;
};

// ---- start-up phase ---------------------------------------------------------------------

TEST_F(WindowPlumbingTest, PhaseStartsTheEngineAroundShowingTheWindow) {
  // start and start2 are the engine's answers to QXObjStart and QXObjStart2; result and the last
  // four flags are what must hold after the phase.
  struct Case {
    const char* name;
    qint32 start, start2;
    bool quiet;
    qint32 result;
    bool message, shown, hooks, running;
  };
  // Hooks and gAppRunning depend on the first step alone: with answers 0 and 3 the phase fails,
  // yet both are set. A first answer of 1 brings up a message that ends in that number, while 2
  // fails without it.
  const Case cases[] = {
      {"started", 0, 0, false, kStartupStarted, false, true, true, true},
      {"quiet", 0, 0, true, kStartupStarted, false, false, true, true},
      {"refused with 1", 1, 0, false, kStartupFailed, true, false, false, false},
      {"refused with 2", 2, 0, false, kStartupFailed, false, false, false, false},
      {"second step fails", 0, 3, false, kStartupFailed, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a reset state, message list and engine, so that the calls and flags of
    // one row cannot satisfy the checks of the next.
    resetProgramState();
    qx::win::MessageBoxService::reset();
    services = qx::com::makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    state().gQuietMode = c.quiet;
    state().gCommandLine = QStringLiteral("-x");
    createdWindow();
    qint32 handleSeen = 0;
    // The arguments are passed by reference, so writing a[3] hands a value back to the caller. It
    // must arrive in gEngineMainMenu even in the rows where the engine refuses to start.
    services->answer("QXObjStart", [&](QVariantList& a) {
      handleSeen = a[0].toInt();
      a[3] = 0x48000007;  // the engine's main menu
      return c.start;
    });
    services->answer("QXObjStart2", c.start2);
    // Cleared after the window was created, so that the journal and the callbacks checked below
    // come from the phase itself.
    neighbours->journal.clear();
    engine->textCallbacks.clear();

    EXPECT_EQ(runPhase(), c.result);
    EXPECT_EQ(handleSeen, mainHandle()) << "the engine's frame is the main window, shown or not";
    EXPECT_NE(handleSeen, 0);
    // A loaded window's colour tools select pen 1 first, which goes to the (empty) selection.
    const QStringList windowSetUp = c.quiet ? QStringList() : QStringList{"SetSymbolStyle"};
    // Skips the SetSymbolStyle call of a loaded window. In a normal run first is 1, the callbacks
    // are calls 1 and 2, and first + 2 = 3 is QXObjStart, whose argument 2 is the command line. In
    // quiet mode first is 0 and the same calls are 0, 1 and 2.
    const qsizetype first = windowSetUp.size();
    const QStringList expectedMembers =
        windowSetUp + (c.start != 0 ? QStringList{"SetOpenDiagramWindowCallback", "SetFindWindowCallback", "QXObjStart"}
                                    : QStringList{"SetOpenDiagramWindowCallback", "SetFindWindowCallback", "QXObjStart",
                                                  "QXObjStart2"});
    EXPECT_EQ(services->members(), expectedMembers);
    EXPECT_NE(services->calls().value(first).arguments.value(0).toLongLong(), 0);
    EXPECT_EQ(services->calls().value(first + 2).arguments.value(2).toString(), QStringLiteral("-x"));
    ASSERT_FALSE(engine->textCallbacks.isEmpty());
    EXPECT_NE(engine->textCallbacks[0], nullptr) << "status callbacks registered with the window callbacks";
    EXPECT_EQ(state().gEngineMainMenu, 0x48000007);
    EXPECT_TRUE(state().InterceptMessages);
    EXPECT_EQ(messages().contains(LocalString(21) + "1"), c.message);
    EXPECT_EQ(state().gStartupAborted, c.result == kStartupFailed);
    EXPECT_EQ(state().gHooksInstalled, c.hooks);
    EXPECT_EQ(state().gAppRunning, c.running);
    if (c.hooks) {
      EXPECT_TRUE(std::all_of(state().gHookHandles.begin(), state().gHookHandles.end(), [](qint32 h) { return h != 0; }));
    }
    QApplication::processEvents();
    // processEvents() does not carry out deferred deletions when no event loop is running. They
    // are sent explicitly, because the form.isNull() check below needs an unloaded window to be
    // really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (c.shown) {
      ASSERT_TRUE(form);
      EXPECT_TRUE(form->isVisible());
    }
    // A failure unloads the window (not in the quiet mode), through the end routine.
    EXPECT_EQ(form.isNull(), c.result == kStartupFailed && !c.quiet);
    EXPECT_EQ(neighbours->journal.contains("EndMain"), c.result == kStartupFailed && !c.quiet);
    EXPECT_EQ(neighbours->journal.contains("ApplyPendingToolUpdates"), !c.quiet);
    // TearDown runs once, after the last row, so each row removes its own hooks and window. After
    // a failure the window is already gone, and deleting the null pointer does nothing.
    RemoveThreadHooks();
    delete form.data();
  }
}

// ---- diagram windows --------------------------------------------------------------------

class DiagramWindowTest : public WindowPlumbingTest {
 protected:
  // The order matters: the window must exist because the phase gives its handle to the engine, the
  // real engine must be in place before the phase starts it, and the sample is opened only in a
  // started engine. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    WindowPlumbingTest::SetUp();
    createdWindow();
    // The real services engine, started with the main window as its frame.
    state().gServicesEngine = NewServicesEngine();
    ASSERT_EQ(runPhase(), kStartupStarted);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
  }
  // Finds a diagram of the sample by type and name, so the tests do not depend on stored ids. They
  // take 0 as not found.
  qint32 diagramId(qint32 type, const char* name) {
    return qx::engine::EngineState::instance().encyclopedia()->store().findByName(qx::engine::kDiagramClass, type, name);
  }
  // A picture of the window in the test's folder, for a person to look at.
  qint32 openDiagram(qint32 id, qint32 flags) {
    qx::engine::Error err;
    // The handle returned is that of the diagram control, not of the window around it;
    // formOfControl() gets from one to the other. On failure it is 0 and err holds the reason.
    const qint32 h = qx::engine::DiagramWindows::open(id, qx::engine::DiagramWindows::kEditable, flags, &err);
    EXPECT_NE(h, 0) << err.message.toStdString();
    // Lets the new window's pending show and activation events run before the caller checks it.
    QApplication::processEvents();
    return h;
  }
  // The form is the control's parent widget. A handle without a window gives null, which the
  // callers catch by asserting on the result.
  static QWidget* formOfControl(qint32 h) {
    QWidget* control = qx::ui::windowFromHandle(qx::ui::HWND(h));
    return control ? control->parentWidget() : nullptr;
  }
  QList<qx::engine::DiagramView*> views() const { return form->findChildren<qx::engine::DiagramView*>(); }
};

TEST_F(DiagramWindowTest, EngineOpensDiagramsInMdiAndFloatingWindows) {
  const qint32 platform = diagramId(2, "Order Platform");
  const qint32 cash = diagramId(1, "Order to Cash");
  ASSERT_NE(platform, 0);
  ASSERT_NE(cash, 0);
  // No MDI diagram window and no saved position: the floating window takes the rectangle of
  // a short-lived MDI child, which does not remain.
  const qint32 floating = openDiagram(platform, kFloatingDiagramWindow);
  auto* form2 = qobject_cast<FQXDgmWnd2*>(formOfControl(floating));
  ASSERT_TRUE(form2);
  EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(form2->isVisible());
  EXPECT_EQ(form2->parentWidget(), form.data()) << "owned by the main window";
  EXPECT_TRUE(form2->bSaveWindowPos);
  EXPECT_EQ(form2->QXDgmCtl1()->diagramHandle(), floating) << "the control shows the diagram opened in it";
  EXPECT_FALSE(form2->QXDgmCtl1()->scene()->items().isEmpty());

  // MDI windows for an existing and a new diagram, numbered on.
  const qint32 mdi = openDiagram(cash, 0);
  qx::engine::Error err;
  // create() opens the new diagram as well and returns its control's handle, so formOfControl()
  // works on it as on an opened one.
  const qint32 fresh = qx::engine::DiagramWindows::create(QStringLiteral("Fresh"), 1, 0, &err);
  ASSERT_NE(fresh, 0) << err.message.toStdString();
  auto* form1 = qobject_cast<FQXDgmWnd*>(formOfControl(mdi));
  auto* form3 = qobject_cast<FQXDgmWnd*>(formOfControl(fresh));
  ASSERT_TRUE(form1);
  ASSERT_TRUE(form3);
  EXPECT_EQ(form->mdiArea()->subWindowList().size(), 2);
  // tbIndex follows the order of opening across both kinds of window: floating 1, existing MDI
  // diagram 2, new one 3. tbType repeats the diagram's type, 2 for Order Platform and 1 for Order
  // to Cash.
  EXPECT_EQ(form2->tbIndex, 1);
  EXPECT_EQ(form1->tbIndex, 2);
  EXPECT_EQ(form3->tbIndex, 3);
  EXPECT_EQ(form2->tbType, 2);
  EXPECT_EQ(form1->tbType, 1);
  EXPECT_EQ(form1->QXDgmCtl1()->diagramHandle(), mdi);
  saveShot(form.data(), "main-window-with-diagrams.png");
  saveShot(form2, "floating-diagram-window.png");

  // Opening an open diagram again brings its window forward: the engine asks by handle.
  openDiagram(platform, 0);
  EXPECT_EQ(form->ActiveDiagramForm(), form2);
  openDiagram(cash, 0);
  EXPECT_EQ(form->ActiveDiagramForm(), form1);
  EXPECT_EQ(form->mdiArea()->subWindowList().size(), 2) << "no new window for an open diagram";
}

TEST_F(DiagramWindowTest, FloatingWindowsUseTheSavedPositionAndReportMoves) {
  // The first two fields are the position and the next two the size, so the window must come up
  // 500 by 300.
  WriteIni("Wizard", "ExtDgmWnd", "150,120,500,300,0");
  // An MDI diagram window gives the reference rectangle, but the saved position wins.
  openDiagram(diagramId(1, "Order to Cash"), 0);
  const qint32 h = openDiagram(diagramId(2, "Order Platform"), kFloatingDiagramWindow);
  auto* form2 = qobject_cast<FQXDgmWnd2*>(formOfControl(h));
  ASSERT_TRUE(form2);
  EXPECT_EQ(form2->size(), QSize(500, 300));
  // Only Order to Cash is an MDI child; the floating window is not counted here.
  EXPECT_EQ(form->mdiArea()->subWindowList().size(), 1);
  // A move made by the user is written once the window has moved.
  form2->move(210, 170);
  QApplication::processEvents();
  const QStringList saved = GetIni("Wizard", "ExtDgmWnd").split(',');
  ASSERT_EQ(saved.size(), 5);
  // Compared with where the window really is rather than with 210, 170, so the check also holds if
  // the platform places it a little differently.
  EXPECT_EQ(QPoint(saved[0].toInt(), saved[1].toInt()), form2->frameGeometry().topLeft());
}

TEST_F(DiagramWindowTest, FindWindowCallbackIgnoresUnknownHandlesAndFocusesOnlyEnabledForms) {
  const qint32 h = openDiagram(diagramId(1, "Order to Cash"), 0);
  QWidget* dgm = formOfControl(h);
  ASSERT_TRUE(dgm);
  // Cleared first, so that the check after the unknown handle shows that the callback did not pick
  // some form by itself.
  form->setActiveDiagramForm(nullptr);
  EXPECT_EQ(FindWindowCallback(0x7ABCDEF), 0);
  EXPECT_EQ(form->ActiveDiagramForm(), nullptr);
  dgm->setEnabled(false);
  // All the calls answer 0, so the result tells nothing. The journal is what separates a disabled
  // form from an enabled one, and it has to be empty before the two are compared.
  neighbours->journal.clear();
  EXPECT_EQ(FindWindowCallback(qint32(qx::ui::handleOf(dgm))), 0);
  EXPECT_EQ(form->ActiveDiagramForm(), dgm) << "a disabled form still becomes the active one";
  EXPECT_FALSE(neighbours->journal.contains("ApplyPendingToolUpdates"));
  dgm->setEnabled(true);
  EXPECT_EQ(FindWindowCallback(qint32(qx::ui::handleOf(dgm))), 0);
  EXPECT_TRUE(neighbours->journal.contains("ApplyPendingToolUpdates"));
}

// ---- numbered commands and routed messages ---------------------------------------------

class CommandRoutingTest : public WindowPlumbingTest {
 protected:
  void SetUp() override {
    WindowPlumbingTest::SetUp();
    loadWindow()->show();
    // The tests run the window's tick themselves: a timer tick between a key and the check
    // would carry out what the key left pending.
    form->MenuTimer()->stop();
    // With gStartupDone false only the exit command runs, and with InterceptMessages false the
    // router answers 0 to WM_COMMAND. Both are set so that the tests begin as in a running
    // program.
    state().gStartupDone = true;
    state().InterceptMessages = true;
  }
  // Splits at runs of line ends and drops empty parts, so that entries logged one after the other
  // are neighbours in the list; the routing test relies on this when it looks at the next line.
  static QStringList logLines() { return log().split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts); }
};

TEST_F(CommandRoutingTest, EngineCommandsRunWithoutTheMinimiseBoxAndGetItBackOnErrors) {
  const qx::ui::HWND h = qx::ui::handleOf(form.data());
  const quint32 before = qx::ui::windowStyle(h);
  ASSERT_TRUE(before & qx::ui::WS_MINIMIZEBOX);
  quint32 during = 0;
  services->answer("ExecuteCommand", [&](QVariantList&) {
    // Read inside the engine's answer, the only point at which the style during the command can be
    // seen.
    during = qx::ui::windowStyle(h);
    return 0;
  });
  qint32 id = 40;
  ExecuteMenuCommand(id);
  EXPECT_EQ(id, 40);
  // Compares the whole style, so a change to any bit other than the minimise box fails too.
  EXPECT_EQ(during, before & ~qx::ui::WS_MINIMIZEBOX);
  EXPECT_EQ(qx::ui::windowStyle(h), before);
  ASSERT_EQ(services->calls().size(), 1);
  EXPECT_EQ(services->calls()[0].arguments, QVariantList{40});

  services->answer("ExecuteCommand", [](QVariantList&) -> qint32 {
    qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("engine command failed"), QStringLiteral("Test"));
  });
  // The error must reach the caller as well: restoring the box may not swallow it.
  EXPECT_THROW(ExecuteMenuCommand(id), qx::com::ComError);
  EXPECT_EQ(qx::ui::windowStyle(h), before) << "the box comes back when the engine raises";
}

// Counts a widget's hide and show events.
struct HideShowCounter : QObject {
  int hides = 0, shows = 0;
  // Returns false so that the window still gets its events; the counter only looks on.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    if (e->type() == QEvent::Show) ++shows;
    return false;
  }
};

// The minimise box changes in place: the window is neither hidden nor moved (a window manager
// placed it anew at each show), and a command whose flags are already right changes nothing.
// A command the engine does not carry out says why in the status line.
TEST_F(CommandRoutingTest, EngineCommandsLeaveTheWindowAloneAndSayWhyTheyDidNotRun) {
  form->setGeometry(120, 90, 700, 500);
  QApplication::processEvents();
  const QRect before = form->geometry();
  HideShowCounter counter;
  // Installed after the window was shown and placed, so those events are not counted.
  form->installEventFilter(&counter);
  services->answer("ExecuteCommand", 0);
  // Repeated so that a small shift adds up: one pixel per command would be 20 pixels off at the
  // end.
  for (int i = 0; i < 20; ++i) {
    qint32 id = 40;
    ExecuteMenuCommand(id);
  }
  QApplication::processEvents();
  EXPECT_EQ(counter.hides, 0);
  EXPECT_EQ(counter.shows, 0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->geometry(), before);
  // Asked for the style it has, the window is not touched.
  const Qt::WindowFlags flags = form->windowFlags();
  const qx::ui::HWND h = qx::ui::handleOf(form.data());
  // Setting the same style must still report success, although nothing is changed.
  ASSERT_TRUE(qx::ui::setWindowStyle(h, qx::ui::windowStyle(h)));
  EXPECT_EQ(form->windowFlags(), flags);
  form->removeEventFilter(&counter);

  QXStatusBar* bar = form->Statusbar();
  ASSERT_TRUE(bar);
  const struct {
    qint32 answer;
    QString said;
  } cases[] = {{107, LocalString(57010)}, {999, LocalString(57011)}, {5, FormatLocalString(LocalString(57012), {5})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // With an empty text, a message pane that was never written could pass the comparison below.
    ASSERT_FALSE(c.said.isEmpty());
    services->answer("ExecuteCommand", c.answer);
    qint32 id = 41;
    ExecuteMenuCommand(id);
    EXPECT_EQ(bar->statusBar()->FindPane(QXStatusBar::PaneMessage)->Text(), c.said);
  }
  // Cleared, the message pane says the program is ready.
  SetStatusPanelText(1, QString());
  EXPECT_EQ(bar->statusBar()->FindPane(QXStatusBar::PaneMessage)->Text(), LocalString(367));
}

// The shell's engine, except that tool requests mark the main window's tools as in the program.
class MarkingEngine : public ShellEngine {
 public:
  // Calls two base versions by qualified name, past the one ShellEngine would supply: the first
  // notes the request in toolRequests, the second marks the tool's update flags. The test below
  // needs both traces.
  void EnableTool(const QString& name, bool enable) override {
    RecordingEngine::EnableTool(name, enable);
    EngineCalls::EnableTool(name, enable);
  }
};

// Without an encyclopedia the tools of the engine's menu commands follow the engine's state (it
// refuses what needs an encyclopedia), at start-up and when an engine command closes the
// encyclopedia; tools the engine's menus do not hold are left to their own rules.
TEST_F(CommandRoutingTest, ToolsOfEngineCommandsFollowTheEncyclopedia) {
  // Both pointers must be replaced: the program makes its calls through the one set with
  // setEngineCalls(), and the test reads toolRequests through the fixture's engine.
  auto marking = std::make_shared<MarkingEngine>();
  engine = marking;
  setEngineCalls(marking);
  QXToolbar* atb = form->ATB();
  const qx::com::Ptr<QXToolbarTool> print = atb->Tools()->item(QStringLiteral("QXIDM_6"));
  const qx::com::Ptr<QXToolbarTool> about = atb->Tools()->item(QStringLiteral("QXIDM_1"));
  ASSERT_TRUE(print && about);
  state().gEngineMainMenu = 77;
  // The engine's menu holds Print (6), which needs an encyclopedia, but not About (1).
  services->answer("GetEngineMenuState", [](QVariantList& a) { return a.value(1).toInt() == 6 ? 0 : -1; });
  bool open = true;
  // The state is handed back in a[2]. Print gets 0x20 while the encyclopedia is closed and 0x60
  // while it is open, so the bit 0x40 decides between disabling and enabling it. The command id is
  // compared as text here.
  services->answer("QueryCommandState", [&](QVariantList& a) {
    a[2] = a.value(1).toString() == u"6" && !open ? 0x20 : 0x60;
    return 0;
  });
  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  // A closed encyclopedia shows itself in two ways, an empty display name here and a non-zero
  // answer to the connection string below. Both follow the local variable open, so the two cannot
  // disagree.
  imf->answer("QXGetEncyclopediaDisplayName", [&](QVariantList& a) {
    a[0] = open ? QStringLiteral("Sample") : QString();
    return 0;
  });
  imf->answer("QXGetEncyConnectionString", [&](QVariantList& a) {
    a[0] = QStringLiteral("QXDB3|/x.qxe");
    return open ? 0 : 1;
  });
  state().gImfEngine = imf;
  // Enabling and disabling are only marked at first. The mask cuts out these marks, so that other
  // update flags do not disturb the comparison.
  const auto pending = [](const qx::com::Ptr<QXToolbarTool>& t) { return t->UpdateFlags() & kToolPendingBits; };

  // Start-up without an encyclopedia.
  open = false;
  UpdateEncyclopediaToolStates();
  EXPECT_EQ(pending(print), kToolDisablePending);
  EXPECT_EQ(pending(about), 0) << "not an engine menu command";

  // Open: enabled again; an engine command that closes it marks Print for disabling.
  open = true;
  // Cleared between the steps, so that the mark seen next comes from the next call and is not left
  // from the one before.
  print->setUpdateFlags(0);
  UpdateEncyclopediaToolStates();
  EXPECT_EQ(pending(print), kToolEnablePending);
  print->setUpdateFlags(0);
  engine->toolRequests.clear();
  // open turns false in the middle of the command, so the change can be noticed only by looking at
  // the encyclopedia again after the engine returns.
  services->answer("ExecuteCommand", [&](QVariantList&) {
    open = false;
    return 0;
  });
  qint32 id = 40;
  ExecuteMenuCommand(id);
  EXPECT_EQ(pending(print), kToolDisablePending);
  EXPECT_TRUE(engine->toolRequests.contains("Enable QXIDM_9 0")) << "the closed encyclopedia's tool states";
  // A command that leaves the encyclopedia as it was does not recompute them.
  engine->toolRequests.clear();
  // The same answer runs again, but open is already false, so the state before and after the
  // command is equal and no tool request may be made.
  ExecuteMenuCommand(id);
  EXPECT_TRUE(engine->toolRequests.isEmpty());
  // The answers of this engine refer to the local variable open, so it is taken out of the program
  // state before that variable goes out of scope.
  state().gImfEngine = nullptr;
}

TEST_F(CommandRoutingTest, BeforeStartupIsDoneOnlyTheExitCommandRuns) {
  state().gStartupDone = false;
  state().gStartupAborted = true;  // the window may close
  qint32 id = 40;
  ExecuteMenuCommand(id);
  EXPECT_TRUE(services->calls().isEmpty());
  // The early command is logged although it is not carried out.
  EXPECT_TRUE(log().contains("Calling ExecuteMenuCommand 40"));
  EXPECT_FALSE(state().gShutdownDuringStartup);
  id = kExitCommand;
  ExecuteMenuCommand(id);
  EXPECT_TRUE(state().gShutdownDuringStartup);
  EXPECT_TRUE(neighbours->journal.contains("EndMain"));
}

TEST_F(CommandRoutingTest, HelpCommandShowsTheHelpOrWhatItIsFor) {
  struct Case {
    const char* name;
    qint32 context;
    HelpModifiers modifiers;
    QString toolName, caption;
    QStringList help;
    QString message;  // "" none
  };
  const QString hwnd = QString::number(qint32(qx::ui::handleOf(form.data())));
  // Context 0 asks for the contents and ends in 0 0, while 4711 is passed on as 15 4711. The
  // modifiers are ctrl, ctrlShift and shift in that order; Ctrl+Shift sets only the second one,
  // not ctrl as well. With a modifier the help call is replaced by a message.
  const Case cases[] = {
      {"contents", 0, {}, {}, {}, {"QXWinHelp " + hwnd + "  0 0"}, {}},
      {"context", 4711, {}, {}, {}, {"QXWinHelp " + hwnd + "  15 4711"}, {}},
      {"ctrl: the context id", 4711, {true, false, false}, {}, {}, {}, LocalString(29) + "4711"},
      {"ctrl+shift: the tool name", 4711, {false, true, false}, "QXIDM_5", {}, {}, LocalString(345) + "QXIDM_5"},
      {"shift: the caption", 4711, {false, false, true}, "QXIDM_5", "Open", {}, LocalString(346) + "Open"},
      {"shift without a caption: a beep", 4711, {false, false, true}, "QXIDM_5", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qx::win::MessageBoxService::reset();
    engine->helpCalls.clear();
    state().gHelpContext = c.context;
    state().gHelpModifiers = c.modifiers;
    state().gHelpToolName = c.toolName;
    state().gHelpToolCaption = c.caption;
    qint32 id = kHelpCommand;
    ExecuteMenuCommand(id);
    EXPECT_EQ(engine->helpCalls, c.help);
    // A row without a message expects no message box at all, which is how the beep row differs
    // from the caption row.
    EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    // Carrying out the command uses up the request: context, tool name, caption and modifiers are
    // all reset, so that a later help command does not repeat it.
    EXPECT_EQ(state().gHelpContext, 0);
    EXPECT_TRUE(state().gHelpToolName.isEmpty());
    EXPECT_TRUE(state().gHelpToolCaption.isEmpty());
    EXPECT_FALSE(state().gHelpModifiers.ctrl || state().gHelpModifiers.ctrlShift || state().gHelpModifiers.shift);
  }
  EXPECT_TRUE(services->calls().isEmpty()) << "help is the shell's own command";
}

TEST_F(CommandRoutingTest, RoutedMessagesRunMenuCommandsPendToolsOrReachTheEngine) {
  const qint32 h = mainHandle();
  // The ids are searched for, because the loaded toolbar decides which numbers are tools: toolId
  // is the first tool from 1 up, engineId the first number from 40 up that is not a tool.
  qint32 toolId = 1;
  while (toolId < kHighestMenuCommand && !form->ATB()->IsTool(toolId)) ++toolId;
  qint32 engineId = 40;
  while (form->ATB()->IsTool(engineId)) ++engineId;
  ASSERT_GT(toolId, 0);
  ASSERT_LE(toolId, kHighestMenuCommand);
  // The rows that do not reach this call expect 0 or 1, so a 9 proves that the engine's own answer
  // was passed back.
  services->answer("HandleWindowMessage", 9);
  struct Case {
    const char* name;
    quint32 message;
    qint32 wParam;
    bool intercept, noEngineMessages;
    qint32 result;
    QStringList members;
    qint32 pendingTool;
  };
  // WM_COMMAND carries the id in the low word of wParam. With engineId 40 the first row sends
  // 0x10028, and the high word must not keep 40 from being recognised. A toolbar tool is not run
  // at once: its id is only left in gPendingToolId.
  const Case cases[] = {
      {"menu command", WM_COMMAND, 0x10000 | engineId, true, false, 1, {"ExecuteCommand"}, 0},
      {"toolbar tool", WM_COMMAND, toolId, true, false, 0, {}, toolId},
      {"above the menu range", WM_COMMAND, 20000, true, false, 0, {}, 0},
      {"not intercepting", WM_COMMAND, 40, false, false, 0, {}, 0},
      {"engine message", WM_USER + 1, 3, true, false, 9, {"HandleWindowMessage"}, 0},
      {"engine message with -nomsg", WM_USER + 1, 3, true, true, 0, {}, 0},
      {"menu select with -nomsg", WM_MENUSELECT, 3, true, true, 9, {"HandleWindowMessage"}, 0},
      {"redraw", WM_SETREDRAW, 0, true, false, 1, {}, 0},
      {"system command", WM_SYSCOMMAND, 0xF020, true, false, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the recorded calls of the row before. The answer 9 set above has to survive this,
    // since later rows still expect it.
    services->clear();
    state().gPendingToolId = 0;
    state().InterceptMessages = c.intercept;
    state().gNoEngineMessages = c.noEngineMessages;
    EXPECT_EQ(RouteWmCommand(h, c.message, c.wParam, 0), c.result);
    EXPECT_EQ(services->members(), c.members);
    EXPECT_EQ(state().gPendingToolId, c.pendingTool);
  }
  const QStringList lines = logLines();
  const auto at = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith("WM_COMMAND 20000, 0"); });
  ASSERT_NE(at, lines.end()) << log().toStdString();
  // The line after the match is read next, so the match may not be the last one.
  ASSERT_NE(at + 1, lines.end());
  EXPECT_TRUE((at + 1)->endsWith("WM_COMMAND - Not handled")) << "an id above the menu range is only logged";
  // For WM_SIZE the Windows API gives the kind of sizing in wParam, 1 for minimised; the router
  // keeps it as the initial window state.
  RouteWmCommand(h, WM_SIZE, 1, 0);
  EXPECT_EQ(state().gInitialWindowPos.windowState, 1);
}

TEST_F(CommandRoutingTest, MessageChannelReachesTheRouterOnlyThroughInstalledHooks) {
  const qint32 h = mainHandle();
  // Without hooks the message is still sent, but the router does not see it, so the engine gets
  // nothing.
  SendWindowMessage(h, WM_USER + 2, 0, 0);
  EXPECT_TRUE(services->calls().isEmpty());
  InstallThreadHooks();
  SendWindowMessage(h, WM_USER + 2, 0, 0);
  PostWindowMessage(h, WM_USER + 3, 0, 0);
  EXPECT_EQ(services->members(), QStringList{"HandleWindowMessage"}) << "a posted message waits for the event loop";
  QApplication::processEvents();
  EXPECT_EQ(services->members(), QStringList({"HandleWindowMessage", "HandleWindowMessage"}));
  // Windows that are neither the main window nor a floating diagram window are not routed.
  QWidget other;
  SendWindowMessage(qint32(qx::ui::handleOf(&other)), WM_USER + 2, 0, 0);
  // Still the two calls from before, one sent and one posted.
  EXPECT_EQ(services->calls().size(), 2);
}

// ---- input seen by the hooks --------------------------------------------------------------

class KeyRecorder : public QWidget {
 public:
  QStringList keys;

 protected:
  // Keys are noted in hexadecimal: Qt::Key_A is 0x41 and appears as "press 41".
  void keyPressEvent(QKeyEvent* e) override { keys << "press " + QString::number(e->key(), 16); }
  void keyReleaseEvent(QKeyEvent* e) override { keys << "release " + QString::number(e->key(), 16); }
};

TEST_F(CommandRoutingTest, AltF4BecomesTheExitToolAndF1InADialogAsksForItsHelp) {
  InstallThreadHooks();
  auto* recorder = new KeyRecorder;
  // The MDI area takes over the recorder, so the test does not delete it.
  form->mdiArea()->addSubWindow(recorder)->show();
  form->activateWindow();
  recorder->setFocus();
  QApplication::processEvents();
  QWindow* window = form->windowHandle();
  ASSERT_TRUE(window);
  // keyClick sends a press and a release. The exit tool becomes pending at the release, which the
  // hook keeps to itself, so the recorder must not see it.
  QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(state().gPendingToolId, kExitCommand);
  EXPECT_FALSE(recorder->keys.contains("release " + QString::number(Qt::Key_F4, 16)));
  state().gPendingToolId = 0;

  recorder->keys.clear();
  // An ordinary key passes with both halves, which also shows that the swallowed F4 left nothing
  // behind that would eat the next release.
  QTest::keyClick(window, Qt::Key_A);
  EXPECT_EQ(recorder->keys, QStringList({"press 41", "release 41"})) << recorder->keys.join(", ").toStdString();

  // F1 in a dialog: its help id, carried out on the next tick.
  QDialog dialog(form.data());
  auto* edit = new QLineEdit(&dialog);
  dialog.show();
  QApplication::processEvents();
  edit->setFocus();
  // The id is stored under the dialog's handle, not the line edit's, although the edit has the
  // focus; the hook must look it up for the dialog.
  engine->dialogHelpIds[qint32(qx::ui::handleOf(&dialog))] = 880;
  QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
  EXPECT_EQ(state().gHelpContext, 880);
  EXPECT_EQ(state().gHelpCountdown, 1);
  // The key press only left the context 880 and a countdown of 1. This tick, called by hand
  // because the timer is stopped, brings the countdown to 0 and makes the help call.
  form->MenuTimer_Timer();
  EXPECT_EQ(engine->helpCalls, QStringList{QStringLiteral("QXWinHelp %1  15 880").arg(mainHandle())});
  EXPECT_EQ(state().gHelpCountdown, 0);

  // A dialog without a help id: nothing.
  engine->dialogHelpIds.clear();
  QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
  EXPECT_EQ(state().gHelpCountdown, 0);
}

// The entries of an open pop-up menu that can be selected, in order.
QList<QAction*> selectableEntries(QMenu* menu) {
  QList<QAction*> entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible() && a->isEnabled()) entries << a;
  return entries;
}

// With the hooks installed, Alt+F opens File and the menu's own keys work in it: the arrows
// move the selection, Escape closes it (the key filter took them all while a menu tracked).
TEST_F(CommandRoutingTest, KeysReachAnOpenPopupMenu) {
  InstallThreadHooks();
  QApplication::setActiveWindow(form.data());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
  QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu) << "Alt+F opens the File menu";
  const QList<QAction*> entries = selectableEntries(menu);
  ASSERT_GE(entries.size(), 3);
  // Sets a known starting point, so that the steps below do not depend on what opening the menu
  // selected.
  menu->setActiveAction(entries[0]);
  QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
  QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
  EXPECT_EQ(menu->activeAction(), entries[2]) << "Down twice selects the third entry";
  // One step back from entries[2] gives entries[1], so the arrows work in both directions.
  QTest::keyClick(menu->windowHandle(), Qt::Key_Up);
  EXPECT_EQ(menu->activeAction(), entries[1]);
  QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(menu->isVisible()) << "Escape closes the menu";
  // None of the menu's keys may have been taken for a tool.
  EXPECT_EQ(state().gPendingToolId, 0);
  // F1 in the menu is still the hooks': the help of the selected entry, on the next tick.
  QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::AltModifier);
  // Escape closed the first menu, so the pop-up that is open now has to be looked up again.
  menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  engine->menuHelpId = 4242;
  QTest::keyClick(menu->windowHandle(), Qt::Key_F1);
  EXPECT_NE(state().gHelpContext, 0);
  EXPECT_EQ(state().gHelpCountdown, 1);
  EXPECT_TRUE(menu->isVisible()) << "F1 does not close the menu";
  menu->close();
  // The request is dropped and not carried out, as this test runs no tick.
  state().gHelpContext = 0;
  state().gHelpCountdown = 0;
}

TEST_F(CommandRoutingTest, TheEndRoutineRemovesTheHooksAndKeepsTheirSlots) {
  InstallThreadHooks();
  // auto makes a copy, so the comparison after EndMain() is with the values from before it.
  const auto handles = state().gHookHandles;
  EndMain();
  EXPECT_FALSE(state().gHooksInstalled);
  // Removed hooks leave their old numbers in the slots. Whether hooks are in place is therefore
  // told by gHooksInstalled, not by a non-zero handle.
  EXPECT_EQ(state().gHookHandles, handles);
  form->activateWindow();
  QApplication::processEvents();
  QTest::keyClick(form->windowHandle(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(state().gPendingToolId, 0) << "no filter is left";
}

TEST_F(CommandRoutingTest, KeyboardHookRules) {
  // A result of 1 keeps the key from its window and 0 lets it pass. Flags without kKeyReleased
  // mean a press.
  struct Case {
    const char* name;
    qint32 code, key;
    quint32 flags;
    bool swallowBefore;
    qint32 result;
    bool swallowAfter;
    qint32 pending;
  };
  // The first row has the same key and flags as the released Alt+F4, but its code says that the
  // message was only looked at and stays in the queue. Acting on it would handle one key twice, so
  // nothing may change. The exit tool is set at the release, not at the press.
  const Case cases[] = {
      {"only looked at", kHookCodeNoRemove, VK_F4, kAltHeld | kKeyReleased, false, 0, false, 0},
      {"Alt+F4 pressed", 0, VK_F4, kAltHeld, false, 0, false, 0},
      {"Alt+F4 released", 0, VK_F4, kAltHeld | kKeyReleased, false, 1, false, kExitCommand},
      {"F1 without a tracking bar", 0, VK_F1, kKeyReleased, false, 0, false, 0},
      {"key 0", 0, 0, 0, true, 0, true, 0},
      {"release after a swallowed press", 0, 0x41, kKeyReleased, true, 1, false, 0},
      {"release", 0, 0x41, kKeyReleased, false, 0, false, 0},
      {"press without a selected tool", 0, VK_BACK, 0, true, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gSwallowKeyUp carries over from a press to its release. With it set, the release of 0x41
    // answers 1 and clears it; a press that is not swallowed clears it as well, and key 0 leaves
    // it alone.
    state().gSwallowKeyUp = c.swallowBefore;
    state().gPendingToolId = 0;
    EXPECT_EQ(KeyboardHookProc(c.code, c.key, c.flags), c.result);
    EXPECT_EQ(state().gSwallowKeyUp, c.swallowAfter);
    EXPECT_EQ(state().gPendingToolId, c.pending);
    // This includes the F1 row: with no command bar tracking, the key asks for no help.
    EXPECT_EQ(state().gHelpCountdown, 0);
  }
}

TEST_F(DiagramWindowTest, ClickOnAnInactiveDiagramWindowActivatesItAndIsDiscarded) {
  const qint32 a = openDiagram(diagramId(1, "Order to Cash"), 0);
  const qint32 b = openDiagram(diagramId(2, "Order Platform"), kFloatingDiagramWindow);
  QWidget* mdiForm = formOfControl(a);
  auto* floating = formOfControl(b);
  ASSERT_TRUE(mdiForm && floating);
  // Makes the floating window the inactive one, whichever form the two openings left active. The
  // hooks are already in, since the start-up phase in SetUp installed them.
  form->setActiveDiagramForm(mdiForm);
  auto* view = qobject_cast<qx::engine::DiagramView*>(qx::ui::windowFromHandle(qx::ui::HWND(b)));
  ASSERT_TRUE(view);
  int pressesSeen = 0;
  struct PressCounter : QObject {
    int* n;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) ++*n;
      return false;
    }
  } counter;
  counter.n = &pressesSeen;
  // The view is a scroll area, which gets its mouse presses on the viewport; a filter on the view
  // itself could miss them.
  view->viewport()->installEventFilter(&counter);
  // The clicks go to the floating form's native window, so the point inside the viewport is
  // translated to that form's coordinates.
  const QPoint at = view->viewport()->mapTo(floating, QPoint(5, 5));
  QTest::mouseClick(floating->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(form->ActiveDiagramForm(), floating);
  EXPECT_EQ(pressesSeen, 0) << "the activating click is discarded";
  // The same click at the same point; only the active form has changed, so the count going from 0
  // to 1 comes from the activation.
  QTest::mouseClick(floating->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(pressesSeen, 1) << "the next click reaches the diagram";
}

}  // namespace
}  // namespace qx::main::test
