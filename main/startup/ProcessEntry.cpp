#include "main/startup/ProcessEntry.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/InstallationChange.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Library.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"

#include <QTextStream>

namespace qx::main {
namespace {

constexpr qint32 kModeUnknown = -1;
constexpr int kExitFailed = 1;
constexpr int kExitAnotherInstance = 2;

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
  engineCalls().QXSetIsQuietMode();
  s.gAppLogging = GetIniBool(LocalString(55911), QStringLiteral("AppLogging"), QStringLiteral("F"));
}

// The entry's handler: every error that start-up did not handle ends the process here.
EntryOutcome handleStartError(const qx::com::ComError& e, qint32 mode) {
  // The error also goes to the standard error stream, for a start that shows no box.
  QTextStream(stderr) << "qxmodeler: " << e.description() << " (code " << e.number() << ", " << e.source() << ")\n";
  const bool full = mode == kModeFull;
  const QString title = QStringLiteral("Modelhall");
  constexpr int kBox = qx::win::vbOKOnly | qx::win::vbCritical;
  if (e.number() == qx::com::CantCreateObject) {
    RunRepairTool();
    if (full)
      qx::win::MessageBox(0,
                          QStringLiteral("A configuration problem has prevented Modelhall from starting. An attempt will be "
                                         "made to try to correct this problem. Click OK and then wait a minute before "
                                         "attempting to restart Modelhall. If this problem persists contact Meridal "
                                         "customer support."),
                          title, kBox);
  } else if (full) {
    qx::win::MessageBox(0, e.description() + QStringLiteral("\r\n\r\nCode: ") + QString::number(e.number()), title, kBox);
  }
  return {true, kExitFailed};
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

void RunRepairTool() {
  try {
    const QString folder = GetAppPath();
    if (folder.isEmpty()) return;
    qx::win::startCommandLine(u'"' + folder + QStringLiteral("\\Support\\QXReg.exe\""));
  } catch (...) {
    // The repair is a last attempt: whatever stops it is ignored.
  }
}

EntryOutcome Main(const QStringList& arguments) {
  ProgramState& s = state();
  qint32 mode = kModeUnknown;
  try {
    s.gVersionText = VersionText();
    BuildWorkingCommandLine(arguments);
    mode = GetInstallMode();
    if (mode != kModeFull && mode != kModeQuiet) {
      WriteLogLine(LocalString(334) + QString::number(mode) + u'.');
      return {true, kExitFailed};
    }
    qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_SetUtilSettingsCmdLine", {s.gCommandLine});
    HandleInstallationChange();
    if (mode == kModeQuiet)
      setUpQuietMode();
    else
      engineCalls().QXSetIsNoisyMode();
    const qint32 result = StartApplication();
    if (s.processEnding) return {true, s.processExitCode};
    if (result == kStartupStopAtOnce) return {true, kExitAnotherInstance};
    if (mode == kModeQuiet && result == kStartupFailed) return {true, kExitFailed};
    // The process lives while the main window is loaded; with none loaded there is nothing
    // left to run.
    if (s.gMainForm.isNull()) return {true, result == kStartupStarted ? 0 : kExitFailed};
    return {false, 0};
  } catch (const qx::com::ComError& e) {
    return handleStartError(e, mode);
  }
}

}  // namespace qx::main
