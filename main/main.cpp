// Process entry of qxmodeler.
#include "CommandLine.h"
#include "InstallationChange.h"

#include "CrashReport.h"
#include "Logging.h"
#include "MainStrings.h"
#include "ProgramState.h"
#include "Registration.h"

#include "AppObjects.h"
#include "ComError.h"
#include "Dispatch.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>
#include <strings.h>

namespace {

bool hasOption(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (strcasecmp(argv[i], option) == 0) return true;
  return false;
}

// The registration step needs no display: it runs before any window system is touched.
int registerServers(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList failures = qx::main::registerProgram(QCoreApplication::applicationFilePath()) +
                               qx::main::registerServerLibraries(QCoreApplication::applicationDirPath());
  QTextStream err(stderr);
  for (const QString& f : failures) err << f << '\n';
  return failures.isEmpty() ? 0 : 1;
}

// The part of the start that this build has: the version text, the working command line
// (credentials taken out), the settings store told of it, the upkeep after a new installation,
// logging, the banner and the options.
void prepareRun(const QStringList& arguments) {
  using namespace qx::main;
  ProgramState& s = state();
  s.gVersionText = VersionText();
  BuildWorkingCommandLine(arguments);
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_SetUtilSettingsCmdLine", {s.gCommandLine});
  HandleInstallationChange();
  if (HasOption(QStringLiteral("-log"))) s.gAppLogging = true;
  WriteLog(QString(56, u'*'));
  WriteLog(ProductName() + QStringLiteral(" Startup"));
  ReadCommandLineOptions();
  ReadLateCommandLineOptions();
}

}  // namespace

int main(int argc, char** argv) {
  if (hasOption(argc, argv, "-regserver")) return registerServers(argc, argv);
  // A crashed run of the program started this one to report its crash: nothing else runs.
  if (qx::main::isCrashReportCommand(argc, argv)) return qx::main::crashReportMain(argc, argv);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Before anything else can read the argument vector: no password stays visible in it.
  qx::main::ScrubPasswordArguments(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("qxmodeler");
  try {
    prepareRun(arguments);
  } catch (const qx::com::ComError& e) {
    QTextStream(stderr) << "qxmodeler: " << e.description() << " (code " << e.number() << ")\n";
    return 1;
  }
  // The remaining start-up phases are not in this build yet: say so rather than pretend to start.
  QTextStream(stderr) << "qxmodeler: start-up is not available in this build yet\n";
  return 1;
}
