// Process entry of qxmodeler.
#include "main/commands/CompareToolState.h"
#include "main/commands/Menusubs.h"
#include "main/infrastructure/CommandLine.h"
#include "main/startup/CloseSignals.h"
#include "main/infrastructure/CrashReport.h"
#include "main/infrastructure/MacroHostSwitches.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDockServices.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/infrastructure/ProgramState.h"
#include "main/Registration.h"

#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxDialog.h"

#include <QApplication>
#include <QTextStream>

#include <strings.h>

namespace {

bool hasOption(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (strcasecmp(argv[i], option) == 0) return true;
  return false;
}

// The registration step ("-regserver"; with "-disableui" an installation without user
// interface). It needs no display: it runs before any window system is touched.
int registerServers(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto markers = hasOption(argc, argv, "-disableui") ? qx::main::UiMarkers::Quiet : qx::main::UiMarkers::Full;
  const QStringList failures = qx::main::registerInstallation(QCoreApplication::applicationFilePath(), markers);
  QTextStream err(stderr);
  for (const QString& f : failures) err << f << '\n';
  return failures.isEmpty() ? 0 : 1;
}

// Without a display (a server, a scripted run) windows are made offscreen, so that a run
// without user interface still starts.
void chooseWindowSystem() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Message boxes are dialogs on a display. Offscreen nobody can answer one: its text goes to
// the standard error stream and its default button answers.
void installMessageBoxes() {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    qx::win::installMessageBoxDialog();
    return;
  }
  qx::win::MessageBoxService::setPresenter([](const qx::win::MessageBoxRequest& r) {
    QTextStream(stderr) << "qxmodeler: message box: " << r.title << ": " << r.text << '\n';
    return qx::win::messageBoxDefaultAnswer(r.style);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // A crashed run of the program started this one to report its crash: nothing else runs.
  if (qx::main::isCrashReportCommand(argc, argv)) return qx::main::crashReportMain(argc, argv);
  if (hasOption(argc, argv, "-regserver")) return registerServers(argc, argv);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Before anything else can read the argument vector: no password stays visible in it.
  qx::main::ScrubPasswordArguments(argc, argv);
  chooseWindowSystem();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qxmodeler"));
  // Only the end routine ends the run; a closed window does not.
  QApplication::setQuitOnLastWindowClosed(false);
  installMessageBoxes();
  qx::main::setEngineCalls(std::make_shared<qx::main::ProgramEngineCalls>());
  qx::main::setHostContainerFactory([] { return qx::com::Ptr<qx::com::Object>(new qx::main::MacroHostSwitches); });
  qx::main::setMainWindowHost(std::make_shared<qx::main::ProgramMainWindowHost>());
  qx::main::setMainWindowServices(std::make_shared<qx::main::ProgramMainWindowServices>());
  qx::main::setLaterStartupPhases(qx::main::RunLaterStartupPhases);
  qx::main::setCommandHandlers(std::make_shared<qx::main::ProgramCommandHandlers>());
  qx::main::setDockServices(std::make_shared<qx::main::ProgramDockServices>());
  qx::main::setBrowserCalls(std::make_shared<qx::main::ProgramBrowserCalls>());
  qx::main::setViewsExplorerCalls(std::make_shared<qx::main::ProgramViewsExplorerCalls>());
  qx::main::setPaneNeighbours(std::make_shared<qx::main::ProgramPaneNeighbours>());
  qx::main::setActiveChildToolRefresh(&qx::main::RefreshActiveChildTools);
  // A logout or `kill` closes the program through its normal shutdown.
  qx::main::InstallCloseSignals();
  qx::main::EntryOptions options;
  options.installCrashNet = true;
  const qx::main::EntryOutcome outcome = qx::main::Main(arguments, options);
  const int code = outcome.endNow ? outcome.exitCode : app.exec();
  // No window may outlive the application object, whichever way the run ended.
  qx::main::ReleaseWindowsBeforeExit();
  return code;
}
