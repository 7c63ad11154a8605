// The main window's command dispatcher: its guards, usage count, trace lines and busy flag, the
// routing by tool name and prefix, and the commands it carries out itself, driven through the
// loaded window with recording command handlers, a recording QXUI and a small encyclopedia.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/LodestarIntegration.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectHistoryPane.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/commands/CommandHandlers.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/SystemResources.h"
#include "main/menus/MenusState.h"
#include "main/browser/BrowserState.h"
#include "main/browser/FNewRequested.h"
#include "main/shell/ShellState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/win/VbSettings.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Object;
using qx::com::ObjectRef;
using qx::com::Ptr;

namespace {

// Every call of the fakes below, in order.
QStringList& calls() {
  // One list shared by the fakes, many of which are made by factories inside the program and have
  // no link to the test. Its order across different fakes is what the tests compare; SetUp empties
  // it.
  static QStringList list;
  return list;
}
void record(const QString& call) { calls() << call; }
QString text(const QVariant& v) { return v.toString(); }

class FakeQXUI : public QXUI {
  Q_OBJECT
 public:
  void HelpMePickALineType2(qint16 mode) override { record(QStringLiteral("QXUI.HelpMePickALineType2 %1").arg(mode)); }
  // The five values come from different steps of a merge, so the recorded line shows that each
  // landed in its place; a true flag prints as 1.
  void InitMerge(qint32 ws, qint32 a, const QString& b, bool on, qint16 value) override {
    record(QStringLiteral("QXUI.InitMerge %1 %2 %3 %4 %5").arg(ws).arg(a).arg(b).arg(on).arg(value));
  }
};

// Diagram 17 "Context" of type 5, open with handle 9.
class FakeDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  // These two numbers return in the expectations: 17 in the workspace comparison and 9 in the
  // notice that the diagram mode changed.
  FakeDiagram() {
    SetDdId(17);
    SetHandle(9);
  }
  QString name() override { return QStringLiteral("Context"); }
  qint32 QXType() override { return 5; }
};

class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool referenceWarning = true;
  // Null until a test sets it, which is how the "no current diagram" cases are made.
  Ptr<FakeDiagram> diagram;
  // An answer of 0 accepts a change of workspace, and any other value, such as 1, refuses it.
  qint32 workspace = 3, setWorkspaceAnswer = 0;
  bool CRRefWarningOn() override { return referenceWarning; }
  ObjectRef GetCurrentDiagram() override { return ObjectRef(diagram); }
  bool CompareWorkspace(qint32& id, QString& name) override {
    record(QStringLiteral("Ency.CompareWorkspace %1 %2").arg(id).arg(name));
    return true;
  }
  qint16 GetWorkspaceID() override { return qint16(workspace); }
  // Leaves workspace as it is, so GetWorkspaceID goes on answering 3 and each merge case starts
  // from the same number.
  qint16 SetWorkspaceID(qint16 id) override {
    record(QStringLiteral("Ency.SetWorkspaceID %1").arg(id));
    return qint16(setWorkspaceAnswer);
  }
  bool IsEncyWorkspaceEnabled() override { return true; }
};

class FakeServicesEngine : public Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 DiagramModeChanged(qint32 h, qint32 type) {
    record(QStringLiteral("Services.DiagramModeChanged %1 %2").arg(h).arg(type));
    return 0;
  }
  // Reports success both through the by-reference rc and as the return value.
  Q_INVOKABLE qint32 SetSymbolStyle(const QString& param, qint32& rc) {
    record(QStringLiteral("Services.SetSymbolStyle ") + param);
    return rc = 0;
  }
};

class FakeImfEngine : public Object {
  Q_OBJECT
 public:
  // Static, so a test can change the text without holding the object. The value outlasts a test,
  // so one that depends on it must set it first.
  static inline QString connect = QStringLiteral("2|Data Source=/r.qxe");
  Q_INVOKABLE qint32 QXGetCurrentAuditId(QString& audit, qint32) {
    audit = QStringLiteral("alice");
    return 0;
  }
  Q_INVOKABLE qint32 QXGetEncyConnectionString(QString& cs, qint32) {
    cs = connect;
    return 0;
  }
};

// Outside components: the diff engine and the workspace components, recording.
class FakeDiffEngine : public Object {
  Q_OBJECT
 public:
  // The argument is recorded whole, so for the third diff command the program folder appended to
  // "5 " can be checked as well.
  Q_INVOKABLE void Run(const QString& how) { record(QStringLiteral("Diff.Run ") + how); }
};

class FakeWorkspaceComponent : public Object {
  Q_OBJECT
 public:
  // Static because the component is made by the registered factory when a command runs, where the
  // test cannot reach the object.
  static inline qint32 answer = 0;
  // Hands back workspace 8 even when the answer is not 0. The cancelled case therefore shows that
  // the caller goes by the answer and not by the number.
  Q_INVOKABLE qint32 SwitchWorkspace(const QString& audit, const QString& connect, qint32, qint32& ws) {
    record(QStringLiteral("Workspace.Switch %1 %2").arg(audit, connect));
    ws = 8;
    return answer;
  }
  Q_INVOKABLE void ManageWorkspaces(const QString& audit, const QString& connect, qint32, QVariant&) {
    record(QStringLiteral("Workspace.Manage %1 %2").arg(audit, connect));
  }
};

class FakeMergeComponent : public Object {
  Q_OBJECT
 public:
  // Shared by all components the factory makes, so a test that raises one of these must lower it
  // again.
  static inline bool cancel = false, fail = false;
  // The outputs are filled in on cancel too, so a caller that overlooks the flag would go on with
  // workspace 4. A failure is raised after the call is recorded and before any output is written.
  Q_INVOKABLE void SetUpMerge(bool& cancelled, qint32& ws, QVariant& a, QVariant& b, const QString&, bool, QVariant&) {
    record(QStringLiteral("Merge.SetUp %1").arg(ws));
    if (fail) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("merge set-up failed"));
    cancelled = cancel;
    ws = 4;
    a = 2;
    b = QStringLiteral("B");
  }
  // Supplies the 5 that ends the expected "QXUI.InitMerge 4 2 B 1 5".
  Q_INVOKABLE void MergePaneValue(QVariant& v) { v = 5; }
  Q_INVOKABLE void MergeCommand2(QVariant& r, qint32, QVariant&, bool, qint32) {
    record(QStringLiteral("Merge.Command2"));
    r = 0;
  }
};

// An explorer form that takes new-object requests.
class FakeExplorer : public QWidget, public qx::main::ClassicExplorerPane {
  Q_OBJECT
 public:
  void NewRequested(qint32& kind) override { record(QStringLiteral("Classic.NewRequested %1").arg(kind)); }
  // This member and the three after it raise, so that a request taking a wrong path shows up as an
  // error and not as an empty result.
  QObject* ctlBrowse() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshAllTabs() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshDetail() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

class RecordingHandlers : public CommandHandlers {
 public:
  QStringList edit;  // tool names that are edit commands
  // Compared as a prefix, so "ExecuteMenuCommand" fails that routine for any command number.
  QString failing;   // a routine that raises E_FAIL
  QString portal;
  bool workspaces = true;
  std::function<void()> during;  // runs inside every routine

