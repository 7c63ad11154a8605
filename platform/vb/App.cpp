/*
 * Answers questions about the running program from two sources: the path of its executable and the
 * name and version held by QCoreApplication. Path and EXEName cut their answer out of
 * executablePath, while the version numbers go through versionPart. Nothing is cached here, so a
 * version set later shows in the next call.
 */
#include "platform/vb/App.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qx::vb {

namespace {

// Without an application object Qt cannot give the path, so the Linux link to the running
// executable is resolved instead.
QString executablePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// A part that is not a plain number also gives 0, because toInt fails on it: "2.5b" yields 2 and
// 0.
int versionPart(int index) {
  const QStringList parts = QCoreApplication::applicationVersion().split(u'.');
  return index < parts.size() ? parts[index].toInt() : 0;
}

}  // namespace

QString App::Path() {
  QString folder = QFileInfo(executablePath()).absolutePath();
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

QString App::EXEName() {
  QString name = QFileInfo(executablePath()).fileName();
  // Only this one ending is cut; a name such as "tool.bin" stays whole.
  if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) name.chop(4);
  return name;
}

int App::Major() { return versionPart(0); }
int App::Minor() { return versionPart(1); }
int App::Revision() { return versionPart(2); }
QString App::Title() { return QCoreApplication::applicationName(); }

}  // namespace qx::vb
