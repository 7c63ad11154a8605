#pragma once
// Shared pieces of the main program's tests: an engine that records the calls it gets, a
// status bar that keeps what it is told, a macro host that hands out macro tool ids, and the
// fixture MainTest, which registers the real libraries
// (QXDUtils, QXUtils, QXXRes) and the program in the test's own machine root, starts from a
// cleared program state and installs the recording engine, macro host and status bar (and the
// macro host container's switches).
#include "main/infrastructure/EngineCalls.h"
#include "main/shell/EncyOpenCalls.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "platform/com/Object.h"
#include "main/infrastructure/Statline.h"

#include <QList>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::main::test {

class RecordingEngine : public EngineCalls, public EncyOpenCalls {
 public:
  struct Trace {
    QByteArray message;
    qint32 level;
  };
  QList<Trace> traces;
  QList<StatusTextCallbackProc> textCallbacks;    // every registration, in order
  QList<StatusPanelCallbackProc> panelCallbacks;
  QStringList calls;                              // member names in call order
  bool failTrace = false;                         // WriteTraceLog raises E_FAIL

  void WriteTraceLog(const QByteArray& message, qint32 level) override;
  qint32 SetStatusTextCallback(StatusTextCallbackProc callback) override;
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc callback) override;

  // Lock counts answered in turn (the last one again once the list is used up); with
  // failLockCount set the call raises 53 as a missing engine library does.
  QList<qint32> lockCounts{0};
  bool failLockCount = false;
  // The workspace tree; with failWorkspaceTree set the call raises E_FAIL.
  QString workspaceTree;
  bool failWorkspaceTree = false;
  // Tool requests in order, as "Show QXIDM_421 1" / "Enable QXIDM_421 0" / "Check QXIDM_503 1"
  // / "Updating 1" (SetToolbarUpdating, without a tool name); with failToolRequest
  // set the first request raises 91.
  QStringList toolRequests;
  bool failToolRequest = false;
  bool cepDisabled = false;
  int unloads = 0;

  qint32 GetEncyLockCount() override;
  // The engine's windows close (recorded in calls as "bCloseAllWindowsInner") unless
  // engineWindowsRefuse is set.
  bool engineWindowsRefuse = false;
  bool bCloseAllWindowsInner(bool force) override;
  // The run's mode as told by the process entry: "QXSetIsQuietMode" / "QXSetIsNoisyMode" in
  // calls; with failMode set they raise 53 as a missing engine library does.
  bool failMode = false;
  void QXSetIsQuietMode() override;
  void QXSetIsNoisyMode() override;
  QString GetWorkspaceTree() override;
  // The engine library's help, recorded in helpCalls as "QXWinHelp <hwnd> <file> <command>
  // <data>"; the help ids answer dialogHelpIds (by top-level window, 0 when absent) and
  // menuHelpId.
  QStringList helpCalls;
  QMap<qint32, qint32> dialogHelpIds;
  qint32 menuHelpId = 0;
  void QXWinHelp(qint32 hwnd, const QString& helpFile, qint32 command, qint32 data) override;
  qint32 GetDialogHelpID(qint32 topLevelHwnd) override;
  qint32 GetActiveSubMenuHelpID() override;

  // The engine's calls around the main window, in order: "StatusClick 6", "QXPokeDWord 0 100 1",
  // "QXUpdateEditDialogsMenuItems", "QueryShutdown", "NotifyShutdown". StatusClick answers
  // statusClickAnswer; QueryShutdown answers shutdownRefusal; onUpdateEditDialogs runs inside
  // QXUpdateEditDialogsMenuItems (it may add tools); failEngineCall makes the next of these
  // calls raise E_FAIL.
  QStringList engineRequests;
  qint32 statusClickAnswer = 0;
  qint32 shutdownRefusal = 0;
  std::function<void()> onUpdateEditDialogs;
  std::function<void()> onQueryShutdown;
  bool failEngineCall = false;
  qint32 StatusClick(qint32 pane) override;
  // Recorded as "RegisterDiagramMaximized 1|0" and "SaveUndoStateInINIFile".
  void RegisterDiagramMaximized(bool maximised) override;
  void SaveUndoStateInINIFile() override;
  qint32 QXPokeDWord(qint32 object, qint32 item, qint32 value) override;
  qint32 QXUpdateEditDialogsMenuItems() override;
  void QueryShutdown(qint32& value) override;
  void NotifyShutdown() override;
  void ShowTool(const QString& toolName, bool visible) override;
  void EnableTool(const QString& toolName, bool enable) override;
  void SetToolChecked(const QString& toolName, bool checked) override;  // "Check QXIDM_503 1"
  void SetToolbarUpdating(bool updating) override;
  bool CEPDisabled() override;
  void UnloadMainForm() override;
  // Main-window requests of the toolbar, in order: "OSLCCR2_Change", "ActiveDiagramForm <handle>".
  QStringList mainWindowRequests;
  void OSLCCR2_Change() override;
  void SetActiveDiagramForm(QWidget* form) override;

  // The command handlers' services: check requests in order, as "Check QXIDM_5 0"; the tool-id
  // classes and the colour-tool test answer by the command handlers' rules; the user toolbar
  // file is userToolbarFile.
  QStringList checkRequests;
  QString userToolbarFile = QStringLiteral("/home/user/.local/share/Modelhall/qxuser.tbf");
  void CheckTool(const QString& toolName, bool check) override;
  bool IsInternalToolID(qint32 toolId) override;
  bool IsNonCommandToolID(qint32 toolId) override;
  bool IsColorTool(const QString& toolName) override;
  QString GetUserToolbarFile() override;

  // The version comparison by the command handlers' rule (True when the second is greater;
  // a field that is reached and missing or not a number raises 13); captions from toolCaptions
  // ("" for a name it lacks), each lookup recorded in captionRequests as "name 0|1".
  bool IsVersionGreater(const QString& first, const QString& second) override;
  QMap<QString, QString> toolCaptions;
  QStringList captionRequests;
  QString GetToolCaption(const QString& toolName, bool usEnglish) override;
  // Deleting the user toolbar file deletes userToolbarFile; the immediate end is counted.
  int userFileDeletions = 0;
  int programEnds = 0;
  void KillUserTBF() override;
  void EndProgram() override;

  // The encyclopedia open (EncyOpenCalls, and the engine calls around it). Each call is
  // recorded in calls by its member name. The permission
  // backup only records. bBrowseOpenEncyInner keeps a copy of its arguments and answers with
  // browseOpenInner when set, else browseOpenResult. HasOpenEncyclopedia answers
  // hasEncyclopedia when set, else encyclopediaOpen. EncyAboutToChange sets cancel to
  // aboutToChangeCancel. Tool enabling is recorded in toolRequests ("Enabled QXIDM_798 1"), the
  // special panes' states in loadedPaneStates; BrowserTabOverridesExist answers True (with the
  // file) when browserTabOverrideFile is not empty; the browser-tab calls are recorded in
  // browserTabRequests ("StartUpConfigSave <path>", "OverridesExist", "Redo <file>", "Unload").
  QList<BrowseOpenEncyInnerArgs> browseOpenRequests;
  std::function<QVariant(BrowseOpenEncyInnerArgs&)> browseOpenInner;
  bool browseOpenResult = false;
  std::function<bool()> hasEncyclopedia;
  bool encyclopediaOpen = false;
  qint32 aboutToChangeCancel = 0;
  qint32 mainWindowHandle = 4242;
  qint32 specialPanes = 0;
  QList<qint32> loadedPaneStates;
  QString browserTabOverrideFile;
  QStringList browserTabRequests;
  void RBACL_BackupPermissions() override;
  void RBACL_RestorePermissions() override;
  void RBACL_ClearPermissionsBackup() override;
  QVariant bBrowseOpenEncyInner(BrowseOpenEncyInnerArgs& args) override;
  bool HasOpenEncyclopedia() override;
  void EncyAboutToChange(qint32& cancel) override;
  qint32 MainWindowHandle() override;
  void SetToolEnabled(const QString& toolName, bool enabled) override;
  qint32 GetSpecialPanesCount() override;
  void LoadSpecialPanesState(qint32 mode) override;
  void BrowserTabsStartUpConfigSave(const QString& encyclopediaPath) override;
  bool BrowserTabOverridesExist(QString& overrideFile) override;
  void RedoBrowserTabsUsingOverrides(const QString& overrideFile) override;
  void UnloadBrowserTabConfig() override;
  void UpdateEncyclopediaToolStates() override;

 private:
  void toolRequest(const QString& kind, const QString& toolName, bool value);
};

