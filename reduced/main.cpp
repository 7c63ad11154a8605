// Process entry of the reduced shell qxmodelercd.
#include "reduced/ReducedShell.h"
#include "reduced/ReducedState.h"

#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/CredentialScrub.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

__attribute__((no_sanitize("address", "undefined"))) void scrubBeforeLibraries(int argc, char** argv, char**) {
  qx::main::ScrubCredentialArguments(argc, argv);
}

}  // namespace

// Credentials leave the argument vector before any library starts, as in the main program's
// launcher.
__attribute__((section(".preinit_array"), used)) static void (*qxScrubBeforeLibraries)(int, char**, char**) =
    scrubBeforeLibraries;

int main(int argc, char** argv) {
  // The registration step needs no display: it runs before any window system is touched.
  for (int i = 1; i < argc; ++i)
    if (qstricmp(argv[i], "-regserver") == 0) {
      QCoreApplication app(argc, argv);
      const QStringList failures = qx::main::reduced::RegisterServer(QCoreApplication::applicationFilePath());
      for (const QString& f : failures) fprintf(stderr, "%s\n", qPrintable(f));
      return failures.isEmpty() ? 0 : 1;
    }
  // The arguments as given; argv itself holds credentials masked since the scrub.
  const QStringList arguments = qx::main::TakeStartArguments(argc, argv);
  qx::main::ChooseWindowSystem();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qxmodelercd"));
  // Only the end routine ends the run; a closed window does not.
  QApplication::setQuitOnLastWindowClosed(false);
  qx::main::InstallMessageBoxes();
  qx::main::reduced::InstallReducedServices();
  const qx::main::reduced::EntryOutcome outcome = qx::main::reduced::Main(arguments);
  const int code = outcome.endNow ? outcome.exitCode : app.exec();
  qx::main::reduced::reducedState().gApplication = nullptr;
  qx::main::ReleaseWindowsBeforeExit();
  return code;
}