  void RunExtensionToolCommand(QXToolbar*, QXToolbarTool* t) override { run("RunExtensionToolCommand " + t->name()); }
  bool IsEditCommand(QXToolbar*, QXToolbarTool* t) override { return edit.contains(t->name()); }
  void RunEditCommand(QXToolbar*, QXToolbarTool* t) override { run("RunEditCommand " + t->name()); }
  void RunColorCommand(QXToolbar*, QXToolbarTool* t) override { run("RunColorCommand " + t->name()); }
  void ExecuteMenuCommand(qint32 command) override { run(QStringLiteral("ExecuteMenuCommand %1").arg(command)); }
  // Object arguments are written as "<object>", because their identity differs from run to run
  // while numbers and texts can be compared as they are.
  void RunRoutine(const QString& r, const QVariantList& args) override {
    QStringList parts{r};
    for (const QVariant& a : args) parts << (qx::com::isObject(a) ? QStringLiteral("<object>") : a.toString());
    run(parts.join(u' '));
  }
  QString OpenKorvanePortal() override { return portal; }
  bool IsWorkspaceEnabled() override { return workspaces; }

 private:
  // The call is recorded first, then `during` looks at the state, and the error comes last. A
  // failing routine thus still appears in the list, and the state is seen as it was before the
  // error.
  void run(const QString& call) {
    record(call);
    if (during) during();
    // The test for an empty text is needed because every string starts with the empty one; without
    // it each routine would fail by default.
    if (!failing.isEmpty() && call.startsWith(failing)) qx::com::raiseError(qx::com::E_FAIL, call + " failed");
  }
};

class RecordingDockServices : public DockServices {
 public:
  // Notes the flag at the time of the call, since the dispatcher raises it just for the opening
  // and puts it back afterwards.
  void OpenViewsExplorer(qint32 id) override {
    record(QStringLiteral("OpenViewsExplorer %1 shown=%2").arg(id).arg(commandBarsState().gShowExplorer));
  }
  // A null argument list leaves the recorded line without a trailing space, so "no argument" and
  // "empty argument" read differently.
  void ExecuteMacro(const QString& name, QVariantList* args) override {
    record(QStringLiteral("ExecuteMacro ") + name + (args ? u' ' + args->value(0).toString() : QString()));
  }
};

// The macro runs of tool clicks.
class RecordingMacroRuns : public RecordingMacroHost {
 public:
  std::function<void()> during;  // runs inside every macro command

  // Records directly and does not go through run, so `during` is called for the three dialog
  // commands below but not here.
  bool ExecuteMacro(const QString& name, QVariant* argument) override {
    record(QStringLiteral("ExecuteMacro ") + name + (argument ? u' ' + argument->toString() : QString()));
    return true;
  }
  void ShowMacrosDialog() override { run(QStringLiteral("ShowMacrosDialog")); }
  void ShowProjectManager() override { run(QStringLiteral("ShowProjectManager")); }
  void ShowProjectExplorer() override { run(QStringLiteral("ShowProjectExplorer")); }

 private:
  void run(const QString& call) {
    record(call);
    if (during) during();
  }
};

class DispatchTest : public MainWindowTest {
 protected:
  // The recording hooks are installed before the window is loaded, so that loading already finds
  // them. The flags that would make the dispatcher drop a click are then set to let it through,
  // and traces from loading are cleared last.
  void SetUp() override {
    MainWindowTest::SetUp();
    calls().clear();
    setCommandHandlers(handlers);
    setDockServices(dock);
    setMacroHost(macroRuns);
    // The factory is global to the process, so the earlier one is kept here and put back by
    // TearDown.
    previousQXUI = setQXUIFactory([] { return Ptr<QXUI>(new FakeQXUI); });
    loadWindow();
    ASSERT_FALSE(form->loadEnded());
    state().gStartupDone = true;
    state().gHoldBackUI = false;
    engine->traces.clear();
  }
  void TearDown() override {
    setQXUIFactory(previousQXUI);
    // The classes are removed here as well as in some tests, so a test that stops early does not
    // leave its component registered for the next.
    for (const char* progId : {"QXDiffEngine.Application", "Test.WorkspaceComponent", "Test.Merge"})
      qx::com::unregisterClass(QLatin1String(progId));
    setResourceMeter(nullptr);
    setDockServices(nullptr);
    setCommandHandlers(nullptr);
    MainWindowTest::TearDown();
  }

  // The tool of that name (made when the command bars have none).
  Ptr<QXToolbarTool> tool(const QString& name, qint32 id = 0) {
    // An existing tool wins, and the id passed in is then not used; it counts when the tool has to
    // be made.
    Ptr<QXToolbarTool> t = form->ATB()->Tools()->item(name);
    // Without a given id, one between 61000 and 61999 is derived from the name, so repeated runs
    // of the same test do not depend on the order in which tools are made.
    if (!t) t = form->ATB()->Tools()->add(id ? id : 61000 + qint32(qHash(name) % 1000), name);
    return t;
  }
  // Calls the click handler directly, so an error from a command reaches the test. Going through
  // the toolbar's event would end it at the window.
  void click(const QString& name, qint32 id = 0) { form->ATB_Click(tool(name, id).get()); }
  // The usage count of a tool id.
  static qint32 usage(qint32 id) {
    // A tool that has not been counted has no stored entry and reads as 0.
    return qx::win::GetSetting(LocalString(55898), QStringLiteral("ToolUsage"), QString::number(id), QStringLiteral("0"))
        .toInt();
  }
  QStringList traceLines() const {
    QStringList lines;
    // Gives "level text", so both the level and the order of the trace lines can be checked, as in
    // "257 Menu command ...".
    for (const auto& t : engine->traces) lines << QStringLiteral("%1 %2").arg(t.level).arg(QString::fromUtf8(t.message));
    return lines;
  }
  static QString wizard(const char* key) {
    // Filled in by the call through byRef; it starts as an empty string and not as an invalid
    // variant, so the callee finds a text to write to.
    QVariant value = QString();
    qx::com::call(QXUtilitiesObject(), "QXGetSetting", {QString(key), qx::com::byRef(value), 255, QStringLiteral("Wizard")});
    return value.toString();
  }
  // Publishes the encyclopedia in the shared object model state and returns it, so a test can
  // still change its diagram or its answers.
  Ptr<FakeEncyclopedia> openEncyclopedia() {
    auto ency = qx::com::makePtr<FakeEncyclopedia>();
    objectModelState().gEncyclopedia = ency;
    return ency;
  }

