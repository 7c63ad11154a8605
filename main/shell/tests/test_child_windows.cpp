// The check for a new active child window, the diagram windows, the generic MDI child and the
// main window's services, in the main window's MDI area with the recording neighbours and a
// recording services engine.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/browser/FNewRequested.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/shell/DiagramForms.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main::test {
namespace {

using qx::engine::RecordingImfEngine;
using qx::engine::RecordingServicesEngine;

// Narrows a window's handle to the 32-bit integer that the recorded engine calls carry, so a
// handle and a call argument can be compared directly.
qint32 handleOf(QWidget* w) { return qint32(qx::ui::handleOf(w)); }

// A control hosted by a generic MDI child: answers the close questions and records whether the
// main window's timer ran while it was asked.
class HostedControl : public QWidget {
  Q_OBJECT
 public:
  // Copied into QueryUnload's by-reference argument: 0 lets the close go on, and a non-zero value
  // such as 5 refuses it.
  qint16 cancelAnswer = 0;
  bool closeAnswer = true;
  QStringList asked;
  // Starts true, so a false value proves that a question was put and noteTimer ran; a control that
  // was not asked stays true.
  bool timerRunningWhenAsked = true;
  // Logs the incoming value before overwriting it, so the tests also see what the caller passed
  // in, which they expect to be 0.
  Q_INVOKABLE void QueryUnload(qint16& Cancel) {
    asked << QStringLiteral("QueryUnload %1").arg(Cancel);
    noteTimer();
    Cancel = cancelAnswer;
  }
  // ddId is expected to be what follows "VOX" in the hosting child's tag: "VOX77" arrives here as
  // "77".
  Q_INVOKABLE bool QueryCloseQXDiagram(const QString& ddId) {
    asked << "QueryCloseQXDiagram " + ddId;
    noteTimer();
    return closeAnswer;
  }

 private:
  // Samples the timer at the moment of the question, because the close starts it again before
  // returning and a later look would miss the pause. Without a registered main window the result
  // is false as well.
  void noteTimer() {
    FQXMain* main = state().gMainForm.data();
    timerRunningWhenAsked = main && main->MenuTimer()->isActive();
  }
};

// The open encyclopedia of the main Application, as the watchdog and the re-open use it.
class TestEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // The part up to the bar is not passed on when the encyclopedia is opened again: the re-open
  // test expects "Provider=SQLite;Data Source=/data/ency.qxe" alone.
  QString ConnectString() override { return QStringLiteral("2|Provider=SQLite;Data Source=/data/ency.qxe"); }
  // If the re-open went through the overload with a workspace, the recorded text would end in " ws
  // 7"; the test expects it without that ending.
  qint16 GetWorkspaceID() override { return 7; }
};

class TestApplication : public qx::main::Application {
  Q_OBJECT
 public:
  TestApplication() : qx::main::Application(nullptr) {}

  // The same object is handed out by encyclopedia() and, in the direct-create test, stored as
  // gEncyclopedia, so the mode flag is shared whichever way the code reaches it.
  qx::com::Ptr<TestEncyclopedia> ency = qx::com::makePtr<TestEncyclopedia>();
  QStringList opens;
  // The last-encyclopedia setting as it stood during the open. It has to be captured there,
  // because the tick may put another value back once the open returns.
  QString settingAtOpen;
  bool failOpen = false;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  void OpenEncyclopediaUsingConnectionString(const QString& connect) override { open(connect); }
  void OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& connect, qint32 workspace) override {
    open(connect + QStringLiteral(" ws %1").arg(workspace));
  }

 private:
  // Both open overloads end here. The text and the setting are noted before the error is raised,
  // so the failing case can be checked in the same way as the successful ones.
  void open(const QString& text) {
    opens << text;
    settingAtOpen = GetIni(MainSection(), LocalString(55903));
    if (failOpen) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("cannot open"));
  }
};

