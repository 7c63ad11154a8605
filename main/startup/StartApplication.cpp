#include "main/startup/StartApplication.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/MainWindowHost.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/startup/PreviousInstance.h"
#include "main/objectmodel/AutomationServer.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"
#include "main/infrastructure/StartupSettings.h"
#include "main/infrastructure/Timing.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace qx::main {
namespace {

// How long a start by an automation client ("-Embedding") waits for that client's CreateObject.
constexpr int kStarterClientWaitMs = 30000;
// The error that the engine raises when the program must close (handler H1).
constexpr int kCloseError = int(0x80040001);

LaterStartupPhases& laterPhases() {
  static LaterStartupPhases phases;
  return phases;
}

bool quiet() { return state().gQuietMode; }

// The main Application object, from its class in the program. A build without that class
// starts without one, and says so.
qx::com::Ptr<Application> newMainApplication() {
  const QString progId = QStringLiteral("QXModeler.Application");
  if (!qx::com::isRegistered(progId)) {
    WriteLog(QStringLiteral("The Application class is not in this build: no main Application object"));
    return nullptr;
  }
  return qx::com::createObject<Application>(progId);
}

// Without the later phases: start-up ends after the engine objects, and the program closes.
qint32 endAfterFirstPhase(StartupRun& run) {
  WriteLog(QStringLiteral("The main window and the later start-up phases are not in this build: start-up ends here"));
  run.restorePointer();
  run.unloadSplash();
  state().gStartupAborted = true;
  UnloadMainForm();
  return kStartupFailed;
}

// Phase 1 (steps 1 to 21).
qint32 prepareAndCreateEngineObjects(StartupRun& run) {
  ProgramState& s = state();
  const QString programFolder = QCoreApplication::applicationDirPath();

  // 1-2. String tables, help state, user interface held back, timing.
  qx::com::call(ResourceObject(), "SetStringtablePath", {StringTableFolder(programFolder)});
  s.gHelpContext = 0;
  s.gHelpToolName.clear();
  s.gHelpToolCaption.clear();
  s.gHelpCountdown = 0;
  s.gHelpModifiers = {};
  s.gHoldBackUI = true;
  StartTiming();

  // 3-5. Logging, current folder, banner.
  if (HasOption(QStringLiteral("-log"))) s.gAppLogging = true;
  if (GetIni(MainSection(), LocalString(56437), QStringLiteral("N")) == u"Y") s.gAppLogging = true;
  QDir::setCurrent(programFolder);
  WriteLog(QString(56, u'*'));
  WriteLog(ProductName() + QStringLiteral(" Startup"));

  // 6. One instance per session (the full mode only); the name on the bus, with the automation
  // server, is taken in every mode. A start by an automation client serves it first, so that
  // its Application is the one that started the program.
  const InstanceCheck instanceCheck = CheckPreviousInstance(s.gCommandLine, !quiet());
  // A start that handed its command line over ends at once: the running instance shows itself
  // and does the work. Only a hand-over that failed is said.
  if (!quiet() && instanceCheck == InstanceCheck::AlreadyRunning) return kStartupStopAtOnce;
  if (!quiet() && instanceCheck == InstanceCheck::HandOverFailed) {
    ShowMessage(LocalString(335) + LocalString(55022), qx::win::vbCritical);
    return kStartupStopAtOnce;
  }
  if (instanceCheck == InstanceCheck::First && HasOption(QStringLiteral("-Embedding"), true))
    WaitForStarterClient(kStarterClientWaitMs);

  // 7-9. Macro tool ids, the hourglass, the IMF engine (no handler: a failure reaches the
  // process entry, which starts the repair tool for error 429).
  s.gNextMacroToolId = 31000;
  run.setHourglass();
  s.gImfEngine = NewImfEngine();

  // 10. Splash.
  if (!quiet()) {
    if (MainWindowHost* host = mainWindowHost()) host->ShowSplash();
    QCoreApplication::processEvents();
  }

  // 11-13. Permanent auto-load macros, start values, settings.
  WriteIni(QStringLiteral("Macros"), QStringLiteral("PermanentAutoLoad1"), LocalString(55907));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("PermanentAutoLoad2"), QStringLiteral("QXSimulator.mac"));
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

  // 14. Option pass.
  ReadCommandLineOptions();

  // 15-17 under H1: the generation-run check, the late options, the main Application object.
  // Each statement on its own: after an error H1 goes on with the next one.
  if (s.gDDLGen && s.gMacroGen) {
    run.underH1([] { ShowMessage(LocalString(336), qx::win::vbCritical); });
    s.gDDLGen = false;
  }
  run.underH1([] { ReadLateCommandLineOptions(); });
  if (!objectModelState().gApplication) {
    s.gCreatingMainApplication = true;
    run.underH1([] { WriteLog(QStringLiteral("Setting main application object")); });
    run.underH1([&] { objectModelState().gApplication = newMainApplication(); });
    s.gCreatingMainApplication = false;
  }