  std::shared_ptr<RecordingHandlers> handlers = std::make_shared<RecordingHandlers>();
  std::shared_ptr<RecordingDockServices> dock = std::make_shared<RecordingDockServices>();
  std::shared_ptr<RecordingMacroRuns> macroRuns = std::make_shared<RecordingMacroRuns>();
  QXUIFactory previousQXUI;
};

TEST_F(DispatchTest, GuardsDropOrBeepBeforeAnythingRuns) {
  // Each row closes one guard and leaves the others open; the loop resets them all before
  // arranging the next row.
  const struct {
    const char* what;
    std::function<void(FQXMain*)> arrange;
  } cases[] = {
      {"start-up not finished", [](FQXMain*) { state().gStartupDone = false; }},
      {"command bars rebuilding", [](FQXMain* f) { f->setSQXtbUpdating(true); }},
      {"another command busy", [](FQXMain*) { state().gHoldBackUI = true; }},
  };
  for (const auto& c : cases) {
    state().gStartupDone = true;
    state().gHoldBackUI = false;
    form->setSQXtbUpdating(false);
    c.arrange(form);
    // In the busy case the flag belongs to another command, so the dropped click must leave it
    // raised, while in the other cases it must stay down.
    const bool busyBefore = state().gHoldBackUI;
    // A non-zero value, so it can be seen that even a dropped click clears the pending tool.
    shellState().gPendingToolId = 77;
    calls().clear();
    engine->traces.clear();
    click(QStringLiteral("QXIDM_173"), 61173);
    EXPECT_TRUE(calls().isEmpty()) << c.what;
    EXPECT_TRUE(engine->traces.isEmpty()) << c.what;
    EXPECT_EQ(usage(61173), 0) << c.what;
    EXPECT_EQ(shellState().gPendingToolId, 0) << c.what;
    EXPECT_EQ(state().gHoldBackUI, busyBefore) << c.what;
  }
}

TEST_F(DispatchTest, ThePreviewPaneIgnoresOnlyItsZoomTools) {
  QWidget preview;
  preview.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("frmDgmPreview"));
  preview.show();
  ASSERT_GT(form->Dock()->Dock(&preview, QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0), 0);
  // The precondition of the whole test: the zoom tools are dropped because the preview is the
  // active pane, so it must be active before the clicks.
  ASSERT_EQ(form->Dock()->GetActiveForm(), &preview);
  for (const qint32 id : {267, 268, 269}) {
    const Ptr<QXToolbarTool> t = tool(QStringLiteral("TB_Zoom%1").arg(id), id);
    // Makes a tool that gets through show its own number: 267 and 268 are dropped, and 269 arrives
    // as "ExecuteMenuCommand 269".
    t->setExecCommandID(QString::number(id));
    form->ATB_Click(t.get());
  }
  EXPECT_EQ(calls(), QStringList({"ExecuteMenuCommand 269"}));
}

TEST_F(DispatchTest, ACommandIsCountedByToolIdTracedAndRunBusy) {
  // Samples the flag while the command is running; after the click it is already down again.
  handlers->during = [] { record(QStringLiteral("busy=%1").arg(state().gHoldBackUI)); };
  const qint32 id = tool(QStringLiteral("QXIDM_173"))->toolID();
  click(QStringLiteral("QXIDM_173"));
  click(QStringLiteral("QXIDM_173"));
  EXPECT_EQ(usage(id), 2);  // the counter's key is the tool id
  // The first two entries belong to the first click; the second click adds the same pair again.
  EXPECT_EQ(calls().mid(0, 2), QStringList({"ExecuteMenuCommand 173", "busy=1"}));
  EXPECT_FALSE(state().gHoldBackUI);
  const QString caption = tool(QStringLiteral("QXIDM_173"))->Caption();
  // One line before the command at level 257 and one after it at level 513, both with the tool's
  // name and caption.
  EXPECT_EQ(traceLines().mid(0, 2), QStringList({"257 Menu command QXIDM_173 " + caption,
                                                  "513 Return from menu command QXIDM_173 " + caption}));

  // Out of resources: counted, then dropped.
  startupSettings().gSystemResourcesCritical = 50;
  // The meter reports 10 against a limit of 50, so the resources count as too low.
  setResourceMeter([](qint16) -> qint16 { return 10; });
  calls().clear();
  click(QStringLiteral("QXIDM_173"));
  // The count rises from 2 to 3 although nothing runs: the usage is counted before the resource
  // check.
  EXPECT_EQ(usage(id), 3);
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_FALSE(state().gHoldBackUI);
}

TEST_F(DispatchTest, MacrosDialogAndAltF4RunWithoutBusyFlagOrResourceCheck) {
  // The macros dialog needs this flag and the VBA flag below; with either one missing the click
  // would do nothing for another reason.
  menusState().gAuditIDSeen = true;
  form->setbVBAPresent(true);
  startupSettings().gSystemResourcesCritical = 50;
  // The resources are too low for an ordinary command, so the calls recorded below show that these
  // two tools skip the check.
  setResourceMeter([](qint16) -> qint16 { return 10; });
  handlers->during = [] { record(QStringLiteral("busy=%1").arg(state().gHoldBackUI)); };
  // The dialog goes through the macro host and the second tool through the command handlers, so
  // both need the same probe.
  macroRuns->during = handlers->during;
  click(QStringLiteral("QXIDM_10000"));
  // With "busy=0" recorded inside the command, the flag was not raised for it.
  EXPECT_EQ(calls(), QStringList({"ShowMacrosDialog", "busy=0"}));
  calls().clear();
  click(QStringLiteral("QXIDM_251"), 61251);
  EXPECT_EQ(calls(), QStringList({"ExecuteMenuCommand 251", "busy=0"}));
}

TEST_F(DispatchTest, AFailingCommandClearsTheBusyFlagAndPassesItsErrorOn) {
  handlers->failing = QStringLiteral("ExecuteMenuCommand");
  const qint32 id = tool(QStringLiteral("QXIDM_173"))->toolID();
  EXPECT_THROW(click(QStringLiteral("QXIDM_173")), qx::com::ComError);
  EXPECT_FALSE(state().gHoldBackUI);
  // The closing trace line is written on the error path too, so every opening line keeps its
  // partner.
  ASSERT_EQ(engine->traces.size(), 2);
  EXPECT_EQ(engine->traces.last().level, 513);

  // Through the toolbar's event the error ends at the window: the next click runs.
  calls().clear();
  // Run twice on purpose: the second call gets through only if the first error cleared the busy
  // flag.
  form->ATB()->ExecuteToolID(id);
  form->ATB()->ExecuteToolID(id);
  EXPECT_EQ(calls(), QStringList({"ExecuteMenuCommand 173", "ExecuteMenuCommand 173"}));
  EXPECT_FALSE(state().gHoldBackUI);
}