// The heat-map manager: records its calls.
class HeatMapManager : public QObject, public HeatMapManagerPane {
  Q_OBJECT
 public:
  // Selects between the two call orders that the manager test expects: the selection is remembered
  // before the refresh when true, and after it when false.
  bool inCollection = false;
  QStringList calls;
  bool IsThisDgmInCollection() override {
    calls << "IsThisDgmInCollection";
    return inCollection;
  }
  void RememberSelection() override { calls << "RememberSelection"; }
  void RefreshUI() override { calls << "RefreshUI"; }
  void SetStateofMenuAndCommandbar() override { calls << "SetStateofMenuAndCommandbar"; }
};

// The new-object dialog: offers when told to, and confirms a choice.
class NewRequestedDialog : public FNewRequested {
  Q_OBJECT
 public:
  bool offers = true;
  // Points to the test's own list and must be set before the dialog is used, since both overrides
  // write through it without a check.
  QStringList* log = nullptr;
  bool SetFormData(const QString& caption, const QString& prompt, qint32 kind, qint32, qint32, qint32 mode) override {
    *log << QStringLiteral("SetFormData %1|%2|%3|%4").arg(caption, prompt).arg(kind).arg(mode);
    // False means there is nothing to offer, and the caller is then expected not to call Show.
    return offers;
  }
  // Returns at once with a confirmed choice instead of waiting for a user. Class 1 and type 5 are
  // what later appears as "OpenDiagramTimed 1 5 ".
  void Show(const QVariant& modal) override {
    *log << QStringLiteral("Show %1").arg(modal.toInt());
    OKPressed = true;
    SelectedClass = 1;
    SelectedType = 5;
  }
};

class ChildWindowTest : public MainWindowTest {
 protected:
  // The manual clock and the services engine are in place before the window is loaded, so loading
  // already works with them. Both journals are cleared last, after the first show has been
  // processed, so each test starts without the calls of start-up.
  void SetUp() override {
    MainWindowTest::SetUp();
    clock = std::make_unique<qx::ui::ManualClock>();
    services = qx::com::makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    loadWindow();
    form->show();
    QApplication::processEvents();
    neighbours->journal.clear();
    neighbours->tickJournal.clear();
  }
  // The base class tears down first, so the clock still exists while the window and its timers go;
  // the clock is released after that.
  void TearDown() override {
    MainWindowTest::TearDown();
    clock.reset();
  }

  // The MDI sub-window takes the widget over, so the returned pointer must not be deleted by the
  // test. Closing goes through parentWidget(), which is that sub-window.
  FQXDgmWnd* addDiagram() {
    auto* w = new FQXDgmWnd;
    form->mdiArea()->addSubWindow(w)->show();
    return w;
  }
  // Tag and control are set before the child enters the MDI area, so they are there when it is
  // shown. A null hosted leaves the child without a control.
  FGenericMDI* addGeneric(const QString& tag, QWidget* hosted) {
    auto* g = new FGenericMDI;
    g->setTag(tag);
    if (hosted) g->setCtlUserWithEvents(hosted);
    form->mdiArea()->addSubWindow(g)->show();
    return g;
  }
  // A plain widget that counts as a form of the given class through its window class property
  // alone.
  QWidget* addOther(const QString& windowClass) {
    auto* w = new QWidget;
    w->setProperty(qx::ui::kWindowClassProperty, windowClass);
    form->mdiArea()->addSubWindow(w)->show();
    return w;
  }
  // Relies on the child's parent being its sub-window. For a widget outside the area the cast
  // gives null, and the MDI area would then have no active window at all. Activation alone does
  // not run the check; the tests call that separately.
  void activate(QWidget* child) {
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    QApplication::processEvents();
  }
  // Runs the check directly, so a test decides exactly how many checks happen and when.
  void check() { form->MDIChild_ActivateDeactivateTests(); }
  // Reduces each recorded DiagramWindowSwitched call to "from to". A missing argument would read
  // as 0, while -1 is what the engine is told when no diagram window was active before.
  QStringList switches() const {
    QStringList r;
    for (const auto& c : services->calls())
      if (c.member == u"DiagramWindowSwitched")
        r << QStringLiteral("%1 %2").arg(c.arguments.value(0).toInt()).arg(c.arguments.value(1).toInt());
    return r;
  }
  // For a diagram window the engine is given the handle of its QXDgmCtl1 child and not that of the
  // window, so expectations must be built from the control.
  static qint32 ctl(QWidget* diagram) { return handleOf(diagram->findChild<QWidget*>(QStringLiteral("QXDgmCtl1"))); }

