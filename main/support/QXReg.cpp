// The repair tool of the support folder: runs the program's registration step again for the
// installation it belongs to (the folder above its own), keeping the installation's
// user-interface markers. The program starts it when a class it needs cannot be created.
#include "main/Registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDir folder(QCoreApplication::applicationDirPath());
  folder.cdUp();
  const QStringList failures =
      qx::main::registerInstallation(folder.filePath(QStringLiteral("qxmodeler")), qx::main::UiMarkers::AsInstalled);
  QTextStream err(stderr);
  for (const QString& f : failures) err << f << '\n';
  return failures.isEmpty() ? 0 : 1;
}
