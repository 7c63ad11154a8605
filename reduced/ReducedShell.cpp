#include "reduced/ReducedShell.h"
#include "reduced/ReducedApplication.h"
#include "reduced/ReducedMainWindow.h"
#include "reduced/ReducedMenus.h"
#include "reduced/ReducedState.h"

#include "main/commandbars/DockServices.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProductFonts.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/StartupSettings.h"
#include "main/infrastructure/Timing.h"
#include "main/menus/CommandConfig.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/FQXMain.h"
#include "main/shell/MainWindowServices.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/PreviousInstance.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/EndMain.h"
#include "main/startup/ProgramSeams.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/win/ComServers.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace qx::main::reduced {
namespace {

// The one row the reduced table has beyond the main program's, with its id in the shipped
// numbering (no id of the main program maps onto it).
const QString kAddedTool = QStringLiteral("QXIDM_231");
constexpr qint32 kAddedToolCaption = 46270;

constexpr qint32 kAnotherInstanceText = 335;
constexpr qint32 kConflictText = 336;
constexpr qint32 kNoApplicationText = 17;
constexpr qint32 kNoMainWindowText = 20;
constexpr qint32 kStartupErrorText = 338;
constexpr qint32 kTryAgainText = 22;
constexpr qint32 kProductText = 55022;
constexpr qint32 kLogKey = 56437;
constexpr qint32 kAppTitle = 55023;

// The engine seams: no engine; the reduced caption table.
class ReducedEngineCalls : public EngineCalls {
 public:
  // No engine keeps a trace or takes callbacks.
  void WriteTraceLog(const QByteArray&, qint32) override {}
  qint32 SetStatusTextCallback(StatusTextCallbackProc) override { return 0; }
  qint32 SetStatusPanelCallback(StatusPanelCallbackProc) override { return 0; }
  QString GetToolCaption(const QString& toolName, bool usEnglish) override {
    return reduced::GetToolCaption(toolName, usEnglish);
  }
  QString GetUserToolbarFile() override { return reduced::GetUserToolbarFile(); }
};

// The main window's neighbours of the reduced shell: the encyclopedia tool states, closing the
// other windows and the end routine are its own; everything else keeps the stand-ins.
class ReducedMainWindowServices : public MainWindowServices {
 public:
  void UpdateEncyclopediaToolStates() override { reduced::UpdateEncyclopediaToolStates(); }
  bool CloseAllWindows(bool, bool) override {
    // Every other loaded window may refuse; none closes until all have agreed.
    QList<QPointer<QWidget>> windows;
    QWidget* main = state().gMainForm.data();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != main && w->isVisible()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && !w->close()) return true;
    return false;
  }
  void EndMain() override { reduced::EndMain(); }
  void ApplyPendingToolUpdates() override { reduced::ApplyPendingToolUpdates(); }
  void InitSearchTools(QXToolbar* toolbar) override { reduced::InitSearchTools(toolbar); }
};

// The reduced main window, without splash window.
class ReducedMainWindowHost : public ProgramMainWindowHost {
 public:
  void CreateMainForm() override {
    // The window deletes itself when it closes; until then the program's window list owns it.
    auto* form = new ReducedMainWindow;
    form->setAttribute(Qt::WA_DeleteOnClose);
    state().gMainForm = form;
  }
  void ShowSplash() override {}
  void UnloadSplash() override {}
};

// The generic command routine: exit and help only (CommandRouting.h, in its reduced form).
class ReducedCommandHandlers : public CommandHandlers {
 public:
  void ExecuteMenuCommand(qint32 command) override { qx::main::ExecuteMenuCommand(command); }
};

// The panes' fonts; no pane of the browsers, no macro.
class ReducedDockServices : public DockServices {
 public:
  qx::com::ObjectRef CreateProductFont() override { return qx::main::CreateProductFont(); }
  qx::com::ObjectRef CreateMenuFont() override { return qx::main::CreateMenuFont(); }
  void ApplyPaneFont(qx::ui::DockingControl* control) override { qx::main::ApplyPaneFont(control); }
};

// An error trapped between the option pass and the main window: said once, start-up marked.
bool trapped(bool& failed, const std::function<void()>& statement) {
  try {
    statement();
    return true;
  } catch (const qx::com::ComError&) {
    ShowMessage(LocalString(kProductText) + LocalString(kStartupErrorText) + QStringLiteral("\r\n") +
                    LocalString(kTryAgainText),
                qx::win::vbCritical);
    failed = true;
    return false;
  }
}

}  // namespace