  std::unique_ptr<qx::ui::ManualClock> clock;
  qx::com::Ptr<RecordingServicesEngine> services;
};

// ---- activation -------------------------------------------------------------------------------

TEST_F(ChildWindowTest, SwitchingBetweenDiagramWindowsTellsTheEngineAndMovesTheFocus) {
  FQXDgmWnd* first = addDiagram();
  FQXDgmWnd* second = addDiagram();
  activate(first);
  check();
  EXPECT_EQ(form->ActiveDiagramForm(), first);
  // Nothing was active before the first window, so the "from" side is -1.
  EXPECT_EQ(switches(), QStringList{QStringLiteral("-1 %1").arg(ctl(first))});
  services->clear();
  activate(second);
  check();
  // The recorder was cleared after the first switch, so this single entry belongs to the second
  // one and names the control being left before the one being entered.
  EXPECT_EQ(switches(), QStringList{QStringLiteral("%1 %2").arg(ctl(first)).arg(ctl(second))});
  EXPECT_EQ(form->ActiveDiagramForm(), second);
  EXPECT_EQ(state().gLastActivatedForm, second);
  EXPECT_EQ(QApplication::focusWidget(), second->QXDgmCtl1());
  EXPECT_TRUE(state().gMenusDirty);
  EXPECT_TRUE(state().gSymbolStyleRefreshDue);
  // The journals were not cleared between the two activations, so both switches show up, each with
  // its pair in the same order. The 1 says that a diagram is active.
  EXPECT_EQ(neighbours->only({"SetInitialToolStates", "ApplyPendingToolUpdates"}),
            QStringList({"SetInitialToolStates 1", "ApplyPendingToolUpdates", "SetInitialToolStates 1",
                         "ApplyPendingToolUpdates"}));
  EXPECT_EQ(neighbours->tickOnly({"SetSelectionPending", "ProcessPendingSelection"}),
            QStringList({"SetSelectionPending", "ProcessPendingSelection", "SetSelectionPending", "ProcessPendingSelection"}));
  // No change: nothing more.
  services->clear();
  neighbours->journal.clear();
  check();
  EXPECT_TRUE(switches().isEmpty());
  EXPECT_TRUE(neighbours->journal.isEmpty());
}

TEST_F(ChildWindowTest, AVoxEditorBecomesTheActiveEditor) {
  // The hosted control, and not the child around it, is expected as the active editor, while
  // gLastActivatedForm is the child itself.
  auto* editor = new HostedControl;
  FGenericMDI* vox = addGeneric(QStringLiteral("VOX123"), editor);
  // Gives the switch to the Vox child a diagram window to leave, so that the "from" handle is a
  // real one.
  FQXDgmWnd* diagram = addDiagram();
  activate(diagram);
  check();
  services->clear();
  activate(vox);
  check();
  // A reference to the live state, so the expectations after the matrix step read the new values
  // and not a copy from the Vox step.
  const ProgramState& s = state();
  EXPECT_EQ(s.gActivatedChildKind, 3);
  EXPECT_EQ(s.gActiveEditorDdId, 123);
  EXPECT_EQ(s.gActiveEditorChild, editor);
  EXPECT_EQ(s.gLastActivatedForm, vox);
  // The Vox child is reported by its own handle, in contrast to diagram windows, which are
  // reported by the handle of their control.
  EXPECT_TRUE(switches().contains(QStringLiteral("%1 %2").arg(ctl(diagram)).arg(handleOf(vox)))) << switches().join(";").toStdString();
  // A matrix window: kind 2.
  auto* matrix = new HostedControl;
  // The matrix prefix comes from the program's strings, so the tag matches whatever text that
  // entry holds; "44" takes the place of the number.
  FGenericMDI* grid = addGeneric(LocalString(55908) + QStringLiteral("44"), matrix);
  activate(grid);
  check();
  EXPECT_EQ(s.gActivatedChildKind, 2);
  EXPECT_EQ(s.gActiveMatrixForm, matrix);
}

