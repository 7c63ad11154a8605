// Entry of the program's library, which the launcher qxmodeler loads and runs.
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/CrashReport.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"
#include "main/Registration.h"

#include "platform/win/HeapReserve.h"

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
  QTextStream err(stderr);
  for (const QString& note : qx::main::setAsideDamagedHives()) err << note << '\n';
  const auto markers = hasOption(argc, argv, "-disableui") ? qx::main::UiMarkers::Quiet : qx::main::UiMarkers::Full;
  const QStringList failures = qx::main::registerInstallation(QCoreApplication::applicationFilePath(), markers);
  for (const QString& f : failures) err << f << '\n';
  return failures.isEmpty() ? 0 : 1;
}

}  // namespace

// The program's entry, run by the launcher (main/launch) after its scrub of the command line;
// kept holds the arguments as given when the scrub found credentials in them.
extern "C" __attribute__((visibility("default"))) int qxmodeler_program_main(int argc, char** argv,
                                                                              qx::main::ScrubbedArguments kept) {
  qx::main::AdoptScrubbedArguments(kept);
  // A crashed run of the program started this one to report its crash: nothing else runs.
  if (qx::main::isCrashReportCommand(argc, argv)) return qx::main::crashReportMain(argc, argv);
  if (hasOption(argc, argv, "-regserver")) return registerServers(argc, argv);
  qx::win::reserveProcessHeap();
  for (const QString& note : qx::main::setAsideDamagedHives()) QTextStream(stderr) << note << '\n';
  // The arguments as given; argv itself holds credentials masked since the scrub.
  const QStringList arguments = qx::main::TakeStartArguments(argc, argv);
  qx::main::ChooseWindowSystem();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qxmodeler"));
  // Only the end routine ends the run; a closed window does not.
  QApplication::setQuitOnLastWindowClosed(false);
  qx::main::InstallProgramServices();
  qx::main::EntryOptions options;
  options.installCrashNet = true;
  const qx::main::EntryOutcome outcome = qx::main::Main(arguments, options);
  const int code = outcome.endNow ? outcome.exitCode : app.exec();
  // No window may outlive the application object, whichever way the run ended.
  qx::main::ReleaseWindowsBeforeExit();
  return code;
}
