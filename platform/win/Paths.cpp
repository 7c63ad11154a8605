#include "platform/win/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::win {

bool isBareFileName(QStringView name) {
  return !name.contains(u'/') && !name.contains(u'\\');
}

bool endsWithSeparator(QStringView path) {
  return path.endsWith(u'/') || path.endsWith(u'\\');
}

QString toDiskPath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  // "C:" or "C:/..." : the drive is recognised and dropped; disk paths never carry one.
  if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && p.at(0).unicode() < 128 &&
      (p.size() == 2 || p.at(2) == u'/')) {
    p.remove(0, 2);
    if (p.isEmpty()) p = QStringLiteral("/");
  }
  return p;
}

namespace {

bool existsNoFollow(const QString& path) {
  const QFileInfo fi(path);
  return fi.exists() || fi.isSymLink();
}

// Resolves as resolvePathCase does; `ambiguous` is set when a component had no exact match
// and more than one match ignoring case (the first was taken).
QString resolveCase(const QString& path, bool* ambiguous) {
  *ambiguous = false;
  const QString disk = toDiskPath(path);
  if (disk.isEmpty() || existsNoFollow(disk)) return disk;

  const bool absolute = disk.startsWith(u'/');
  const bool trailing = disk.size() > 1 && disk.endsWith(u'/');
  const QStringList parts = disk.split(u'/', Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  int i = 0;
  for (; i < parts.size(); ++i) {
    const QString& part = parts.at(i);
    const QString candidate = current + part;
    if (part == u"." || part == u".." || existsNoFollow(candidate)) {
      current = candidate + u'/';
      continue;
    }
    const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name);
    QString match;
    for (const QString& e : entries) {
      if (e.compare(part, Qt::CaseInsensitive) != 0) continue;
      if (!match.isEmpty()) {
        *ambiguous = true;
        break;
      }
      match = e;
    }
    if (match.isEmpty()) break;
    current += match + u'/';
  }
  for (; i < parts.size(); ++i) current += parts.at(i) + u'/';
  if (!trailing && current.size() > 1) current.chop(1);
  return current;
}

}  // namespace

QString resolvePathCase(const QString& path) {
  bool ambiguous = false;
  return resolveCase(path, &ambiguous);
}

QString findExistingPath(const QString& path) {
  if (path.isEmpty()) return QString();
  const QString resolved = resolvePathCase(path);
  return existsNoFollow(resolved) ? resolved : QString();
}

QString resolvePathCaseForChange(const QString& path, bool* ambiguous) {
  bool several = false;
  const QString resolved = resolveCase(path, &several);
  if (ambiguous) *ambiguous = several;
  return several ? QString() : resolved;
}

QString findExistingPathForChange(const QString& path, bool* ambiguous) {
  if (ambiguous) *ambiguous = false;
  if (path.isEmpty()) return QString();
  const QString resolved = resolvePathCaseForChange(path, ambiguous);
  return !resolved.isEmpty() && existsNoFollow(resolved) ? resolved : QString();
}

DWORD GetShortPathName(const QString& longPath, QString* shortPath) {
  if (findExistingPath(longPath).isEmpty()) return 0;
  if (shortPath) *shortPath = longPath;
  return static_cast<DWORD>(longPath.size());
}

DWORD GetLongPathName(const QString& shortPath, QString* longPath) {
  return GetShortPathName(shortPath, longPath);
}

DWORD GetFileAttributes(const QString& path) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return INVALID_FILE_ATTRIBUTES;
  const QFileInfo fi(found);
  DWORD attrs = fi.isDir() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(fi.permissions() & QFileDevice::WriteOwner)) attrs |= FILE_ATTRIBUTE_READONLY;
  if (fi.fileName().startsWith(u'.')) attrs |= FILE_ATTRIBUTE_HIDDEN;
  return attrs;
}

BOOL SetFileAttributes(const QString& path, DWORD attributes) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return 0;
  QFileDevice::Permissions perms = QFileInfo(found).permissions();
  constexpr QFileDevice::Permissions writeBits = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    perms &= ~writeBits;
  else
    perms |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  return QFile::setPermissions(found, perms) ? 1 : 0;
}

bool GetFileTimes(const QString& path, FileTimes* times) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return false;
  const QFileInfo fi(found);
  if (times) {
    times->lastWrite = fi.lastModified();
    times->lastAccess = fi.lastRead();
    times->creation = fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified();
  }
  return true;
}

}  // namespace qx::win
