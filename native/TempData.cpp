#include "TempData.h"

#include "FolderService.h"
#include "LibraryState.h"

#include <Paths.h>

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
  for (qsizetype i = 0; i < folders.Count(); ++i) DeleteFolder(*folders.ValueAt(i), true);
  files.RemoveAll();
  folders.RemoveAll();
}

void TempDataFileToDelete(const QString& path) { libraryState().tempData.AddFile(path); }

void TempDataFolderToDelete(const QString& path) { libraryState().tempData.AddFolder(path); }

}  // namespace qx::native