  // 18. The Application object.
  if (run.failed) {
    run.underH1([] { ShowMessage(LocalString(17), qx::win::vbCritical); });
    run.unloadSplash();
    return kStartupFailed;
  }

  // 19. The services engine.
  run.underH1([] { WriteLog(QStringLiteral("Creating QXOBJX")); });
  if (!s.gServicesEngine) run.underH1([&] { s.gServicesEngine = NewServicesEngine(); });
  if (run.failed) {
    run.underH1([] { ShowMessage(LocalString(19), qx::win::vbCritical); });
    objectModelState().gApplication = nullptr;
    s.gImfEngine = nullptr;
    run.unloadSplash();
    return kStartupFailed;
  }

  // 20. The main window object (not loaded yet).
  run.underH1([] { WriteLog(QStringLiteral("Loading main form")); });
  if (MainWindowHost* host = mainWindowHost()) run.underH1([host] { host->CreateMainForm(); });
  if (run.failed) {
    run.underH1([] { ShowMessage(LocalString(20), qx::win::vbCritical); });
    objectModelState().gApplication = nullptr;
    s.gServicesEngine = nullptr;
    s.gImfEngine = nullptr;
    run.unloadSplash();
    return kStartupFailed;
  }
  // 21. H1 ends here; the later phases install it again where they need it.
  return kStartupStarted;
}

}  // namespace

bool StartupRun::underH1(const std::function<void()>& statement) {
  try {
    statement();
    return true;
  } catch (const qx::com::ComError& e) {
    // Start-up goes on with its next step, but the error is never dropped without a trace.
    try {
      WriteLog(QStringLiteral("Start-up error %1 - %2").arg(e.number()).arg(e.description()));
    } catch (...) {
    }
    if (e.number() == kCloseError) {
      if (!quiet())
        ShowMessage(LocalString(55022) + LocalString(338) + QStringLiteral("\r\n") + LocalString(22), qx::win::vbCritical);
      state().gShutdownDuringStartup = true;
    }
    failed = true;
    return false;
  }
}

bool StartupRun::underH2(const std::function<void()>& statement) {
  try {
    statement();
    return true;
  } catch (const qx::com::ComError&) {
    if (!quiet()) ShowMessage(LocalString(339), qx::win::vbCritical, QStringLiteral("-permmapgen"));
    state().gShutdownDuringStartup = true;
    failed = true;
    return false;
  }
}

void StartupRun::setHourglass() {
  if (m_pointerSaved || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  m_pointerSaved = true;
}

void StartupRun::restorePointer() {
  if (!m_pointerSaved) return;
  QGuiApplication::restoreOverrideCursor();
  m_pointerSaved = false;
}

void StartupRun::unloadSplash() {
  if (quiet()) return;
  if (MainWindowHost* host = mainWindowHost()) host->UnloadSplash();
}

void setLaterStartupPhases(LaterStartupPhases phases) { laterPhases() = std::move(phases); }

QString StringTableFolder(const QString& programFolder) {
  QString folder = QDir::fromNativeSeparators(programFolder);
  folder.replace(u'\\', u'/');
  const qsizetype p = folder.indexOf(QStringLiteral("/qxmodeler"), 0, Qt::CaseInsensitive);
  if (p < 0) return programFolder;
  const QString development = folder.left(p + 1) + QStringLiteral("win32/bin");
  // A tree that only happens to have a folder of that name (a checkout called qxmodeler)
  // keeps the program's own tables.
  return QDir(development).exists(QStringLiteral("data/strings")) ? development : programFolder;
}

QString MissingProgramData(const QString& programFolder) {
  const QString data = QDir(StringTableFolder(programFolder)).filePath(QStringLiteral("data"));
  const QString strings = QDir(data).filePath(QStringLiteral("strings"));
  if (!QFileInfo(data).isDir())
    return QStringLiteral("The program's data folder is missing: it was looked for at \"%1\". The program cannot "
                          "start without it; install the program again.").arg(data);
  if (QDir(strings).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty())
    return QStringLiteral("The program's string tables are missing: they were looked for in \"%1\". The program "
                          "cannot start without them; install the program again.").arg(strings);
  return {};
}

qint32 StartApplication() {
  StartupRun run;
  const qint32 result = prepareAndCreateEngineObjects(run);
  if (result != kStartupStarted) return result;
  return laterPhases() ? laterPhases()(run) : endAfterFirstPhase(run);
}

}  // namespace qx::main