TEST_F(ChildWindowTest, TheBrowserChildKeepsTheEditorReferences) {
  auto* editor = new HostedControl;
  FGenericMDI* vox = addGeneric(QStringLiteral("VOX9"), editor);
  activate(vox);
  check();
  QWidget* browser = addOther(QStringLiteral("FGeneric"));
  activate(browser);
  check();
  // Moving to the FGeneric child leaves the editor reference as it was, so commands that depend on
  // the editor still find it.
  EXPECT_EQ(state().gActiveEditorChild, editor);
  EXPECT_FALSE(messages().contains("Object Model left in mode Create Defns in RAM."));
  // Another kind of child resets them; only with -QAReporting is it reported.
  state().gQAReporting = true;
  QWidget* other = addOther(QStringLiteral("frmSomething"));
  activate(other);
  check();
  EXPECT_EQ(state().gActiveEditorChild, nullptr);
  EXPECT_EQ(state().gActivatedChildKind, 0);
  EXPECT_TRUE(messages().contains("A mdi child window is active, but its type is unknown!"));
}

TEST_F(ChildWindowTest, NoChangeIsSeenWhileTheEngineRunsDiagramLogic) {
  FQXDgmWnd* diagram = addDiagram();
  // Raised before the activation, so the check that follows sees a new active window but must not
  // report it yet.
  state().gEngineInDiagramLogic = true;
  activate(diagram);
  check();
  EXPECT_TRUE(switches().isEmpty());
  state().gEngineInDiagramLogic = false;
  check();
  // The change was held back and not lost: once the flag is down, the same activation is reported,
  // and exactly once.
  EXPECT_EQ(switches().size(), 1);
  // Closing the last child: the kind goes back to 0 and the tools follow "no diagram".
  neighbours->journal.clear();
  // Set by hand to a non-zero value, so that the return to 0 after the last child closes can be
  // seen.
  state().gActivatedChildKind = 2;
  diagram->parentWidget()->close();
  QApplication::processEvents();
  check();
  EXPECT_EQ(state().gActivatedChildKind, 0);
  EXPECT_TRUE(neighbours->journal.contains("SetInitialToolStates 0"));
}

TEST_F(ChildWindowTest, DirectCreateModeIsSwitchedOffOnTheEleventhCheck) {
  auto app = qx::com::makePtr<TestApplication>();
  objectModelState().gApplication = app;
  objectModelState().gEncyclopedia = app->ency;  // what the Application's Encyclopedia answers
  state().gQAReporting = true;
  app->ency->SetDirectCreate(true);
  // Ten checks with the mode on are tolerated and nothing is reported; the eleventh, below,
  // switches it off and writes the message.
  for (int i = 1; i <= 10; ++i) check();
  EXPECT_TRUE(app->ency->GetDirectCreate());
  EXPECT_FALSE(messages().contains("Object Model left in mode Create Defns in RAM."));
  check();
  EXPECT_FALSE(app->ency->GetDirectCreate());
  EXPECT_TRUE(messages().contains("Object Model left in mode Create Defns in RAM."));
  // The count goes on from 0 for the next time the mode is left on.
  app->ency->SetDirectCreate(true);
  // Proves the count was reset. Had it stayed at its limit, the first of these checks would
  // already have switched the mode off.
  for (int i = 1; i <= 10; ++i) check();
  EXPECT_TRUE(app->ency->GetDirectCreate());
  check();
  EXPECT_FALSE(app->ency->GetDirectCreate());
}

// ---- diagram windows ------------------------------------------------------------------------------

TEST_F(ChildWindowTest, DiagramWindowsCountThemselvesAndTheLastClearsThePanes) {
  FQXDgmWnd* first = addDiagram();
  FQXDgmWnd* second = addDiagram();
  EXPECT_EQ(form->NumberOfVisibleDiagrams(), 2);
  state().gMenusDirty = false;
  first->parentWidget()->close();
  QApplication::processEvents();
  EXPECT_EQ(form->NumberOfVisibleDiagrams(), 1);
  // The prefix "Clear" covers both ClearPreviewPane and ClearDetail, so neither pane may be
  // cleared while a second diagram is still open.
  EXPECT_TRUE(neighbours->tickOnly({"Clear"}).isEmpty());
  EXPECT_TRUE(state().gMenusDirty);
  second->parentWidget()->close();
  QApplication::processEvents();
  EXPECT_EQ(form->NumberOfVisibleDiagrams(), 0);
  // The preview pane goes first, then the detail pane, which is given string 591 as its text.
  EXPECT_EQ(neighbours->tickOnly({"Clear"}), QStringList({"ClearPreviewPane", "ClearDetail " + LocalString(591)}));
  EXPECT_TRUE(log().contains("FQXDGMWnd - Unload end "));
  EXPECT_FALSE(state().gMenuUpdateBusy);
}