QString GetToolCaption(const QString& toolName, bool usEnglish) {
  if (toolName != kAddedTool) return qx::main::GetToolCaption(toolName, usEnglish);
  return qx::vb::CStr(qx::com::call(ResourceObject(), usEnglish ? "GetUSEnglishString" : "GetLocalString",
                                    {kAddedToolCaption}));
}

void UpdateEncyclopediaToolStates() {
  static const char* const kEnabled[] = {"QXIDM_60301", "QXIDM_818"};
  static const char* const kDisabled[] = {"QXIDM_30005", "QXIDM_60299", "QXIDM_10007", "QXIDM_145", "QXIDM_140",
                                          "QXIDM_731",   "QXIDM_10043", "QXIDM_10048", "QXIDM_826", "QXIDM_827",
                                          "QXIDM_828",   "QXIDM_829",   "QXIDM_9"};
  const auto mark = [](const char* name, bool enable) {
    if (const qx::com::Ptr<QXToolbarTool> tool = MainTool(QString::fromLatin1(name))) EnableTool(tool.get(), enable);
  };
  for (const char* name : kEnabled) mark(name, true);
  for (const char* name : kDisabled) mark(name, false);
  state().gMenusDirty = true;
}

void LoadServerLibraries() {
  // The libraries stay loaded for the whole run: a QLibrary going out of scope does not unload
  // what it loaded.
  static const char* const kLibraries[] = {"libQXDUtils.so", "libQXUtils.so", "libQXXRes.so"};
  const QDir folder(QCoreApplication::applicationDirPath());
  for (const char* name : kLibraries) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    QLibrary library(path);
    if (library.load()) qx::com::libraryLoaded(QFileInfo(path).canonicalFilePath());
  }
}

