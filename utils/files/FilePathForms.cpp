/*
 * Turns paths as callers write them into names to use on disk, leaving the letter-case search to
 * qx::win. The lookups first sort out network paths, which start with two separators of either
 * kind, and empty ones. Those meant for changes raise an error when several names differ only in
 * case.
 */
#include "utils/files/FilePathForms.h"

#include "platform/com/ComError.h"
#include "platform/win/Paths.h"

namespace qx::utils {
namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

constexpr int kPathFileAccessError = 75;

}  // namespace

bool isNetworkPath(QStringView path) { return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]); }

// No value means a network path and an empty string an empty path, so callers must tell the two
// apart.
std::optional<QString> diskPathOf(const QString& path) {
  if (isNetworkPath(path)) return std::nullopt;
  if (path.isEmpty()) return QString();
  return qx::win::resolvePathCase(path);
}

QString existingDiskPath(const QString& path) {
  if (path.isEmpty() || isNetworkPath(path)) return QString();
  return qx::win::findExistingPath(path);
}

namespace {

[[noreturn]] void raiseAmbiguous(const QString& path) {
  qx::com::raiseError(kPathFileAccessError,
                      QStringLiteral("\"%1\" matches several names that differ only in letter case").arg(path),
                      QStringLiteral("QXUtils.QX_File_Utils"));
}

}  // namespace

QString existingDiskPathForChange(const QString& path) {
  if (path.isEmpty() || isNetworkPath(path)) return QString();
  bool ambiguous = false;
  const QString found = qx::win::findExistingPathForChange(path, &ambiguous);
  if (ambiguous) raiseAmbiguous(path);
  return found;
}

std::optional<QString> diskPathForChange(const QString& path) {
  if (isNetworkPath(path)) return std::nullopt;
  if (path.isEmpty()) return QString();
  bool ambiguous = false;
  const QString resolved = qx::win::resolvePathCaseForChange(path, &ambiguous);
  if (ambiguous) raiseAmbiguous(path);
  return resolved;
}

QString withoutTrailingSeparator(const QString& path) {
  return qx::win::endsWithSeparator(path) ? path.left(path.size() - 1) : path;
}

std::optional<QString> diskFolderOf(const QString& folder) {
  std::optional<QString> disk = diskPathOf(folder);
  // An empty folder stays empty, since a slash would turn it into the root.
  if (disk && !disk->isEmpty() && !disk->endsWith(u'/')) disk->append(u'/');
  return disk;
}

// The unsigned cast makes -1 come out as FFFFFFFF and not as -1.
QString hexText(qint32 number) { return QString::number(static_cast<quint32>(number), 16).toUpper(); }

qsizetype lastSeparator(QStringView path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace qx::utils