TEST_F(DispatchTest, ToolsWithoutANamedCommandGoByTheirKind) {
  menusState().AppendedTools = {QStringLiteral("id_Appended"), QStringLiteral("id_AppendedEmpty")};
  // An edit command is recognised before the number in the name is used: 9001 goes to
  // RunEditCommand and not to ExecuteMenuCommand 9001.
  handlers->edit = {QStringLiteral("QXIDM_9001")};
  // For a QXIDM_ name the leading digits count: "QXIDM_123abc" gives 123 and "QXIDM_" gives 0. A
  // TB_ tool goes by its stored command, and so does a tool listed in AppendedTools. "id_Nothing"
  // has a stored 77 but is in neither group, so nothing runs.
  const struct {
    const char* name;
    const char* execCommand;
    const char* macroArgument;
    bool extension;
    QStringList expected;
  } cases[] = {
      {"QXIDM_123abc", "", "", false, {"ExecuteMenuCommand 123"}},
      {"QXIDM_", "", "", false, {"ExecuteMenuCommand 0"}},
      {"QXIDM_9001", "", "", false, {"RunEditCommand QXIDM_9001"}},
      {"QXIDM_9002", "", "", true, {"RunExtensionToolCommand QXIDM_9002"}},
      {"COLOR_FILL", "", "", false, {"RunColorCommand COLOR_FILL"}},
      {"MAC_Project.Module.Run", "", "", false, {"ExecuteMacro MAC_Project.Module.Run"}},
      {"MAC_Project.Module.Go", "", "arg 1", false, {"ExecuteMacro MAC_Project.Module.Go arg 1"}},
      {"TB_Box", "11042", "", false, {"ExecuteMenuCommand 11042"}},
      {"id_Appended", "604", "", false, {"ExecuteMenuCommand 604"}},
      {"id_AppendedEmpty", "", "", false, {}},
      {"id_SymbolDepictions", "", "", false, {"ExecuteMenuCommand 355"}},
      {"id_Nothing", "77", "", false, {}},
  };
  for (const auto& c : cases) {
    const Ptr<QXToolbarTool> t = tool(QLatin1String(c.name));
    // All three properties are written for each row, empty ones too, so a tool the window already
    // had brings no values of its own.
    t->setExecCommandID(QLatin1String(c.execCommand));
    t->setMacroArgument(QLatin1String(c.macroArgument));
    t->setIsExtensionTool(c.extension);
    calls().clear();
    engine->traces.clear();
    form->ATB_Click(t.get());
    EXPECT_EQ(calls(), c.expected) << c.name;
    // Both trace lines appear even for the rows where no command runs.
    EXPECT_EQ(engine->traces.size(), 2) << c.name;
  }
}

// The main module's diagram windows as QXUI reaches them: the active diagram form (its control's
// handle is the window's) and the activations.
class DiagramWindowServices : public QXUIServiceCalls {
 public:
  QWidget* active = nullptr;
  QWidget* ActiveDiagramForm() override { return active; }
  qint32 DiagramControlHandle(QWidget* form) override {
    // Casts without a check, so active must point to a FakeDiagramForm. The handle is that of the
    // inner control and differs from the window's own.
    return qint32(qx::ui::handleOf(static_cast<FakeDiagramForm*>(form)->control()));
  }
  void ActivateDiagramForm(QWidget* form) override {
    // Records the window's class, which is the same in each run, whereas its handle is not.
    record(QStringLiteral("ActivateDiagramForm ") + qx::ui::windowClassName(qx::ui::handleOf(form)));
  }
};

TEST_F(DispatchTest, ShellInternalToolsGiveTheFocusBackToTheDiagramWindow) {
  auto windows = std::make_shared<DiagramWindowServices>();
  const std::shared_ptr<QXUIServiceCalls> previous = setQXUIServiceCalls(windows);
  FakeDiagramForm diagram(QStringLiteral("FQXDgmWnd"));
  diagram.show();
  windows->active = &diagram;
  // Ids 11005 and 11006 count as internal here and 61005 does not, so this is the one click of the
  // three that finds both an internal id and an active window.
  click(QStringLiteral("id_Internal"), 11005);
  click(QStringLiteral("id_Outside"), 61005);
  // With no active diagram window an internal tool has nothing to give the focus to and must
  // simply return.
  windows->active = nullptr;
  click(QStringLiteral("id_NoWindow"), 11006);
  EXPECT_EQ(calls().filter(QStringLiteral("ActivateDiagramForm")), QStringList({"ActivateDiagramForm FQXDgmWnd"}));
  // Put back before the test ends, because the services are global and this one points to a local
  // window.
  setQXUIServiceCalls(previous);
}

// The tools the dispatcher once handed to routines of other modules by name are rows of the
// command tables now, each calling its function by its type.
const char* const kToolsOfOtherModules[] = {
    "QXIDM_204", "QXIDM_409", "miWReportsClear", "QXIDM_411", "QXIDM_10054", "QXIDM_825", "QXIDM_921",
    "QXIDM_826", "QXIDM_827", "QXIDM_828",       "QXIDM_829", "QXIDM_831",   "QXIDM_832", "QXIDM_833",
    "QXIDM_834", "QXIDM_836", "QXIDM_837",       "QXIDM_900", "QXIDM_824",   "QXIDM_798"};

// Each tool name has one command: no name in two rows of the command tables, and every tool of
// another module's routine in one.
TEST(CommandTables, EveryToolNameHasOneCommand) {
  // Derives from the window just to reach its command index, which is not public; no window is
  // made.
  struct Tables : FQXMain {
    using FQXMain::commandIndex;
  };
  const CommandIndex& index = Tables::commandIndex();
  // A name in two rows would leave it open which command runs, so the failure text lists the names
  // concerned.
  EXPECT_TRUE(index.repeated().isEmpty()) << index.repeated().join(u' ').toStdString();
  for (const char* name : kToolsOfOtherModules) EXPECT_TRUE(index.contains(QLatin1String(name))) << name;
  EXPECT_TRUE(index.contains(QStringLiteral("QXIDM_10033")));  // an area's table is listed
  EXPECT_TRUE(index.contains(QStringLiteral("QXIDM_826")));    // the lifecycle links' table is listed
}

TEST_F(DispatchTest, NamedCommandsRunTheirRoutine) {
  commandBarsState().bDVMOpen = true;
  // The line type modes cannot be worked out from the tool number: QXIDM_10 gives 0 and QXIDM_14
  // gives 4, but QXIDM_69 gives 6. The rows therefore check each mapping by itself.
  const struct {
    const char* name;
    QStringList expected;
  } cases[] = {
      {"id_HelpMePickALineType", {"QXUI.HelpMePickALineType2 0"}},
      {"QXIDM_10", {"QXUI.HelpMePickALineType2 0"}},
      {"QXIDM_14", {"QXUI.HelpMePickALineType2 4"}},
      {"QXIDM_69", {"QXUI.HelpMePickALineType2 6"}},
      {"QXIDM_173", {"ExecuteMenuCommand 173"}},
      {"QXIDM_798", {"ExecuteMenuCommand 798"}},
      {"QXIDM_817", {"ShowLodestarIntegration true 0 0"}},
      {"QXIDM_10048", {"FocusHeatMapManager"}},
  };
  for (const auto& c : cases) {
    calls().clear();
    click(QLatin1String(c.name));
    EXPECT_EQ(calls(), c.expected) << c.name;
  }
  calls().clear();
  // These three tools call nothing at once: each raises a request flag for a pane, so the flags
  // are checked and the call list must stay empty.
  click(QStringLiteral("QXIDM_60299"));
  click(QStringLiteral("QXIDM_30005"));
  click(QStringLiteral("QXIDM_10034"));
  EXPECT_TRUE(objectModelState().gShowClassicExplorerRequest && objectModelState().gShowViewsExplorerRequest &&
              shellState().gShowPropertiesRequest);
  EXPECT_TRUE(calls().isEmpty());
}

