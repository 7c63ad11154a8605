#pragma once
// Files stored in the open encyclopedia, and the temporary copies that stand for the
// "///Encyclopedia" locations of the file-location list while a repository is open.
#include "StringKeyedList.h"

#include <QString>

#include <cstdint>

namespace qx::native {

struct EncyFileCopy {
  QString Name;       // repository file name, lower-cased
  QString CopyPath;   // the temporary copy, "" when there is none
  QString DateStamp;  // modification stamp of the copy when it was made
};

class EncyFileCopies : public StringKeyedList<EncyFileCopy> {};

// The location code when the file is stored in the open repository, else 0.
std::int32_t EncyFileExists(const QString& fileName);

// The path of the temporary copy of a stored file ("" when there is none): made on first
// request when the repository holds the file, or (with `create`) as a fresh file when it does
// not; with `refresh` an existing copy is renewed from the repository first.
QString GetEncyFileCopy(const QString& fileName, bool create, bool refresh);

// Writes back every changed copy and deletes all copies.
void CloseAllEncyFileCopies();

}  // namespace qx::native
