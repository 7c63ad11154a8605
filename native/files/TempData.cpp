#include "native/files/TempData.h"

#include "native/files/FolderService.h"
#include "native/files/LibraryAccess.h"
#include "native/files/UtilitiesClasses.h"

#include "platform/com/Dispatch.h"
#include "platform/win/Paths.h"

#include <QFile>

#include <memory>

namespace qx::native {

void TempDataToDelete::AddFile(const QString& path) {
  if (!path.isEmpty() && !files.Lookup(path)) files.Add(path, std::make_unique<QString>(path));
}

void TempDataToDelete::AddFolder(const QString& path) {
  if (!path.isEmpty() && !folders.Lookup(path))
    folders.Add(path, std::make_unique<QString>(path));
}

void TempDataToDelete::DeleteAll() {
  for (qsizetype i = 0; i < files.Count(); ++i)
    QFile::remove(qx::win::toDiskPath(*files.ValueAt(i)));
  // The library's own deletion: this may run at process exit, when the file utilities of the
  // other library are gone already.
  for (qsizetype i = 0; i < folders.Count(); ++i) RemoveFolderTree(*folders.ValueAt(i));
  files.RemoveAll();
  folders.RemoveAll();
}

void TempDataFileToDelete(const QString& path) { fileState().tempData.AddFile(path); }

void TempDataFolderToDelete(const QString& path) { fileState().tempData.AddFolder(path); }

QString TemporaryFolderPath(bool shortForm) {
  return GetSpecialFolderPath(QXSF_TemporaryFolder, shortForm);
}

QString TemporaryFileName(const QString& folder, const QString& prefix, bool shortForm) {
  const auto name = CallUtilitiesObject(kFileUtilsProgId, [&](qx::com::Object* utils) {
    return qx::com::call(utils, "QX_File_GetTempFile", {folder, prefix, 0, shortForm, false}).toString();
  });
  return name.value_or(QString());
}

QString CreateTempFolderEx(const QString& folderName, const QString& parentPath, bool ensureUnique,
                           bool autoDelete, bool delayAutoDeleteUntilExit) {
  // An automatic deletion is always registered with this library: the file-utilities object
  // that would otherwise keep it lives for this one call and would delete the folder at once.
  const auto folder = CallUtilitiesObject(kFileUtilsProgId, [&](qx::com::Object* utils) {
    return qx::com::call(utils, "QX_File_CreateTempFolder2",
                         {folderName, parentPath, ensureUnique, autoDelete,
                          delayAutoDeleteUntilExit || autoDelete})
        .toString();
  });
  return withTrailingSeparator(folder.value_or(QString()));
}

}  // namespace qx::native
