/*
 * Keeps one set of shared objects per thread in a thread_local record, so the getters need no
 * lock. Each getter fills its slot only when it is empty; an exception during creation leaves it
 * empty, and the next call tries again. The path and process helpers use none of this state.
 */
#include "utils/general/ProjectGlobals.h"

#include "utils/general/QXDUtilsVB.h"
#include "utils/general/QXUtilities.h"
#include "utils/general/XRes.h"

#include <QDir>
#include <QFileInfo>

namespace qx::utils {
namespace {

struct ThreadGlobals {
  qx::com::Ptr<qx::com::Object> resource;
  bool stringtablePathSet = false;  // m_blnStringtablePathSet
  qx::com::Ptr<QXUtilities> utilities;
  qx::com::Ptr<QXDUtilsVB> dutilsVB;
};

ThreadGlobals& threadGlobals() {
  thread_local ThreadGlobals globals;
  return globals;
}

}  // namespace

qx::com::Ptr<qx::com::Object> g_objResource() {
  ThreadGlobals& g = threadGlobals();
  if (!g.resource) g.resource = runStartCode(g.stringtablePathSet);
  return g.resource;
}

qx::com::Ptr<QXUtilities> g_objUtilities() {
  ThreadGlobals& g = threadGlobals();
  if (!g.utilities) g.utilities = qx::com::makePtr<QXUtilities>();
  return g.utilities;
}

qx::com::Ptr<QXDUtilsVB> g_objDUtilsVB() {
  ThreadGlobals& g = threadGlobals();
  if (!g.dutilsVB) g.dutilsVB = qx::com::makePtr<QXDUtilsVB>();
  return g.dutilsVB;
}

void releaseProjectGlobals() {
  // The record is emptied before the old objects are let go at the end of this function, so a
  // destructor that calls a getter finds a usable record. Moving alone would leave
  // stringtablePathSet at its old value.
  ThreadGlobals released = std::move(threadGlobals());
  threadGlobals() = ThreadGlobals{};
}

QString AddBackslash(const QString& path) {
  if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return path;
  const bool windowsStyle = path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/'));
  return path + (windowsStyle ? QLatin1Char('\\') : QLatin1Char('/'));
}

bool isMainProgramFile(const QString& programPath) {
  // "/opt/qxmodeler" has 14 characters, the last separator is at 4, and the name from 5 on
  // matches. "/qxmodeler" has exactly 10 and is turned down here.
  if (programPath.size() <= 10) return false;
  const qsizetype cut =
      std::max(programPath.lastIndexOf(QLatin1Char('/')), programPath.lastIndexOf(QLatin1Char('\\')));
  return programPath.mid(cut + 1).toLower() == u"qxmodeler";
}

bool IsMainWindowRunning() {
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool isProcess = false;
    entry.toLongLong(&isProcess);
    if (!isProcess) continue;
    // Unreadable for processes of other users: the link gives no path and the process is passed over.
    const QString program = QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget();
    if (isMainProgramFile(program)) return true;
  }
  return false;
}

}  // namespace qx::utils