TEST_F(ChildWindowTest, ARefusedCloseKeepsTheWindowCounted) {
  FQXDgmWnd* diagram = addDiagram();
  activate(diagram);
  check();
  // A non-zero answer from the engine refuses the close; the window must then stay active and
  // counted.
  services->answer("QueryDiagramWindowClose", 1);
  EXPECT_FALSE(diagram->close());
  EXPECT_EQ(form->NumberOfVisibleDiagrams(), 1);
  EXPECT_TRUE(state().gCloseRefused);
  EXPECT_EQ(form->ActiveDiagramForm(), diagram);
  const auto& calls = services->calls();
  ASSERT_FALSE(calls.isEmpty());
  // The question is the last call recorded, so nothing about a closed window reached the engine
  // after the refusal.
  EXPECT_EQ(calls.last().member, QStringLiteral("QueryDiagramWindowClose"));
  EXPECT_EQ(calls.last().arguments, QVariantList({ctl(diagram), -1}));
}

TEST_F(ChildWindowTest, SmallResizesAreIgnored) {
  auto diagram = std::make_unique<FQXDgmWnd>();
  // A value that a normal window would not produce, so it shows whether Form_Resize went past its
  // size check. At 2 by 2 it stays 2; at 300 by 200 it becomes 0.
  diagram->LastWindowState = 2;
  diagram->resize(2, 2);
  diagram->Form_Resize();
  EXPECT_EQ(diagram->LastWindowState, 2);
  diagram->resize(300, 200);
  diagram->Form_Resize();
  EXPECT_EQ(diagram->LastWindowState, 0);
  EXPECT_EQ(diagram->QXDgmCtl1()->geometry(), diagram->rect());
}

TEST_F(ChildWindowTest, TheFloatingWindowKeepsItsPosition) {
  const QString section = QStringLiteral("Wizard"), key = QStringLiteral("ExtDgmWnd");
  // Five fields: left, top, width, height and window state.
  WriteIni(section, key, QStringLiteral("10,20,800,600,0"));
  auto* floating = new FQXDgmWnd2(form.data());
  EXPECT_TRUE(floating->bRestoreSavedPosition());
  // Saving must be switched on for the resize below to write the state field.
  floating->bSaveWindowPos = true;
  floating->setWindowState(Qt::WindowMaximized);
  floating->Form_Resize();
  EXPECT_EQ(GetIni(section, key), QStringLiteral("10,20,800,600,2")) << "only the state field";
  EXPECT_TRUE(shell->engineRequests.contains("RegisterDiagramMaximized 1"));
  floating->setWindowState(Qt::WindowNoState);
  floating->Form_Resize();
  EXPECT_TRUE(shell->engineRequests.contains("RegisterDiagramMaximized 0"));
  EXPECT_TRUE(GetIni(section, key).endsWith(u",0"));
  // Four fields: the window moves, but the value is not applied in full.
  WriteIni(section, key, QStringLiteral("30,40,500,400"));
  // Switched on first, so that the expectation below can tell that the failed restore puts the
  // flag back and does not leave it off.
  floating->bSaveWindowPos = true;
  EXPECT_FALSE(floating->bRestoreSavedPosition());
  EXPECT_EQ(floating->geometry().size(), QSize(500, 400));
  EXPECT_TRUE(floating->bSaveWindowPos) << "tracking back as it was";
  // A move that leaves the corner where it was saves nothing.
  WriteIni(section, key, QStringLiteral("unchanged"));
  // The corner is recorded and the move is then handled with no change between them. Since
  // "unchanged" is not a position, any save would overwrite it visibly.
  floating->HandlePotentialFormMovement_RecordTL();
  floating->HandlePotentialFormMovement_Move(0, 0);
  EXPECT_EQ(GetIni(section, key), QStringLiteral("unchanged"));
  delete floating;
}