// The planning tool's bridge, as the SAP import finds it by its ProgID.
class FakeSapBridge : public Object {
  Q_OBJECT
 public:
  // Must be invokable under exactly this name, since the bridge is reached by ProgID as a
  // late-bound object.
  Q_INVOKABLE void importSapProject() { record(QStringLiteral("SapBridge.importSapProject")); }
};

// The engine library's part in closing every child window: it lets its own windows go.
class ClosingWindowCalls : public WindowCalls {
 public:
  // Reports success without closing anything, so the windows of the test are left for the main
  // module's own part of the command.
  bool bCloseAllWindowsInner(bool force) override {
    record(QStringLiteral("bCloseAllWindowsInner %1").arg(force));
    return true;
  }
};

// A top-level form of a window class, as the child-window passes find it.
QPointer<QWidget> shownForm(const char* windowClass) {
  // Has no parent, so the caller must get rid of it. It deletes itself when closed, and the
  // returned pointer then turns null.
  auto* w = new QWidget;
  w->setProperty(qx::ui::kWindowClassProperty, QLatin1String(windowClass));
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  return w;
}

// The tools of other modules' functions run them by type: the closing of the child windows
// and of the report windows, the planning import and the lifecycle links, without any routine
// by name.
TEST_F(DispatchTest, ToolsOfOtherModulesCallTheirFunctions) {
  const std::shared_ptr<WindowCalls> previousWindows = setWindowCalls(std::make_shared<ClosingWindowCalls>());
  qx::com::registerClass(QLatin1String(kSapBridgeClass), [] { return Ptr<Object>(qx::com::makePtr<FakeSapBridge>()); });

  // Gives the close command a child window to find. The recording handlers note its CloseMDIChild
  // request without carrying it out, so the window stays open and is deleted at the end.
  const QPointer<QWidget> generic = shownForm("FGenericMDI");
  calls().clear();
  click(QStringLiteral("QXIDM_204"));
  // The engine library's windows are asked first, with force on, and then each child window is
  // closed by the main module.
  EXPECT_EQ(calls(), (QStringList{"bCloseAllWindowsInner 1", "CloseMDIChild <object>"}));

  const QPointer<QWidget> report = shownForm("frmDisplay");
  calls().clear();
  click(QStringLiteral("miWReportsClear"));
  // Lets pending events run before the pointer is looked at, as the deletion that follows a close
  // may be deferred.
  QApplication::processEvents();
  EXPECT_FALSE(report);
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u'\n').toStdString();

  calls().clear();
  click(QStringLiteral("QXIDM_824"));
  EXPECT_EQ(calls(), QStringList{"SapBridge.importSapProject"});

  // The lifecycle links' tools reach the facade, not a routine by name.
  calls().clear();
  for (const char* name : {"QXIDM_825", "QXIDM_837", "QXIDM_900"}) click(QLatin1String(name));
  // Any routine started by name would have been recorded by the handlers, so an empty list shows
  // that the tools took the direct way.
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u'\n').toStdString();

  delete generic.data();
  qx::com::unregisterClass(QLatin1String(kSapBridgeClass));
  setWindowCalls(previousWindows);
}

// The object-history pane's form, made by the main module for QXUI: records its drawing.
class HistoryForm : public QWidget, public ObjectHistoryPane {
  Q_OBJECT
 public:
  void Redraw() override { record(QStringLiteral("History.Redraw")); }
  // Keeps the pane out of merge mode, so it reads an ordinary history when it opens.
  bool MergeMode() override { return false; }
  void Update(const QString& filter) override { record(QStringLiteral("History.Update ") + filter); }
  void MergeInit2(qint32, qint32, const QString&, bool, qint16) override { record(QStringLiteral("History.MergeInit2")); }
  void ActiveCRChanged(const QString& id) override { record(QStringLiteral("History.ActiveCRChanged ") + id); }
};

class HistoryPaneServices : public QXUIServiceCalls {
 public:
  // A guarded pointer: the form is docked after it is made, and this turns null if the dock
  // deletes it.
  QPointer<QWidget> made;
  QWidget* NewForm(const QString& formClass) override {
    record(QStringLiteral("NewForm ") + formClass);
    made = new HistoryForm;
    return made;
  }
};

TEST_F(DispatchTest, TheHistoryCommandDocksTheHistoryPane) {
  auto services = std::make_shared<HistoryPaneServices>();
  const std::shared_ptr<QXUIServiceCalls> previous = setQXUIServiceCalls(services);
  click(QStringLiteral("QXIDM_10043"));
  // A pane opened now reads its history at once (it does not wait for a Refresh).
  EXPECT_EQ(calls(), QStringList({"NewForm frmObjectHistory", "History.Redraw", "History.Update "}));
  EXPECT_TRUE(commandBarsState().gObjectHistoryPaneOpen);
  const qint32 pane = form->Dock()->FindLastPaneByType(PaneTypeObjectHistory);
  // The dock finds a form by its pane number with "ID" appended, so the number has to be turned
  // into that text first.
  EXPECT_EQ(form->Dock()->GetFormByPaneId(QString::number(pane) + QStringLiteral("ID")), services->made.data());
  // Open already: the pane is only focused.
  calls().clear();
  // A second click must not make another form; NewForm or History.Redraw in the list would show
  // that it did.
  click(QStringLiteral("QXIDM_10043"));
  EXPECT_TRUE(calls().isEmpty());
  setQXUIServiceCalls(previous);
  // Deleted after the services are put back; if the form has already gone, the pointer is null and
  // the delete does nothing.
  delete services->made.data();
}

TEST_F(DispatchTest, ClipboardCommandsFollowTheFocus) {
  // Marks 83 alone as an edit command, so 84 is seen below as a plain "ExecuteMenuCommand 84".
  handlers->edit = {QStringLiteral("QXIDM_83")};
  // No active diagram form: nothing.
  click(QStringLiteral("QXIDM_83"));
  EXPECT_TRUE(calls().isEmpty());

  // A diagram window: only with the focus on it or its diagram control.
  FQXDgmWnd diagram;
  QLineEdit elsewhere;
  // Makes the window the active diagram form without going through the MDI area, so that focus is
  // the one thing that varies in the next steps.
  form->setActiveDiagramForm(&diagram);
  diagram.show();
  elsewhere.show();
  QApplication::setActiveWindow(&diagram);
  diagram.QXDgmCtl1()->setFocusPolicy(Qt::StrongFocus);
  diagram.QXDgmCtl1()->setFocus();
  QApplication::processEvents();
  // The platform may not grant the focus to the control. The positive half is then skipped, and
  // the test goes on with the cases where nothing may run.
  if (QApplication::focusWidget() == diagram.QXDgmCtl1()) {
    click(QStringLiteral("QXIDM_84"));
    EXPECT_EQ(calls(), QStringList({"ExecuteMenuCommand 84"}));
  }
  calls().clear();
  QApplication::setActiveWindow(&elsewhere);
  elsewhere.setFocus();
  // On a loaded machine the focus may take more than one pass of the event loop to move.
  QDeadlineTimer moved(5000);
  // Runs at least one pass and gives up after five seconds; the expectation that follows then
  // reports the missing focus.
  do QApplication::processEvents();
  while (QApplication::focusWidget() != &elsewhere && !moved.hasExpired());
  EXPECT_EQ(QApplication::focusWidget(), &elsewhere);
  // What the activation of the other window told the engine is not the paste's doing.
  calls().clear();
  click(QStringLiteral("QXIDM_85"));
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u'|').toStdString();
  // The active form is a known diagram window with the focus elsewhere, so the paste is dropped
  // without a log line. The line is kept for forms of another kind, as the next step shows.
  EXPECT_FALSE(log().contains(QStringLiteral("Paste command - no known form")));

  // Another kind of window, focus not in a generic child: the log line.
  QWidget other;
  form->setActiveDiagramForm(&other);
  calls().clear();
  click(QStringLiteral("QXIDM_83"));
  EXPECT_TRUE(calls().isEmpty()) << calls().join(u'|').toStdString();
  EXPECT_TRUE(log().contains(QStringLiteral("Cut command - no known form")));
  // The form points to a local window, so the reference is cleared before that window goes out of
  // scope.
  form->setActiveDiagramForm(nullptr);
}