// The open exchange of the main Application object with the services engine in
// state().gServicesEngine (browse, create unless forced, open; replies read through
// ShowParamsError; the encyclopedia recorded in section "Wizard"), for tests of the
// encyclopedia open until the Application object is built. The create step's LibNet
// preparation is left out.
QVariant BrowseOpenEncyInnerThroughServices(BrowseOpenEncyInnerArgs& args);

// A macro project of the recording macro host.
class RecordingMacroProject : public MacroProject {
 public:
  QString storageName;
  qint16 flagsStorage = 0;
  qint16 projectFlags = 0;
  bool active = false;
  bool keepTools = false;
  bool refuseTerminate = false;
  QStringList* journal = nullptr;  // the host's calls, for QueryTerminate

  QString StorageName() const override { return storageName; }
  qint16 Flags_Storage() const override { return flagsStorage; }
  bool ProjectIsActive() const override { return active; }
  bool bKeepToolsOnTerminate() const override { return keepTools; }
  void setKeepToolsOnTerminate(bool keep) override { keepTools = keep; }
  bool QueryTerminate() override;
};

// The macro host: hands out macro tool ids (nextMacroToolId upwards, each recorded in
// allocated), keeps projects and outside projects in memory and records every call in calls,
// e.g. "StartHost Modelhall", "SetSecurityLevel 1", "OpenMacroProject /p/a.qxm 19 8 1",
// "LoadExternalProject alpha Alpha Beta /p/x.dll TemporaryAutoLoad", "RemoveMacroProject /p/a.qxm",
// "QueryTerminate /p/a.qxm". failStart / failOpen (files) / failLoad (names) make those calls
// fail; securityLevel is the host's level.
class RecordingMacroHost : public MacroHostCalls {
 public:
  qint32 nextMacroToolId = 31000;
  QList<qint32> allocated;
  QStringList calls;
  qint32 securityLevel = 0;
  bool hostRunning = false;
  bool failStart = false;
  bool failSecurityLevel = false;
  bool failStartupMacros = false;
  bool failMacrogen = false;
  QStringList failOpen;
  QStringList failLoad;
  QStringList standardAddIns;
  QList<std::shared_ptr<RecordingMacroProject>> projects;
  QList<TemporaryExternalProject> temporaryExternal;
  QStringList permanentExternal;
  // Levels at which each project was opened, "file level".
  QStringList openedAtLevel;

