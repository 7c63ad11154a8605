/*
 * Keeps the paths to delete when the library unloads, and makes temporary names and folders. The
 * free functions register paths in the one list held by the library state, whose teardown calls
 * DeleteAll. Default locations come from the special-folder lookup, which itself registers per-run
 * folders here.
 */
#include "TempData.h"

#include "FolderService.h"
#include "LibraryState.h"

#include <Folders.h>
#include <Paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

namespace qx::native {

// The lookup keeps a path registered repeatedly to one entry; an empty path is ignored.
void TempDataToDelete::AddFile(const QString& path) {
  if (!path.isEmpty() && !files.Lookup(path)) files.Add(path, std::make_unique<QString>(path));
}

void TempDataToDelete::AddFolder(const QString& path) {
  if (!path.isEmpty() && !folders.Lookup(path))
    folders.Add(path, std::make_unique<QString>(path));
}

// The destructor calls this as well; the emptied lists make a second run do nothing.
void TempDataToDelete::DeleteAll() {
  for (qsizetype i = 0; i < files.Count(); ++i)
    QFile::remove(qx::win::toDiskPath(*files.ValueAt(i)));
  for (qsizetype i = 0; i < folders.Count(); ++i) DeleteFolder(*folders.ValueAt(i), true);
  files.RemoveAll();
  folders.RemoveAll();
}

void TempDataFileToDelete(const QString& path) { libraryState().tempData.AddFile(path); }

void TempDataFolderToDelete(const QString& path) { libraryState().tempData.AddFolder(path); }

QString TemporaryFolderPath(bool shortForm) {
  return GetSpecialFolderPath(QXSF_TemporaryFolder, shortForm);
}

// The file is not registered for deletion; a caller who wants that passes the result to
// TempDataFileToDelete.
QString TemporaryFileName(const QString& folder, const QString& prefix, bool shortForm) {
  const QString in = folder.isEmpty() ? TemporaryFolderPath(shortForm) : folder;
  QString name;
  if (qx::win::GetTempFileName(in, prefix, 0, &name) == 0) return QString();
  return qx::win::toDiskPath(name);
}

QString CreateTempFolderEx(const QString& folderName, const QString& parentPath, bool ensureUnique,
                           bool autoDelete, bool /*delayAutoDeleteUntilExit*/) {
  const QString base = parentPath.isEmpty() ? TemporaryFolderPath(false) : withTrailingSeparator(parentPath);
  if (base.isEmpty()) return QString();
  int suffix = 0;
  QString taken;
  // The bare name is tried first, then random suffixes in hexadecimal: 255 gives "_FF". Without
  // ensureUnique there is a single attempt, which accepts an existing folder; with it, up to 1000
  // attempts are made, and failure gives "".
  for (int attempt = 1; taken.isEmpty(); ++attempt) {
    const QString candidate =
        base + folderName + (suffix ? u'_' + QString::number(suffix, 16).toUpper() : QString());
    if (!QFileInfo::exists(candidate)) {
      if (CheckFolderExists(candidate, true)) taken = candidate;
    } else if (!ensureUnique && QFileInfo(candidate).isDir()) {
      taken = candidate;
    }
    suffix = int(QRandomGenerator::global()->bounded(10001));
    if (!ensureUnique || attempt >= 1000) break;
  }
  if (taken.isEmpty()) return QString();
  // The separator is added before registering, because registered paths are compared as exact
  // text.
  taken = withTrailingSeparator(taken);
  // Registered with this library whatever the delay flag says: the object that would otherwise
  // keep the registration lives only for this call, and would delete the folder at once.
  if (autoDelete) TempDataFolderToDelete(taken);
  return taken;
}

}  // namespace qx::native