// The new-object dialog of the main window's NewFormRequested: records the kind asked for and
// offers nothing.
class NewObjectDialog : public FNewRequested {
  Q_OBJECT
 public:
  // Records the kind and returns false, so the dialog is not shown and the request ends there.
  bool SetFormData(const QString&, const QString&, qint32 kind, qint32, qint32, qint32) override {
    record(QStringLiteral("NewFormRequested %1").arg(kind));
    return false;
  }
};

TEST_F(DispatchTest, NewObjectRequestsGoToAnExplorer) {
  neighbours->newRequestedDialog = [] { return new NewObjectDialog; };
  // No explorer: the views explorer opens (wanted while it opens), then the window's request.
  commandBarsState().gShowExplorer = false;
  click(QStringLiteral("QXIDM_140"));
  // "shown=1" proves that the flag was up while the explorer opened, although it was false before
  // the click and is false again afterwards.
  EXPECT_EQ(calls(), QStringList({"OpenViewsExplorer 0 shown=1", "NewFormRequested 3"}));
  EXPECT_FALSE(commandBarsState().gShowExplorer);

  FakeExplorer classic;
  commandBarsState().gClassicExplorerForm = &classic;
  calls().clear();
  click(QStringLiteral("QXIDM_145"));
  // With an explorer registered the request goes straight to it, so neither the views explorer nor
  // the window's own dialog appears in the list.
  EXPECT_EQ(calls(), QStringList({"Classic.NewRequested 1"}));
  // The explorer is a local object, so the shared pointer to it must not outlast the test.
  commandBarsState().gClassicExplorerForm = nullptr;
}

TEST_F(DispatchTest, PaneAndWorkspaceCompareCommands) {
  // Close with no active pane and no child: nothing.
  click(QStringLiteral("QXIDM_506"));
  EXPECT_TRUE(calls().isEmpty());
  // Compare: without a current diagram and no explorer nothing; with one the encyclopedia compares it.
  const Ptr<FakeEncyclopedia> ency = openEncyclopedia();
  // The encyclopedia is open but its current diagram is still null, which must end the command
  // quietly.
  click(QStringLiteral("QXIDM_819"));
  EXPECT_TRUE(calls().isEmpty());
  ency->diagram = qx::com::makePtr<FakeDiagram>();
  click(QStringLiteral("QXIDM_819"));
  EXPECT_EQ(calls(), QStringList({"Ency.CompareWorkspace 17 Context"}));
}

TEST_F(DispatchTest, MacroCommandsNeedTheirFlags) {
  // The rows drop one flag at a time: 10001 needs the audit flag and 10002 needs VBA, while 10000
  // runs with neither flag alone. With both flags set, 10003 runs nothing at once but leaves the
  // macro editor pending.
  const struct {
    const char* name;
    bool audit, vba;
    QStringList expected;
    bool editorPending;
  } cases[] = {
      {"QXIDM_10000", true, false, {}, false},
      {"QXIDM_10000", false, true, {}, false},
      {"QXIDM_10001", true, false, {"ShowProjectManager"}, false},
      {"QXIDM_10001", false, true, {}, false},
      {"QXIDM_10002", false, true, {"ShowProjectExplorer"}, false},
      {"QXIDM_10002", true, false, {}, false},
      {"QXIDM_10003", true, false, {}, false},
      {"QXIDM_10003", true, true, {}, true},
  };
  for (const auto& c : cases) {
    menusState().gAuditIDSeen = c.audit;
    form->setbVBAPresent(c.vba);
    // Lowered for each row, so a pending editor seen afterwards was asked for by that row's click.
    form->setbShowMacroEditorPending(false);
    calls().clear();
    click(QLatin1String(c.name));
    EXPECT_EQ(calls(), c.expected) << c.name << c.audit << c.vba;
    EXPECT_EQ(form->bShowMacroEditorPending(), c.editorPending) << c.name;
  }
}

TEST_F(DispatchTest, TextAlignmentChecksOneToolOfItsGroup) {
  // Checks the tools of both groups first, so that clearing the neighbours and leaving the other
  // group alone can both be seen.
  for (const char* n : {"QXIDM_10016", "QXIDM_10015", "QXIDM_10017", "QXIDM_10044", "QXIDM_10045"})
    tool(QLatin1String(n))->setChecked(true);
  // The style goes to this engine, so it must be there before the click. It is released right
  // after, as the shared state would otherwise keep the fake.
  state().gServicesEngine = qx::com::makePtr<FakeServicesEngine>();
  click(QStringLiteral("QXIDM_10015"));
  state().gServicesEngine.reset();
  EXPECT_FALSE(tool(QStringLiteral("QXIDM_10016"))->Checked());
  EXPECT_TRUE(tool(QStringLiteral("QXIDM_10015"))->Checked());
  EXPECT_FALSE(tool(QStringLiteral("QXIDM_10017"))->Checked());
  EXPECT_TRUE(tool(QStringLiteral("QXIDM_10044"))->Checked());  // the other group is left alone
  EXPECT_EQ(calls(), QStringList({"Services.SetSymbolStyle <Params><Param Key=\"bSelectedSymbols\">True</Param>"
                                  "<Param Key=\"TextStyle\">Left</Param></Params>"}));
}

// The properties pane's form: records its refresh.
class FakeDetail : public QWidget, public DetailPane {
  Q_OBJECT
 public:
  // The members of the pane that the command does not need do nothing, so that the refresh is the
  // only entry the pane adds.
  void ChangeDetail(qint32, qint32, qint32) override {}
  void ClearDetail(const QString&) override {}
  void RefreshPropertyEditor() override { record(QStringLiteral("RefreshPropertyEditor")); }
  QObject* propertyGrid1() const override { return nullptr; }
  QObject* frame1() const override { return nullptr; }
  QObject* ctlRTF() const override { return nullptr; }
  QObject* ctlImage() const override { return nullptr; }
};

