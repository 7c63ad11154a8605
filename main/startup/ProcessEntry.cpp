#include "main/startup/ProcessEntry.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/InstallationChange.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/EndMain.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/PreviousInstance.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/EventLog.h"
#include "platform/win/Library.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"

#include <QApplication>
#include <QPointer>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QWidget>

namespace qx::main {
namespace {

constexpr qint32 kModeUnknown = -1;
// startOnce's answer that the start is to be tried again.
constexpr int kRetry = -1;

bool markerLoads(const QString& name) {
  const qx::win::HMODULE library = qx::win::LoadLibrary(GetAppPath() + u'\\' + name);
  if (!library) return false;
  qx::win::FreeLibrary(library);
  return true;
}

// The settings store and the engine library are told of the quiet mode.
void setUpQuietMode() {
  ProgramState& s = state();
  const qx::com::Ptr<qx::com::Object> settings = QXDUtilsVBObject();
  s.gQuietMode = true;
  s.gQXZWProfilePath = qx::com::call(settings, "QXDUTILSVB_ReadQXZWProfilePath").toString();
  if (!s.gQXZWProfilePath.isEmpty())
    qx::com::call(settings, "QXDUtilsVB_SetUtilSetting", {QStringLiteral("ProfilePath"), s.gQXZWProfilePath});
  s.gFolderGUID = qx::com::call(QXUtilitiesObject(), "QXGuidGen").toString();
  qx::com::call(settings, "QXDUtilsVB_SetUtilSetting", {QStringLiteral("FolderGUID"), s.gFolderGUID});
  qx::com::call(settings, "QXDUtilsVB_SetUtilSetting", {QStringLiteral("bQuiet"), QStringLiteral("true")});
  engineRequests().QXSetIsQuietMode();
  s.gAppLogging = GetIniBool(LocalString(55911), QStringLiteral("AppLogging"), QStringLiteral("F"));
}

constexpr int kRepairWaitMs = 120000;
const QString kTitle = QStringLiteral("Modelhall");
constexpr int kBox = qx::win::vbOKOnly | qx::win::vbCritical;

// What to do when the repair did not help: the registration step, by hand.
QString registrationAdvice() {
  const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
  return QStringLiteral(
             "Modelhall could not be started: its installation is not registered for this user, and the repair tool "
             "could not correct this. Register it by running\r\n\r\n    \"%1\" -regserver\r\n\r\nthen start Modelhall "
             "again. If this problem persists contact Meridal customer support.")
      .arg(program);
}

// The entry's handler: every error that start-up did not handle ends the process here.
EntryOutcome handleStartError(const qx::com::ComError& e, qint32 mode) {
  // The error also goes to the standard error stream, for a start that shows no box.
  QTextStream(stderr) << "qxmodeler: " << e.description() << " (code " << e.number() << ", " << e.source() << ")\n";
  const bool full = mode == kModeFull;
  if (e.number() == qx::com::CantCreateObject) {
    // The repair and the second attempt are behind: say what to do.
    if (full) qx::win::MessageBox(0, registrationAdvice(), kTitle, kBox);
  } else if (full) {
    qx::win::MessageBox(0, e.description() + QStringLiteral("\r\n\r\nCode: ") + QString::number(e.number()), kTitle, kBox);
  }
  return {true, kExitFailed};
}

// A first attempt that failed for want of a class or of the registration: whatever it left
// behind is put back so that the second attempt starts afresh.
void prepareSecondAttempt() {
  ProgramState& s = state();
  ReleaseInstanceName();
  if (MainWindowHost* host = mainWindowHost()) {
    try {
      host->UnloadSplash();
    } catch (const qx::com::ComError&) {
    }
  }
  objectModelState().gApplication = nullptr;
  s.gImfEngine = nullptr;
  s.gServicesEngine = nullptr;
  s.appPathCache.clear();
}

// The safety net for fatal signals, from the first moment of the run. A net that cannot be
// installed does not stop the start.
void installCrashNet() {
  try {
    InstallExceptionHandling();
  } catch (const qx::com::ComError& e) {
    WriteLogLine(QStringLiteral("The crash safety net could not be installed: %1 - %2").arg(e.number()).arg(e.description()));
  }
}

EntryOutcome startOnce(const QStringList& arguments, const EntryOptions& options, int attempt, qint32& mode) {
  ProgramState& s = state();
  s.gVersionText = VersionText();
  BuildWorkingCommandLine(arguments);
  mode = GetInstallMode();
  if (mode != kModeFull && mode != kModeQuiet) {
    if (attempt == 1 && options.repairAndRetry) {
      // Never registered (or the registration is gone): the repair tool registers the
      // installation, and the start is tried once more.
      WriteLogLine(LocalString(334) + QString::number(mode) + QStringLiteral(". Running the repair tool."));
      if (RunRepairToolAndWait()) return {false, kRetry};
    }
    WriteLogLine(LocalString(334) + QString::number(mode) + u'.');
    if (options.repairAndRetry) {
      QTextStream(stderr) << "qxmodeler: " << registrationAdvice().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
      qx::win::MessageBox(0, registrationAdvice(), kTitle, kBox);
    }
    return {true, kExitFailed};
  }
  // Without its data every text of the program is empty: the start ends here and says why.
  if (const QString missing = MissingProgramData(QCoreApplication::applicationDirPath()); !missing.isEmpty()) {
    qx::win::LogEvent(missing, qx::win::EventType::Error);
    if (mode == kModeQuiet) QTextStream(stderr) << "qxmodeler: " << missing << '\n';
    else qx::win::MessageBox(0, missing, kTitle, kBox);
    return {true, kExitFailed};
  }
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_SetUtilSettingsCmdLine", {s.gCommandLine});
  HandleInstallationChange();
  if (mode == kModeQuiet)
    setUpQuietMode();
  else
    engineRequests().QXSetIsNoisyMode();
  if (options.installCrashNet && !exceptionHandlingInstalled()) installCrashNet();
  const qint32 result = StartApplication();
  if (s.processEnding) return {true, s.processExitCode};
  if (result == kStartupStopAtOnce) return {true, kExitAnotherInstance};
  if (mode == kModeQuiet && result == kStartupFailed) return {true, kExitFailed};
  // The process lives while the main window is loaded; with none loaded there is nothing
  // left to run.
  if (s.gMainForm.isNull()) return {true, result == kStartupStarted ? kExitDone : kExitFailed};
  // A run that asked to close during start-up (its work is done) closes on the window's first
  // tick: that tick comes at once, not a tick period later.
  if (s.gShutdownRequested) s.gMainForm->TickSoon();
  return {false, kExitDone};
}

}  // namespace

qint32 GetInstallMode() {
  const bool full = markerLoads(QStringLiteral("qxfull.dll"));
  const bool quiet = markerLoads(QStringLiteral("qxquiet.dll"));
  qint32 mode = quiet ? kModeQuiet : (full ? kModeFull : kModeNone);
  if (quiet) {
    if (HasOption(QStringLiteral("-enableui"))) mode = kModeFull;
  } else if (full) {
    if (HasOption(QStringLiteral("-disableui"))) mode = kModeQuiet;
  }
  return mode;
}

namespace {
// The repair tool's command line: of the registered program folder, else of this program's.
QString repairCommandLine() {
  QString folder = GetAppPath();
  if (folder.isEmpty() && QCoreApplication::instance()) folder = QCoreApplication::applicationDirPath();
  if (folder.isEmpty()) return {};
  return u'"' + folder + QStringLiteral("\\Support\\QXReg.exe\"");
}
}  // namespace

void RunRepairTool() {
  try {
    const QString command = repairCommandLine();
    if (!command.isEmpty()) qx::win::startCommandLine(command);
  } catch (...) {
    // The repair is a last attempt: whatever stops it is ignored.
  }
}

bool RunRepairToolAndWait() {
  try {
    const QString command = repairCommandLine();
    if (command.isEmpty()) return false;
    const qx::win::ProcessOutcome outcome = qx::win::runCommandLineAndWait(command, kRepairWaitMs);
    state().appPathCache.clear();
    return outcome.status == qx::win::ProcessOutcome::Finished && outcome.exitCode == 0;
  } catch (...) {
    return false;
  }
}

void ReleaseWindowsBeforeExit() {
  ProgramState& s = state();
  if (MainWindowHost* host = mainWindowHost()) {
    try {
      host->UnloadSplash();
    } catch (...) {
    }
  }
  // The engine objects may own windows of their own.
  objectModelState().gApplication = nullptr;
  s.gImfEngine = nullptr;
  s.gServicesEngine = nullptr;
  delete s.gMainForm.data();
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Deleting one window may delete others of the list (a window that owns another, a pane
    // that closes its neighbours): each is held by a guarded pointer and deleted only while alive.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!w->parent()) windows << w;
    for (const QPointer<QWidget>& w : windows) delete w.data();
  }
}

EntryOutcome Main(const QStringList& arguments, const EntryOptions& options) {
  qint32 mode = kModeUnknown;
  for (int attempt = 1;; ++attempt) {
    try {
      const EntryOutcome outcome = startOnce(arguments, options, attempt, mode);
      if (!outcome.endNow && outcome.exitCode == kRetry) {
        prepareSecondAttempt();
        continue;
      }
      return outcome;
    } catch (const qx::com::ComError& e) {
      // A class that cannot be created: the repair tool registers the installation again, and
      // the start is tried once more.
      if (e.number() == qx::com::CantCreateObject && attempt == 1) {
        QTextStream(stderr) << "qxmodeler: " << e.description() << " (code " << e.number() << ", " << e.source()
                            << "): running the repair tool\n";
        if (RunRepairToolAndWait()) {
          prepareSecondAttempt();
          continue;
        }
      }
      return handleStartError(e, mode);
    }
  }
}

}  // namespace qx::main