// ---- the generic MDI child -----------------------------------------------------------------------

TEST_F(ChildWindowTest, TheGenericChildAsksItsControlBeforeClosing) {
  struct Case {
    const char* name;
    QString tag;
    qint16 cancelAnswer;
    bool closeAnswer;
    bool genericOpen;
    bool closes;
    QStringList asked;
  };
  const QString matrix = LocalString(55908) + QStringLiteral("12");
  const Case cases[] = {
      {"Vox editor refuses", QStringLiteral("VOX77"), 0, false, false, false, {"QueryCloseQXDiagram 77"}},
      {"Vox editor agrees", QStringLiteral("VOX77"), 0, true, false, true, {"QueryCloseQXDiagram 77"}},
      {"matrix refuses with any value", matrix, 5, true, false, false, {"QueryUnload 0"}},
      {"matrix agrees", matrix, 0, true, false, true, {"QueryUnload 0"}},
      {"other tag: no question", QStringLiteral("OTHER"), 5, false, false, true, {}},
      {"generic open under way", QStringLiteral("VOX77"), 0, true, true, false, {}},
  };
  for (const Case& c : cases) {
    // Each refusing case raises this flag, so it is lowered before the next one.
    state().gCloseRefused = false;
    state().gProcessingGenericOpen = c.genericOpen;
    auto* control = new HostedControl;
    control->cancelAnswer = c.cancelAnswer;
    control->closeAnswer = c.closeAnswer;
    QPointer<FGenericMDI> child = addGeneric(c.tag, control);
    QPointer<HostedControl> hosted = control;
    // The timer must be running beforehand, or finding it running afterwards would prove nothing.
    ASSERT_TRUE(form->MenuTimer()->isActive());
    qint16 cancel = 0;
    // Called directly and not through close(), so the value written to cancel can be read.
    child->Form_QueryUnload(cancel, 0);
    EXPECT_EQ(cancel != 0, !c.closes) << c.name;
    // A refusal is passed on as 1 whatever the control answered: the matrix's 5 becomes 1.
    if (!c.closes) EXPECT_EQ(cancel, 1) << c.name;
    EXPECT_EQ(state().gCloseRefused, !c.closes) << c.name;
    EXPECT_EQ(control->asked, c.asked) << c.name;
    if (!c.asked.isEmpty()) EXPECT_FALSE(control->timerRunningWhenAsked) << c.name;
    EXPECT_TRUE(form->MenuTimer()->isActive()) << c.name << ": the timer runs again";
    state().gProcessingGenericOpen = false;
    // With the flag lowered and both answers agreeing, the real close below succeeds and no child
    // is left over for the next case.
    control->closeAnswer = true;
    control->cancelAnswer = 0;
    child->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_FALSE(child) << c.name;
  }
}

TEST_F(ChildWindowTest, TheGenericChildTellsTheEngineAndClearsItsEditor) {
  auto* editor = new HostedControl;
  QPointer<FGenericMDI> vox = addGeneric(QStringLiteral("VOX5"), editor);
  activate(vox);
  check();
  ASSERT_EQ(state().gActiveEditorChild, editor);
  // Taken while the child exists, because the recorded calls are compared with it after the child
  // has gone.
  const qint32 hwnd = handleOf(vox);
  vox->ObjectEvent(QStringLiteral("Other"));
  // Cleared by hand, so it can be seen that "Other" leaves the kind alone while "UpdateMenus"
  // works it out again as 3.
  state().gActivatedChildKind = 0;
  vox->ObjectEvent(QStringLiteral("Other"));
  EXPECT_EQ(state().gActivatedChildKind, 0);
  vox->ObjectEvent(QStringLiteral("UpdateMenus"));
  EXPECT_EQ(state().gActivatedChildKind, 3);
  vox->parentWidget()->close();
  QApplication::processEvents();
  EXPECT_FALSE(vox);
  EXPECT_EQ(state().gActiveEditorChild, nullptr);
  QStringList told;
  for (const auto& c : services->calls())
    if (c.member.startsWith(u"ChildWindow")) told << QStringLiteral("%1 %2").arg(c.member).arg(c.arguments.value(0).toInt() == hwnd);
  // The 1 is the outcome of comparing the call's first argument with hwnd, so both notices carry
  // the handle of this child.
  EXPECT_EQ(told, QStringList({"ChildWindowOpened 1", "ChildWindowClosed 1"}));
}