QStringList RegisterServer(const QString& executable) {
  using namespace qx::win;
  const QString clsid = QString::fromLatin1(kApplicationClassId);
  const QString progId = QStringLiteral("QXModeler.Application");
  // The server and its bus name, and the reduced shell's own ProgID for its class id.
  LSTATUS st = registerLocalServer(QString::fromLatin1(kReducedProgId), executable, QUuid(clsid),
                                   QString::fromLatin1(kReducedInstanceBusName));
  // The class id names the ProgID that the server's factory is asked for; the key of that ProgID
  // (which leads to the main program's class id) is left alone.
  for (const QString& path : {QStringLiteral("CLSID\\") + clsid, QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\ProgID")}) {
    if (st != ERROR_SUCCESS) break;
    HKEY key = 0;
    st = RegCreateKey(HKEY_CLASSES_ROOT, path, &key);
    if (st != ERROR_SUCCESS) break;
    st = RegSetValueEx(key, QString(), REG_SZ, regStringData(progId));
    RegCloseKey(key);
  }
  if (st == ERROR_SUCCESS) return {};
  return {QStringLiteral("%1: registration failed (%2)").arg(clsid).arg(st)};
}

void InstallReducedServices() {
  InstallProgramSeams();
  setShellVariant(ShellVariant::Reduced);
  LoadServerLibraries();
  setEngineCalls(std::make_shared<ReducedEngineCalls>());
  setMainWindowHost(std::make_shared<ReducedMainWindowHost>());
  setMainWindowServices(std::make_shared<ReducedMainWindowServices>());
  setCommandHandlers(std::make_shared<ReducedCommandHandlers>());
  setDockServices(std::make_shared<ReducedDockServices>());
}

qint32 StartApplication() {
  ProgramState& s = state();
  StartupRun run;
  const QString programFolder = QCoreApplication::applicationDirPath();

  // Strings, start values, logging (which writes nothing here), the program folder, banner.
  qx::com::call(ResourceObject(), "SetStringtablePath", {StringTableFolder(programFolder)});
  s.gHelpContext = 0;
  s.gHelpToolName.clear();
  s.gHelpToolCaption.clear();
  s.gHelpCountdown = 0;
  s.gHelpModifiers = {};
  s.gHoldBackUI = true;
  StartTiming();
  if (HasOption(QStringLiteral("-log")) || GetIni(MainSection(), LocalString(kLogKey), QStringLiteral("N")) == u"Y")
    s.gAppLogging = true;
  QDir::setCurrent(programFolder);
  WriteLog(QString(56, u'*'));
  WriteLog(ProductName() + QStringLiteral(" Startup"));

  // One instance per session, on the reduced shell's own bus name; no hand-over.
  if (CheckPreviousInstance(s.gCommandLine, false) == InstanceCheck::AlreadyRunning) {
    ShowMessage(LocalString(kAnotherInstanceText) + LocalString(kProductText), qx::win::vbCritical);
    return kStartupStopAtOnce;
  }

  run.setHourglass();
  s.gStartupDone = false;
  s.gAppRunning = false;
  s.gShowExplorerSetting = true;
  s.gShowExplorer = true;
  s.gShowDrawToolbox = true;
  s.gDrawBandsCreated = false;
  s.gDrawToolbarBand = QStringLiteral("Draw");
  s.gDrawMenuBand = QStringLiteral("id_Draw");
  s.gMainMenuBandName = LocalString(55910);
  s.gDetailKnownOnly = true;
  s.gDetailFormatted = true;
  LoadSettings();
  ReadCommandLineOptions();

  // From the conflict check to the main window, errors are trapped.
  bool failed = false;
  if (s.gMacroGen && s.gDDLGen) {
    trapped(failed, [] { ShowMessage(LocalString(kConflictText), qx::win::vbCritical); });
    s.gDDLGen = false;
  }
  trapped(failed, [] { ReadLateCommandLineOptions(); });
  ReducedState& r = reducedState();
  if (!r.gApplication) {
    s.gCreatingMainApplication = true;
    trapped(failed, [&] {
      r.gApplication = qx::com::createObject<Application>(QStringLiteral("QXModeler.Application"));
    });
    s.gCreatingMainApplication = false;
  }
  if (failed) {
    run.restorePointer();
    ShowMessage(LocalString(kNoApplicationText), qx::win::vbCritical);
    return kStartupFailed;
  }
  WriteLog(QStringLiteral("Loading main form"));
  trapped(failed, [] {
    MainWindowHost* host = mainWindowHost();
    if (!host) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    host->CreateMainForm();
  });
  if (failed || !s.gMainForm) {
    run.restorePointer();
    ShowMessage(LocalString(kNoMainWindowText), qx::win::vbCritical);
    r.gApplication = nullptr;
    return kStartupFailed;
  }

  // The main window: loaded hidden, the pending tool states applied, then shown.
  FQXMain* main = s.gMainForm.data();
  main->Load();
  if (main->loadEnded()) {
    run.restorePointer();
    r.gApplication = nullptr;
    return kStartupFailed;
  }
  mainWindowServices().ApplyPendingToolUpdates();
  main->hide();
  WriteLog(QStringLiteral("InterceptMessages = True"));
  s.InterceptMessages = true;
  WriteLog(QStringLiteral("Showing Main Form"));
  main->show();
  QCoreApplication::processEvents();
  if (!s.gMainForm) return kStartupFailed;
  s.gMainForm->DoneLoading();

  run.restorePointer();
  s.gStartupDone = true;
  ReportTiming(QStringLiteral("Startup Complete "));
  s.gHoldBackUI = false;
  if (s.gMainForm && s.gMainForm->ATB()) s.gMainForm->ATB()->Localise();
  QCoreApplication::processEvents();
  WriteLog(QStringLiteral("QX Fully started"));
  return kStartupStarted;
}

void EndMain() {
  WriteLog(QStringLiteral("Entering EndMain"));
  if (state().gStartupDone) SaveSettings();
  reducedState().gApplication = nullptr;
  ReleaseInstanceName();
  WriteLog(QStringLiteral("Closedown complete"));
  EndProcess(0);
}

EntryOutcome Main(const QStringList& arguments) {
  ProgramState& s = state();
  try {
    s.gIncludeJPEGinKestor = false;
    s.gBPMNTempFolder.clear();
    s.gOSLCHoverEnabled = true;
    s.gVersionText = VersionText();
    BuildWorkingCommandLine(arguments);
    const qint32 result = StartApplication();
    if (result == kStartupStopAtOnce) return {true, kStartupStopAtOnce};
  } catch (const qx::com::ComError& e) {
    // A class that cannot be created: the repair tool is started and the user told to wait.
    // The texts are fixed and shown directly: the string table may be what failed.
    if (e.number() == qx::com::CantCreateObject) {
      qx::main::RunRepairTool();
      qx::win::MsgBox(QStringLiteral("A configuration problem has prevented Modelhall from starting. An attempt will be made "
                                 "to try to correct this problem. Click OK and then wait a minute before attempting to "
                                 "restart Modelhall. If the problem persists, please contact customer support."),
                  qx::win::vbCritical, QStringLiteral("Modelhall"));
    } else {
      qx::win::MsgBox(e.description() + QStringLiteral("\r\n\r\nCode: ") + QString::number(e.number()), qx::win::vbCritical,
                  QStringLiteral("Modelhall"));
    }
  }
  // Without a loaded main window nothing would ever end the run.
  FQXMain* main = s.gMainForm.data();
  if (!main || main->loadEnded() || !main->isVisible()) return {true, kStartupFailed};
  return {false, 0};
}

}  // namespace qx::main::reduced
