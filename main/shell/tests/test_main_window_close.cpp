// Closing the main window: the close query's outcomes (during start-up, while a command runs,
// no encyclopedia, refusals by the child windows, the services engine and the macro projects,
// a close asked again while one is being decided) and the unloading's order; deleting the user
// toolbar file.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Closes a loaded main window under many conditions and compares what it asked of its neighbours,
// the engine and the macro host. A close goes through two stages: a query, which can defer or
// refuse and must then leave everything in place, and the unloading, whose steps have to come in a
// fixed order. The neighbours keep a journal of the calls they receive, and their onCall hook lets
// a test look at the state, or interfere, in the middle of a close. SetUp empties the journal
// after loading, so it holds only what follows.
class MainWindowCloseTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    loadWindow();
    neighbours->journal.clear();
  }
  // The calls of a close, without the load's.
  QStringList closeCalls() const {
    // The names are matched as prefixes: "ClearDrawMenu" picks up both ClearDrawMenuTools and
    // ClearDrawMenuCache.
    return neighbours->only({"CloseAllWindows", "RaiseShutDown", "ClearDrawMenu", "FinishToolCheck",
                             "UnloadReferencedByPane", "EndMain"});
  }
  QString tempUdlFolder() const {
    // The folder name is appended without a separator, so the location returned has to end in one.
    return qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 267, false}).toString() +
           "Temp UDL Files";
  }
};

}  // namespace