// ---- services of the main window ----------------------------------------------------------------

TEST_F(ChildWindowTest, CloseMDIChildClosesOnlyChildWindows) {
  QPointer<QWidget> other = addOther(QStringLiteral("frmSomething"));
  QPointer<FQXDgmWnd> diagram = addDiagram();
  // This widget sits in the MDI area too, but its window class is not that of a child window, so
  // it must survive.
  form->CloseMDIChild(other);
  EXPECT_TRUE(other);
  state().gMenusDirty = false;
  form->CloseMDIChild(diagram);
  EXPECT_FALSE(diagram);
  EXPECT_TRUE(state().gMenusDirty);
  EXPECT_TRUE(form->ATB()->AllowRecalc());
  // Through the dispatcher's routine table.
  QPointer<FQXDgmWnd> again = addDiagram();
  ProgramCommandHandlers().RunRoutine(QStringLiteral("CloseMDIChild"), {qx::com::toVariant(qx::com::ObjectRef(again.data()))});
  EXPECT_FALSE(again);
}

TEST_F(ChildWindowTest, ClearReportWindowsLeavesHiddenOnesAndIsFormLoadedFollowsTheForms) {
  auto* shown = new QWidget;
  shown->setProperty(qx::ui::kWindowClassProperty, QStringLiteral("frmDisplay"));
  shown->setAttribute(Qt::WA_DeleteOnClose);
  shown->show();
  QPointer<QWidget> shownRef = shown;
  auto* hidden = new QWidget;
  hidden->setProperty(qx::ui::kWindowClassProperty, QStringLiteral("frmDisplay"));
  // Creates the native window without showing it, so the form exists as a window while staying
  // hidden.
  hidden->winId();
  QPointer<QWidget> hiddenRef = hidden;
  EXPECT_TRUE(form->IsFormLoaded(shown));
  form->ClearReportWindows();
  EXPECT_FALSE(shownRef);
  ASSERT_TRUE(hiddenRef);
  QWidget notAForm(form.data());
  EXPECT_FALSE(form->IsFormLoaded(&notAForm));
  EXPECT_FALSE(form->IsFormLoaded(nullptr));
  delete hidden;
}

TEST_F(ChildWindowTest, NewFormRequestedOpensTheChosenItem) {
  QStringList dialogLog;
  bool offers = true;
  // Captures by reference, so changing offers between two requests changes the next dialog that is
  // made.
  neighbours->newRequestedDialog = [&] {
    auto* d = new NewRequestedDialog;
    d->log = &dialogLog;
    d->offers = offers;
    return d;
  };
  form->NewFormRequested(3);
  const QString caption = LocalString(40539);
  EXPECT_EQ(dialogLog, QStringList({QStringLiteral("SetFormData %1|%2|3|1").arg(caption, FormatLocalString(LocalString(40586), {caption})),
                                    "Show 1"}));
  // The trailing space is there because the name passed on is empty.
  EXPECT_EQ(neighbours->tickOnly({"OpenDiagramTimed"}), QStringList{"OpenDiagramTimed 1 5 "});
  dialogLog.clear();
  offers = false;
  form->NewFormRequested(3);
  EXPECT_EQ(dialogLog.size(), 1) << "nothing to offer: not shown";
  // Still the one entry from the first request; the second added none.
  EXPECT_EQ(neighbours->tickOnly({"OpenDiagramTimed"}).size(), 1);
}