  qint32 AllocateMacroToolId() override;
  void RecomputeNextMacroToolId() override;
  void StartHost(qint32 ownerWindow, const QString& name, const qx::com::ObjectRef& application) override;
  qint32 SecurityLevel() override;
  void SetSecurityLevel(qint32 level) override;
  void EndHost() override;
  QList<std::shared_ptr<MacroProject>> MacroProjects() override;
  std::shared_ptr<MacroProject> OpenMacroProject(const QString& file, qint16 storageFlags, qint16 projectFlags,
                                                 bool showErrors, bool active, bool newProject) override;
  void AddMacroProject(const std::shared_ptr<MacroProject>& project) override;
  void RemoveMacroProject(const QString& key) override;
  void ReleaseMacroProjects() override;
  void RunProjectsStartupMacro() override;
  void RunMacrogen() override;
  // "ExecuteVBAMacroCommand2 <command> <argument> <flag 0|1>"; failMacroCommand makes it raise E_FAIL.
  bool failMacroCommand = false;
  void ExecuteVBAMacroCommand2(const QString& command, QVariant& argument, bool& flag) override;
  QString NormaliseAddInProjectName(const QString& name) override;
  bool IsStandardAddInProject(const QString& name) override;
  void LoadExternalProject(const QString& name, const QString& library, const QString& className,
                           const QString& file, const QString& listKind) override;
  bool HasExternalProject(const QString& key) override;
  QList<TemporaryExternalProject> TemporaryExternalProjects() override;
  void ClearExternalProjects() override;

  // A project as if opened earlier.
  std::shared_ptr<RecordingMacroProject> addProject(const QString& file, qint16 flags, bool active);
};

class RecordingStatusBar : public StatusBarTarget {
 public:
  struct Panel {
    QString text;
    bool visible = false;
    qint32 textColour = 0;
    qint32 backColour = 0;
  };
  QMap<qint32, Panel> panels;
  int calls = 0;

  void SetText(qint32 panel, const QString& text) override;
  void SetState(qint32 panel, bool visible) override;
  void SetTextColor(qint32 panel, qint32 colour) override;
  void SetBackgroundColor(qint32 panel, qint32 colour) override;
};

// The registered program folder of the tests (below the test's temporary tree).
QString installFolder();
// The folder of the built programs, libraries and data.
QString binFolder();
// The main program's log file in a folder.
QString logFileIn(const QString& folder);
QString readFile(const QString& path);

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
  std::shared_ptr<RecordingMacroHost> macros = std::make_shared<RecordingMacroHost>();
  RecordingStatusBar statusBar;
};

}  // namespace qx::main::test