TEST_F(DispatchTest, DiagramModeIsStoredPerDiagramTypeAndTold) {
  FakeDetail detail;
  click(QStringLiteral("QXIDM_10052"));  // no encyclopedia, no diagram: nothing
  EXPECT_TRUE(calls().isEmpty());
  const Ptr<FakeEncyclopedia> ency = openEncyclopedia();
  ency->diagram = qx::com::makePtr<FakeDiagram>();
  state().gServicesEngine = qx::com::makePtr<FakeServicesEngine>();
  // The modes are listed in this tool, but the click goes to QXIDM_10052: one tool holds the
  // choice and the other applies it.
  const Ptr<QXToolbarTool> modes = tool(QStringLiteral("QXIDM_10051"));
  modes->CBListAddItem(QStringLiteral("Analysis"));
  modes->CBListAddItem(QStringLiteral("Design"));
  // The list counts from 1, so index 2 is the second entry, "Design".
  modes->setCBListIndex(2);
  // Registers a local object as the program's detail form, so the entry is removed again before
  // the test ends.
  browserState().defaultForms[QStringLiteral("FDetail")] = &detail;
  click(QStringLiteral("QXIDM_10052"));
  // The key ends in the diagram's type, 5, so diagrams of another type keep a mode of their own.
  EXPECT_EQ(GetIni(LocalString(55025), LocalString(56389) + QStringLiteral("5"), QString()), "Design");
  // The engine is told with the diagram's handle 9 and type 5 first, and the property editor is
  // refreshed after that.
  EXPECT_EQ(calls(), QStringList({"Services.DiagramModeChanged 9 5", "RefreshPropertyEditor"}));
  state().gServicesEngine.reset();
  browserState().defaultForms.remove(QStringLiteral("FDetail"));
}

TEST_F(DispatchTest, OutsideComponentsPassOnOrSuppressTheirErrors) {
  // Missing components: the publisher and the partition view end silently; the diff engine's
  // absence goes back to the caller.
  click(QStringLiteral("QXIDM_257"));
  click(QStringLiteral("QXIDM_818"));
  EXPECT_THROW(click(QStringLiteral("QXIDM_228")), qx::com::ComError);
  // The error that went back to the caller must not leave the window busy, or the clicks below
  // would be dropped.
  EXPECT_FALSE(state().gHoldBackUI);

  qx::com::registerClass<FakeDiffEngine>(QStringLiteral("QXDiffEngine.Application"));
  click(QStringLiteral("QXIDM_228"));
  click(QStringLiteral("QXIDM_229"));
  click(QStringLiteral("QXIDM_230"));
  // The modes do not simply count up: the three tools give 2, 3 and 5, and the last one also
  // passes on the program folder.
  EXPECT_EQ(calls(), QStringList({"Diff.Run 2", "Diff.Run 3", "Diff.Run 5 " + GetAppPath()}));
}

TEST_F(DispatchTest, WizardWebPageAndPortalFailuresShowTheirMessages) {
  // An empty folder used as the whole search path, so no helper program can be found to open a
  // file or a page.
  QTemporaryDir noHandlers;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(noHandlers.path()));
  shellState().gShellVerb = QStringLiteral("runas");
  click(QStringLiteral("QXIDM_283"));
  click(QStringLiteral("QXIDM_286"));
  click(QStringLiteral("QXIDM_821"));
  // Put back before anything else runs, because the environment belongs to the whole process.
  qputenv("PATH", path);
  // One message for each click, in click order, shows that none of the failures stopped the next
  // command.
  EXPECT_EQ(messages(), QStringList({LocalString(321), LocalString(322), LocalString(805)}));
  handlers->portal = QStringLiteral("https://portal.example/");
  click(QStringLiteral("QXIDM_821"));
  EXPECT_EQ(calls(), QStringList({"OpenURL https://portal.example/"}));
}

class FakeFileManager : public Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void Init(const QString& app, const QVariant&, const QString& connect, qint32 ws) {
    record(QStringLiteral("Files.Init %1 %2 %3").arg(app, connect).arg(ws));
  }
  Q_INVOKABLE void Show(bool modal) { record(QStringLiteral("Files.Show %1").arg(modal)); }
};

class FakeSelection : public Object {
  Q_OBJECT
 public:
  // A non-zero answer means a repository was chosen, and 0 means the selection was cancelled.
  static inline qint32 answer = 1;
  Q_INVOKABLE qint32 SelectRepository(qint32 purpose, const QString&, QString& connect, QVariant&, QVariant&, QVariant&,
                                      qint32 flags) {
    record(QStringLiteral("Select %1 %2").arg(purpose).arg(flags));
    // Holds a part before the bar that must be cut off; it contains a second "=", so a cut at that
    // sign would give another text. "QXDB3=/r.qxe" is what should arrive.
    connect = QStringLiteral("ConnectionName=Team=x|QXDB3=/r.qxe");
    return answer;
  }
};

TEST_F(DispatchTest, FileManagerGetsTheCutConnectText) {
  qx::com::registerClass<FakeFileManager>(QStringLiteral("QXUtils.QXFileManager"));
  // The selection is looked up by its class id, so the program name given here is free; the file
  // manager is found by its name.
  qx::com::registerClass(QStringLiteral("Test.Selection"), [] { return Ptr<Object>(new FakeSelection); },
                         QUuid(QLatin1String(kEncyDialogsClass)));
  const QString app = LocalString(55022);
  // No encyclopedia open: the selection, cut; cancelled: no file manager.
  click(QStringLiteral("QXIDM_352"));
  FakeSelection::answer = 0;
  // Changes the flags handed to the selection from 134 to 6, which the second "Select" line shows.
  commandLineOptions().gOracle2 = true;
  click(QStringLiteral("QXIDM_352"));
  // Open: its connect string (the engine's) after the "|", its workspace.
  openEncyclopedia();
  state().gImfEngine = qx::com::makePtr<FakeImfEngine>();
  FakeImfEngine::connect = QStringLiteral("2|Provider=SQLite;Data Source=/r.qxe");
  click(QStringLiteral("QXIDM_352"));
  state().gImfEngine.reset();
  // The first run has no encyclopedia, so the chosen text goes on with workspace 0. The cancelled
  // one stops after "Select 594 6". The last takes the engine's text after the bar and workspace
  // 3, without a selection.
  EXPECT_EQ(calls(), QStringList({"Select 594 134", "Files.Init " + app + " QXDB3=/r.qxe 0", "Files.Show 1",
                                  "Select 594 6", "Files.Init " + app + " Provider=SQLite;Data Source=/r.qxe 3",
                                  "Files.Show 1"}));
  qx::com::unregisterClass(QStringLiteral("QXUtils.QXFileManager"));
  qx::com::unregisterClass(QStringLiteral("Test.Selection"));
}