TEST_F(ChildWindowTest, TheHeatMapManagerFollowsTheActiveChildWhileOpen) {
  HeatMapManager manager;
  neighbours->heatMapManager = &manager;
  struct Case {
    bool open, inCollection;
    QStringList calls;
  };
  const Case cases[] = {
      {false, true, {}},
      {true, true, {"IsThisDgmInCollection", "RememberSelection", "RefreshUI", "SetStateofMenuAndCommandbar"}},
      {true, false, {"IsThisDgmInCollection", "RefreshUI", "RememberSelection", "SetStateofMenuAndCommandbar"}},
  };
  for (const Case& c : cases) {
    manager.calls.clear();
    neighbours->tickJournal.clear();
    state().bDVMOpen = c.open;
    manager.inCollection = c.inCollection;
    form->UpdateHeatMapManager();
    EXPECT_EQ(manager.calls, c.calls);
    // The log line is written on every update, also while the manager is closed and receives no
    // calls.
    EXPECT_EQ(neighbours->tickJournal,
              QStringList{"WriteHeatMapLog MDIChild_ActivateDeactivateTests bDVMOpen -- " +
                          QString::fromLatin1(c.open ? "True" : "False")});
  }
}

TEST_F(ChildWindowTest, TheReopenTickKeepsTheLastEncyclopediaSetting) {
  auto imf = qx::com::makePtr<RecordingImfEngine>();
  state().gImfEngine = imf;
  // Writes the path into the first argument and returns 0, so the tick learns which encyclopedia
  // is open.
  imf->answer("QXGetEncyclopediaPath", [](QVariantList& a) {
    a[0] = QStringLiteral("/data/ency.qxe");
    return 0;
  });
  auto app = qx::com::makePtr<TestApplication>();
  objectModelState().gApplication = app;
  const QString key = LocalString(55903);
  const QString nul(QChar(0));
  struct Case {
    const char* name;
    QString before;
    bool failOpen;
    QString atOpen, after;
  };
  // During the open the setting names the encyclopedia being opened, and keeps its "#" when it
  // already named that one. Afterwards the earlier value returns, without a "#" for another
  // encyclopedia and cut at a NUL: "#/data/other.qxe" ends as "/data/other.qxe". When the open
  // fails, the path written for it stays.
  const Case cases[] = {
      {"the open one with a marker", "#/data/ency.qxe", false, "#/data/ency.qxe", "#/data/ency.qxe"},
      {"another one", "/data/other.qxe", false, "/data/ency.qxe", "/data/other.qxe"},
      {"another one with a marker", "#/data/other.qxe", false, "/data/ency.qxe", "/data/other.qxe"},
      {"cut at a NUL", "/data/other.qxe" + nul + "junk", false, "/data/ency.qxe", "/data/other.qxe"},
      {"empty", "", false, "/data/ency.qxe", ""},
      {"the open fails", "/data/other.qxe", true, "/data/ency.qxe", "/data/ency.qxe"},
  };
  for (const Case& c : cases) {
    WriteIni(MainSection(), key, c.before);
    app->failOpen = c.failOpen;
    app->opens.clear();
    form->ReopenEncy()->start();
    // Lets the timer come due without real waiting; that it is inactive afterwards shows that one
    // start gives one re-open.
    clock->advance(50);
    EXPECT_FALSE(form->ReopenEncy()->isActive()) << c.name;
    EXPECT_EQ(app->opens, QStringList{"Provider=SQLite;Data Source=/data/ency.qxe"}) << c.name;
    EXPECT_EQ(app->settingAtOpen, c.atOpen) << c.name;
    EXPECT_EQ(GetIni(MainSection(), key), c.after) << c.name;
  }
  bool prepared = false;
  // Keeps the result of the last PrepareReopen call found, so it is that call which must carry -1.
  for (const auto& call : services->calls())
    if (call.member == u"PrepareReopen") prepared = call.arguments.value(0).toInt() == -1;
  EXPECT_TRUE(prepared);
}

TEST_F(ChildWindowTest, AMissingSupportToolIsReported) {
  form->RunSupportInfoTool();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(LocalString(449))) << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].endsWith(LocalString(314) + QStringLiteral("2")));
}

TEST_F(ChildWindowTest, TheStatusBarsClickGoesToTheEngine) {
  form->Statusbar_Click(3);
  form->Statusbar_DblClick(3);
  // The list holds the single click alone, so the double click sends no request of its own.
  EXPECT_EQ(shell->engineRequests, QStringList{"StatusClick 3"});
}

}  // namespace
}  // namespace qx::main::test

#include "test_child_windows.moc"
