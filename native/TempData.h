#pragma once
// Temporary files and folders that callers register for deletion when the library unloads.
#include "StringKeyedList.h"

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

}  // namespace qx::native