TEST_F(MainWindowCloseTest, TheCloseQueryDefersRefusesOrLetsThrough) {
  const struct Case {
    const char* name;
    bool startupDone, startupAborted, busy, encyclopedia;
    bool refuseWindows;
    // 0 means the engine agrees to the shutdown; the 5 in the table makes it refuse.
    qint32 engineRefusal;
    bool projectRefuses;
    // expected
    bool closes;
    // The complete list of recorded calls in order. A refusal leaves at most CloseAllWindows in
    // it, whose first number is 1 with an encyclopedia and 0 without.
    QStringList calls;
    bool shutdownDuringStartup, shutdownRequested, fileWritten;
  } cases[] = {
      {"during start-up", false, false, false, true, false, 0, false, false, {}, true, false, false},
      {"start-up failed", false, true, false, true, false, 0, false, true, {"UnloadReferencedByPane", "EndMain"},
       false, false, false},
      {"command running", true, false, true, true, false, 0, false, false, {}, false, true, false},
      {"no encyclopedia", true, false, false, false, false, 0, false, true,
       {"CloseAllWindows 0 1", "RaiseShutDown", "ClearDrawMenuTools", "ClearDrawMenuCache", "UnloadReferencedByPane",
        "EndMain"},
       false, false, false},
      {"encyclopedia open", true, false, false, true, false, 0, false, true,
       {"CloseAllWindows 1 1", "RaiseShutDown", "ClearDrawMenuTools", "ClearDrawMenuCache", "UnloadReferencedByPane",
        "EndMain"},
       false, false, true},
      {"a window refuses", true, false, false, true, true, 0, false, false, {"CloseAllWindows 1 1"}, false, false,
       false},
      {"the engine refuses", true, false, false, true, false, 5, false, false, {"CloseAllWindows 1 1"}, false, false,
       false},
      {"a project refuses", true, false, false, true, false, 0, true, false, {"CloseAllWindows 1 1"}, false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first, so that finding the file afterwards means that this very case wrote it.
    QFile::remove(userToolbarFile());
    // The inner folder makes the temporary folder non-empty, so removing it takes a recursive
    // delete.
    QDir().mkpath(tempUdlFolder() + "/inner");
    // Earlier cases may have unloaded the window, so each one gets a new window; the journal is
    // emptied after the load for the same reason as in SetUp.
    loadWindow();
    neighbours->journal.clear();
    shell->engineRequests.clear();
    ProgramState& s = state();
    ObjectModelState& om = objectModelState();
    s.gStartupDone = c.startupDone;
    om.gStartupAborted = c.startupAborted;
    s.gHoldBackUI = c.busy;
    om.gEncyclopedia = c.encyclopedia ? qx::com::makePtr<Encyclopedia>() : nullptr;
    om.gShutdownDuringStartup = false;
    s.gShutdownRequested = false;
    om.gEncyTabsTempFile = installFolder() + "/EncyBrowserTabs.xml";
    QFile tabs(om.gEncyTabsTempFile);
    ASSERT_TRUE(tabs.open(QIODevice::WriteOnly));
    tabs.close();
    neighbours->refuseClose = c.refuseWindows;
    shell->shutdownRefusal = c.engineRefusal;
    macros->projects.clear();
    macros->addProject("/p/only.qxm", 8, true)->refuseTerminate = c.projectRefuses;

    EXPECT_EQ(closeWindow(), c.closes);
    EXPECT_EQ(closeCalls(), c.calls);
    EXPECT_EQ(om.gShutdownDuringStartup, c.shutdownDuringStartup);
    EXPECT_EQ(s.gShutdownRequested, c.shutdownRequested);
    // The toolbar file is written only when the close goes through with an encyclopedia open;
    // closing without one leaves no file.
    EXPECT_EQ(QFile::exists(userToolbarFile()), c.fileWritten);
    // Refused after the question began: drawing back on, nothing deleted.
    if (!c.closes) EXPECT_FALSE(form->SuppressDrawing());
    // The temporary files are cleared away only by a completed close after a finished start-up.
    // The case "start-up failed" does close, but skips this and leaves both the tabs file and the
    // folder.
    EXPECT_EQ(QFile::exists(installFolder() + "/EncyBrowserTabs.xml"), !c.closes || !c.startupDone);
    EXPECT_EQ(QDir(tempUdlFolder()).exists(), !c.closes || !c.startupDone);
    // True when neither the state of the program nor the windows or the engine stood in the way.
    // The engine is then told of the shutdown only if the macro project agrees as well, so it
    // never hears of a close that is cancelled.
    const bool asked = c.startupDone && !c.busy && !c.refuseWindows && c.engineRefusal == 0;
    EXPECT_EQ(shell->engineRequests.contains("NotifyShutdown"), asked && !c.projectRefuses);
    // The next round loads its window before it sets this flag again, and that load must not run
    // in the busy state.
    s.gHoldBackUI = false;
  }
  EXPECT_TRUE(log().contains("QueryUnload - shutdown request during startup"));
  EXPECT_TRUE(log().contains("Exiting - Query Unload - cancelled - drawing enabled"));
}

TEST_F(MainWindowCloseTest, ACloseAskedAgainWhileOneIsBeingDecidedIsRefusedAndNotRecorded) {
  startedWithEncyclopedia();
  // While the windows are asked (a save question is open), the periodic tick or a client
  // closes again.
  qint16 innerCancel = 0;
  int inner = 0;
  neighbours->onCall = [&](const QString& call) {
    // Only calls of CloseAllWindows raise the counter, and only the first gets past it. Without
    // this, a nested close that asked the windows again would re-enter the hook without end.
    if (!call.startsWith("CloseAllWindows") || inner++) return;
    // Both ways in are tried: the query called directly, which reports its refusal by setting the
    // cancel argument to 1, and an ordinary close of the window.
    form->MDIForm_QueryUnload(innerCancel, 0);
    form->close();
  };
  form->show();
  neighbours->refuseClose = true;  // the user answered Cancel to the save question
  EXPECT_FALSE(closeWindow());
  EXPECT_EQ(innerCancel, 1);
  EXPECT_EQ(neighbours->only({"CloseAllWindows"}).size(), 1) << "asked once";
  // This differs from a close during a running command, which is noted in gShutdownRequested. If
  // it were noted here, the window would close later although the user had cancelled.
  EXPECT_FALSE(state().gShutdownRequested) << "the refused close is not carried out later";
  EXPECT_TRUE(form->isVisible());

  // After the refusal a close goes through again.
  neighbours->refuseClose = false;
  // The hook is taken out so that the second attempt is a plain close with nothing nested in it.
  neighbours->onCall = nullptr;
  EXPECT_TRUE(closeWindow());
  EXPECT_TRUE(neighbours->journal.contains("EndMain"));
}

TEST_F(MainWindowCloseTest, TheUnloadingTearsDownInOrder) {
  startedWithEncyclopedia();
  // Adds the FinishToolCheck step, expected between the clearing of the menu tools and of the menu
  // cache.
  commandLineOptions().gToolCheck = true;
  form->setbVBAPresent(true);
  macros->hostRunning = true;
  macros->securityLevel = 3;
  macros->addProject("/p/first.qxm", 8, true);
  macros->addProject("/p/second.qxm", 2, false);
  // Path and case are chosen on purpose: "/P/Alpha.DLL" must come back from the settings as
  // "/p/alpha.dll".
  macros->temporaryExternal.append({"alpha", "/P/Alpha.DLL", true, "Alpha", "Beta"});
  // A pane that the docking system closes before the toolbar file is written.
  auto* pane = new QLabel("Properties");
  pane->setWindowTitle("Properties");
  const qint32 paneId =
      form->Dock()->Dock(pane, QXDOCKState_Right, PaneTypeProperties, "Properties", nullptr, true, false, 0);
  ASSERT_GT(paneId, 0);
  QDir().mkpath(tempUdlFolder());
  bool paneClosedBeforeSave = false;
  neighbours->onCall = [&](const QString& call) {
    // Samples the state in the middle of the unloading: at this call the pane must already be
    // closed while the toolbar file does not exist yet. Looking only at the end could not tell the
    // order.
    if (call == "ClearDrawMenuCache")
      paneClosedBeforeSave = form->ctlDockingPane()->paneById(paneId)->Closed() && !QFile::exists(userToolbarFile());
    // By the last call the file must have been written and the temporary folder removed, so
    // nothing is left to do after EndMain.
    if (call == "EndMain") {
      EXPECT_TRUE(QFile::exists(userToolbarFile()));
      EXPECT_FALSE(QDir(tempUdlFolder()).exists());
    }
  };

  ASSERT_TRUE(closeWindow());
  EXPECT_EQ(closeCalls(), QStringList({"CloseAllWindows 1 1", "RaiseShutDown", "ClearDrawMenuTools",
                                       "FinishToolCheck " + installFolder() + "/QARepTBF.TBF", "ClearDrawMenuCache",
                                       "UnloadReferencedByPane", "EndMain"}));
  EXPECT_TRUE(paneClosedBeforeSave);
  // The projects: asked at the query (last first), then released keeping their tools.
  EXPECT_EQ(macros->calls.filter(QRegularExpression("^(QueryTerminate|RemoveMacroProject|ReleaseMacroProjects|"
                                                    "ClearExternalProjects|EndHost)")),
            QStringList({"QueryTerminate /p/second.qxm", "QueryTerminate /p/first.qxm", "RemoveMacroProject /p/second.qxm",
                         "RemoveMacroProject /p/first.qxm", "ReleaseMacroProjects", "ClearExternalProjects", "EndHost"}));
  EXPECT_EQ(GetIni("Macros", "SecurityLevel"), "3");
  // The projects are released from the last to the first, yet the list keeps the order in which
  // they were added, so the next start opens them in the same order. The outside project follows
  // in its COM form, with library and class.
  EXPECT_EQ(GetIni("Macros", "TemporaryAutoLoad1"), "/p/first.qxm|vxReadWrite|vxTransacted|bProjectActive");
  EXPECT_EQ(GetIni("Macros", "TemporaryAutoLoad2"), "/p/second.qxm|vxRead|vxTransacted");
  EXPECT_EQ(GetIni("Macros", "TemporaryAutoLoad3"), "/p/alpha.dll|COM|Alpha|Beta");
  EXPECT_TRUE(form->bGetDoNotSaveToolbar()) << "written once";
  delete pane;
}

TEST_F(MainWindowCloseTest, TheUserToolbarFileIsDeletedAndNotWrittenAgain) {
  startedWithEncyclopedia();
  QDir().mkpath(QFileInfo(userToolbarFile()).path());
  form->ATB()->Save(userToolbarFile(), QString());
  ASSERT_TRUE(QFile::exists(userToolbarFile()));
  form->KillUserTBF();
  EXPECT_FALSE(QFile::exists(userToolbarFile()));
  // The flag is what keeps the deletion in force: the close below would otherwise write the file
  // again, since an encyclopedia is open.
  EXPECT_TRUE(form->bGetDoNotSaveToolbar());
  ASSERT_TRUE(closeWindow());
  EXPECT_FALSE(QFile::exists(userToolbarFile()));
  EXPECT_TRUE(messages().isEmpty());

  // A file the program cannot tell apart (two names differing only in case): message 316.
  const QString folder = QFileInfo(userToolbarFile()).path();
  // On a case-sensitive file system these are two separate files whose names are equal once case
  // is ignored, so there is no single file to delete.
  for (const char* name : {"/QXuser.tbf", "/qxUSER.tbf"}) {
    QFile f(folder + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  loadWindow()->KillUserTBF();
  EXPECT_EQ(messages(), QStringList({LocalString(316) + userToolbarFile()}));
  // 0xF0 masks the icon bits of a message box style, and 48 (0x30) is the warning icon.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().first().request.style & 0xF0, 48);
  // Set even though nothing could be deleted, so the close will not write the toolbar file in this
  // case either.
  EXPECT_TRUE(form->bGetDoNotSaveToolbar());
}

TEST_F(MainWindowCloseTest, AMinimalStartNeverWritesTheToolbarFile) {
  commandLineOptions().gMinimalStart = true;
  // SetUp has already loaded a window without the flag, so it is loaded again with the flag set.
  // The close is otherwise the one that does write the file: start-up done and an encyclopedia
  // open.
  loadWindow();
  startedWithEncyclopedia();
  ASSERT_TRUE(closeWindow());
  EXPECT_FALSE(QFile::exists(userToolbarFile()));
  EXPECT_TRUE(neighbours->journal.contains("EndMain"));
}
