/*
 * Registers an installed program in the registry and puts its user-interface marker files in
 * place. registerInstallation takes the folder from the executable path and joins the results of
 * three steps: program, server libraries, markers. A failure does not stop the work: the steps
 * gather message texts and go on, and an empty list means success. setAsideDamagedHives stands
 * apart; registerInstallation does not call it, so a caller that wants fresh hives runs it first.
 */
#include "main/Registration.h"

#include "platform/win/ComServers.h"
#include "platform/win/EventLog.h"
#include "platform/win/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <utility>

#include <unistd.h>

namespace qx::main {
namespace {

const QString kFullMarker = QStringLiteral("libqxfull.so");
const QString kQuietMarker = QStringLiteral("libqxquiet.so");

// Copies `source` over `target` through a temporary file renamed into place.
QString replaceFile(const QString& source, const QString& target) {
  // The process id keeps two processes replacing the same file apart, and the name lies in the
  // target's own folder because a rename cannot cross file systems.
  const QString temporary = target + QStringLiteral(".new-%1").arg(::getpid());
  // QFile::copy refuses to overwrite, so a leftover of the same name would make the copy fail.
  QFile::remove(temporary);
  if (!QFile::copy(source, temporary)) return QStringLiteral("%1: cannot copy to %2").arg(source, target);
  // std::rename replaces an existing target on POSIX systems, whereas QFile::rename would refuse.
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(temporary);
    return QStringLiteral("%1: cannot be replaced").arg(target);
  }
  return {};
}

// A file that is not there counts as removed and gives the empty text of success.
QString removeFile(const QString& path) {
  if (!QFileInfo::exists(path) || QFile::remove(path)) return {};
  return QStringLiteral("%1: cannot be removed").arg(path);
}

}  // namespace

QStringList serverLibraryNames() {
  return {QStringLiteral("libQXDUtils.so"), QStringLiteral("libQXUtils.so"), QStringLiteral("libQXXRes.so"),
          QStringLiteral("libqxengine.so"), QStringLiteral("libQXOSLCConsumer.so")};
}

QStringList registerProgram(const QString& executable) {
  using namespace qx::win;
  QStringList failures;
  // The automation server is the program itself; its command is just the executable, so
  // that the folder is everything up to the last separator.
  // Its creatable classes (the output window and history filter classes among them) are served
  // by the process that owns the bus name of the Application.
  const std::pair<QString, QUuid> classes[] = {
      {QStringLiteral("QXModeler.Application"), QUuid()},
      {QStringLiteral("QXModeler.QXUI"), QUuid()},
      {QStringLiteral("QXModeler.Dizuv"), QUuid()},
      {QStringLiteral("QXModeler.QXDisplay"), QUuid(QStringLiteral("{F1D890E1-2984-11D3-A9A4-004095D1A003}"))},
      {QStringLiteral("QXModeler.HistoryFilter"), QUuid(QStringLiteral("{C4069CF3-F743-4186-936F-BCE2571BB36A}"))},
  };
  // One refusal adds one message, and the remaining classes are still registered.
  for (const auto& [progId, clsid] : classes)
    if (const LSTATUS st = registerLocalServer(progId, executable, clsid, QStringLiteral("QXModeler.Application"));
        st != ERROR_SUCCESS)
      failures.append(QStringLiteral("%1: registration failed (%2)").arg(progId).arg(st));
  HKEY key = 0;
  LSTATUS st = RegCreateKey(HKEY_LOCAL_MACHINE,
                            QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"), &key);
  if (st == ERROR_SUCCESS) {
    st = RegSetValueEx(key, QString(), REG_SZ, regStringData(executable));
    // Path is tried only after the first value went in, so st keeps the first error and App Paths
    // yields one message at most.
    if (st == ERROR_SUCCESS)
      st = RegSetValueEx(key, QStringLiteral("Path"), REG_SZ, regStringData(QFileInfo(executable).absolutePath()));
    RegCloseKey(key);
  }
  if (st != ERROR_SUCCESS) failures.append(QStringLiteral("App Paths: registration failed (%1)").arg(st));
  return failures;
}

QStringList registerServerLibraries(const QString& folder) {
  QStringList failures;
  for (const QString& name : serverLibraryNames()) {
    const QString path = QDir(folder).filePath(name);
    qx::win::LSTATUS st = 0;
    qx::win::registerComServer(path, &st);
    if (st != qx::win::ERROR_SUCCESS)
      failures.append(QStringLiteral("%1: registration failed (%2)").arg(path).arg(st));
  }
  return failures;
}

QString fullMarkerFile(const QString& programFolder) { return QDir(programFolder).filePath(kFullMarker); }
QString quietMarkerFile(const QString& programFolder) { return QDir(programFolder).filePath(kQuietMarker); }

QStringList installUiMarkers(const QString& programFolder, UiMarkers kind, const QString& sourceFolder) {
  // Both are read before anything is copied or removed, since AsInstalled depends on what the
  // folder held at the start.
  const bool hasFull = QFileInfo::exists(fullMarkerFile(programFolder));
  const bool hasQuiet = QFileInfo::exists(quietMarkerFile(programFolder));
  QStringList install;
  QStringList remove;
  switch (kind) {
    case UiMarkers::Full: install << kFullMarker; remove << kQuietMarker; break;
    case UiMarkers::Quiet: install << kQuietMarker; remove << kFullMarker; break;
    // With only the quiet marker there, hasFull is false and hasQuiet true, so just quiet is
    // copied; with both, both are; with neither, full.
    case UiMarkers::AsInstalled:
      // The markers there are copied afresh (a damaged one is mended); none at all: full.
      if (hasFull || !hasQuiet) install << kFullMarker;
      if (hasQuiet) install << kQuietMarker;
      break;
  }
  QStringList failures;
  // Copies come before removals, so a successful switch from quiet to full passes through a folder
  // with both markers, not one with none.
  for (const QString& name : install)
    if (QString f = replaceFile(QDir(sourceFolder).filePath(name), QDir(programFolder).filePath(name)); !f.isEmpty())
      failures.append(f);
  for (const QString& name : remove)
    if (QString f = removeFile(QDir(programFolder).filePath(name)); !f.isEmpty()) failures.append(f);
  return failures;
}

QStringList setAsideDamagedHives() {
  QStringList notes;
  for (const qx::win::HKEY root : {qx::win::HKEY_LOCAL_MACHINE, qx::win::HKEY_CURRENT_USER})
    if (const QString note = qx::win::setAsideDamagedHive(root); !note.isEmpty()) {
      qx::win::LogEvent(note, qx::win::EventType::Warning);
      notes.append(note);
    }
  return notes;
}

QStringList registerInstallation(const QString& executable, UiMarkers kind) {
  const QString folder = QFileInfo(executable).absolutePath();
  // The operands of + have no fixed order of evaluation, so the three steps must not depend on
  // each other; only the order of the messages is fixed.
  return registerProgram(executable) + registerServerLibraries(folder) +
         installUiMarkers(folder, kind, QDir(folder).filePath(QStringLiteral("markers")));
}

}  // namespace qx::main