TEST_F(DispatchTest, WorkspaceCommandsNeedWorkspacesAndAConnectPart) {
  state().gImfEngine = qx::com::makePtr<FakeImfEngine>();
  const Ptr<FakeEncyclopedia> ency = openEncyclopedia();
  // Registered under the class id that the workspace commands look up, so the program name is just
  // a label for removing it again.
  qx::com::registerClass(QStringLiteral("Test.WorkspaceComponent"),
                         [] { return Ptr<Object>(new FakeWorkspaceComponent); }, QUuid(QLatin1String(kWorkspaceLookupClass)));
  commandLineOptions().gWorkspacesOn = true;
  // Each row after "manage" takes away one condition: workspaces enabled, the command line option,
  // or the bar in the connect text. Without a bar there is no part to pass on, so "x" runs
  // nothing, while "2|x" gives "x".
  const struct {
    const char* what;
    bool enabled, on;
    const char* connect;
    qint32 answer;
    const char* tool;
    QStringList expected;
  } cases[] = {
      {"switch", true, true, "2|Data Source=/r.qxe", 0, "QXIDM_813",
       {"Workspace.Switch alice Data Source=/r.qxe", "Ency.SetWorkspaceID 8"}},
      {"switch cancelled", true, true, "2|x", 1, "QXIDM_813", {"Workspace.Switch alice x"}},
      {"manage", true, true, "2|x", 0, "QXIDM_814", {"Workspace.Manage alice x"}},
      {"workspaces off", false, true, "2|x", 0, "QXIDM_813", {}},
      {"-WSOff", true, false, "2|x", 0, "QXIDM_813", {}},
      {"no bar", true, true, "x", 0, "QXIDM_813", {}},
  };
  for (const auto& c : cases) {
    handlers->workspaces = c.enabled;
    commandLineOptions().gWorkspacesOn = c.on;
    FakeImfEngine::connect = QLatin1String(c.connect);
    FakeWorkspaceComponent::answer = c.answer;
    calls().clear();
    click(QLatin1String(c.tool));
    // The switch stores workspace 8 from the component after a 0 answer; with answer 1 the list
    // ends at the component's call.
    EXPECT_EQ(calls(), c.expected) << c.what;
  }
  state().gImfEngine.reset();
}

TEST_F(DispatchTest, WorkReferenceChangesOncePerReference) {
  const Ptr<QXToolbarTool> combo = tool(QStringLiteral("QXIDM_10055"));
  openEncyclopedia();
  // Longer than what is kept: 45 characters are typed, and the first 39 are stored, listed and
  // activated.
  const QString typed = QString(45, u'r');
  combo->setText(typed);
  click(QStringLiteral("QXIDM_10055"));
  EXPECT_EQ(combo->Text(), typed.left(39));
  EXPECT_EQ(wizard("WorkReference"), typed.left(39));
  EXPECT_EQ(wizard("WorkReferenceReminder"), "1");
  // Positions in the list start at 1, so a value above 0 means the shortened reference was added.
  EXPECT_GT(combo->CBListFindItem(typed.left(39)), 0);
  form->OSLCCR2_Change();  // the same reference again
  // The second change with the same reference leaves no trace, neither a second activation nor a
  // second log line.
  EXPECT_EQ(calls(), QStringList({"SetActiveChangeRequest " + typed.left(39)}));
  EXPECT_EQ(log().count(QStringLiteral("OSLCCR2_Change: changed to")), 1);

  // Cleared: stored and activated, not listed.
  const qint32 listed = combo->CBListCount();
  combo->setText(QString());
  form->OSLCCR2_Change();
  EXPECT_EQ(wizard("WorkReference"), "");
  EXPECT_EQ(combo->CBListCount(), listed);
  EXPECT_EQ(calls().last(), "SetActiveChangeRequest ");

  // The reminder check mark follows each click.
  const Ptr<QXToolbarTool> reminder = tool(QStringLiteral("QXIDM_10056"));
  // Starts from a known state: the first click checks the tool and stores "1", and the second
  // unchecks it and stores "0".
  reminder->setChecked(false);
  click(QStringLiteral("QXIDM_10056"));
  EXPECT_EQ(wizard("WorkReferenceReminder"), "1");
  click(QStringLiteral("QXIDM_10056"));
  EXPECT_EQ(wizard("WorkReferenceReminder"), "0");
}

class RecordingMergeEngine : public ShellEngine {
 public:
  // Records into the common call list, so the engine's steps can be ordered against those of the
  // merge component, the encyclopedia and QXUI.
  void MergeExtractPreparation() override { record(QStringLiteral("MergeExtractPreparation")); }
  void ShowTool(const QString& name, bool on) override { record(QStringLiteral("Show %1 %2").arg(name).arg(on)); }
  void EnableTool(const QString& name, bool on) override { record(QStringLiteral("Enable %1 %2").arg(name).arg(on)); }
};

TEST_F(DispatchTest, MergeRunsWithTool421DisabledAndRestored) {
  auto mergeEngine = std::make_shared<RecordingMergeEngine>();
  // Replaces the shared engine for this test; the original is set again on the last line.
  setEngineCalls(mergeEngine);
  qx::com::registerClass(QStringLiteral("Test.Merge"), [] { return Ptr<Object>(new FakeMergeComponent); },
                         QUuid(QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}")));
  const Ptr<FakeEncyclopedia> ency = openEncyclopedia();
  // The merge starts with workspace 3, receives 4 from the component and must set that before the
  // pane opens. A cancelled set-up stops before the change of workspace, and a refused change
  // stops before QXUI.InitMerge.
  const struct {
    const char* what;
    bool cancel;
    qint32 setAnswer;
    QStringList expected;
  } cases[] = {
      {"merge", false, 0,
       {"MergeExtractPreparation", "Merge.SetUp 3", "Ency.SetWorkspaceID 4", "QXUI.InitMerge 4 2 B 1 5"}},
      {"cancelled", true, 0, {"MergeExtractPreparation", "Merge.SetUp 3"}},
      {"workspace refused", false, 1, {"MergeExtractPreparation", "Merge.SetUp 3", "Ency.SetWorkspaceID 4"}},
  };
  // The pairs expected around every run that ends without an error, also when the merge is
  // cancelled or the workspace is refused.
  const QStringList disabled{"Show QXIDM_421 0", "Enable QXIDM_421 0"};
  const QStringList restored{"Show QXIDM_421 1", "Enable QXIDM_421 1"};
  for (const auto& c : cases) {
    FakeMergeComponent::cancel = c.cancel;
    ency->setWorkspaceAnswer = c.setAnswer;
    calls().clear();
    click(QStringLiteral("QXIDM_421"));
    // Comparing the joined list checks the order too: tool 421 is off before the first merge step
    // and comes back after the last.
    EXPECT_EQ(calls(), disabled + c.expected + restored) << c.what;
  }
  calls().clear();
  click(QStringLiteral("QXIDM_422"));
  // Tool 422 runs the second merge command, but it is still 421 that is switched off meanwhile.
  EXPECT_EQ(calls(), disabled + QStringList({"Merge.Command2"}) + restored);

  // A failing component: the error goes back, the tool stays disabled until the tool states are
  // next set.
  calls().clear();
  ency->setWorkspaceAnswer = 0;
  FakeMergeComponent::fail = true;
  EXPECT_THROW(click(QStringLiteral("QXIDM_421")), qx::com::ComError);
  // No restoring pair follows the error, in contrast to the cancelled case above.
  EXPECT_EQ(calls(), disabled + QStringList({"MergeExtractPreparation", "Merge.SetUp 3"}));
  // The flag is static and would make later merges in the same process fail, so it is lowered
  // here.
  FakeMergeComponent::fail = false;
  setEngineCalls(shell);
}

}  // namespace

#include "test_command_dispatch.moc"
