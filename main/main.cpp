// Process entry of qxmodeler.
#include "Registration.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (hasOption(argc, argv, "-regserver")) return registerServers(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("qxmodeler");
  // The start-up phases are not in this build yet: say so rather than pretend to start.
  QTextStream(stderr) << "qxmodeler: start-up is not available in this build yet\n";
  return 1;
}
