#pragma once
// Temporary files and folders: names handed out in the product's temporary folder, and the
// files and folders that callers register for deletion when the library unloads.
#include "native/files/StringKeyedList.h"

#include <QString>

namespace qx::native {

// The registered paths, each kept as given (compared exactly, case included).
class TempDataToDelete {
 public:
  TempDataToDelete() = default;
  ~TempDataToDelete() { DeleteAll(); }
  TempDataToDelete(const TempDataToDelete&) = delete;
  TempDataToDelete& operator=(const TempDataToDelete&) = delete;

  void AddFile(const QString& path);
  void AddFolder(const QString& path);

  // Deletes every registered file in order of registration (one that cannot be deleted is
  // left), then every registered folder with force (one failure does not stop the others),
  // then empties both lists.
  void DeleteAll();

  StringKeyedList<QString> files;
  StringKeyedList<QString> folders;
};

void TempDataFileToDelete(const QString& path);
void TempDataFolderToDelete(const QString& path);

// The product's temporary folder (special folder 259), ending in '/'.
QString TemporaryFolderPath(bool shortForm);

// A new empty file with a unique name in the folder (the product's temporary folder when
// "") made from up to three characters of the prefix (QX_File_GetTempFile, unique number 0,
// no automatic deletion); "" when none could be made.
QString TemporaryFileName(const QString& folder, const QString& prefix, bool shortForm);

// Creates the folder `folderName` below `parentPath` (the product's temporary folder when "")
// through QX_File_CreateTempFolder2 and returns it ending in '/'. An existing folder is used,
// unless `ensureUnique` asks for a new one. With `autoDelete` the folder is deleted when this
// library unloads (whatever the delay flag says). "" when no folder was made.
QString CreateTempFolderEx(const QString& folderName, const QString& parentPath, bool ensureUnique,
                           bool autoDelete, bool delayAutoDeleteUntilExit);

}  // namespace qx::native
