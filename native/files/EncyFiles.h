#pragma once
// Files stored in the open encyclopedia (through the engine's database calls), and the
// temporary copies that stand for the "///Encyclopedia" locations of the file-location list
// while a repository is open. Changed copies are written back on request, when the repository
// is closed and when the library unloads.
#include "native/files/StringKeyedList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qx::native {

struct EncyFileCopy {
  QString Name;      // repository file name, lower-cased
  QString CopyPath;  // the temporary copy, "" when there is none
  // What the copy held when it was made or last written back (a hash of its bytes, so that a
  // change within the same second is still seen); "" for a copy that is to be made.
  QByteArray DateStamp;
};

class EncyFileCopies : public StringKeyedList<EncyFileCopy> {};

// Results of the repository file operations.
inline constexpr std::int32_t kEncyOk = 0;
inline constexpr std::int32_t kEncyFailed = -1;
inline constexpr std::int32_t kEncyExists = -2;
inline constexpr std::int32_t kEncyNotStored = -3;
inline constexpr std::int32_t kEncyNoCopy = static_cast<std::int32_t>(0x80004005u);  // E_FAIL

// The location code when the file is stored in the open repository, else 0.
std::int32_t EncyFileExists(const QString& fileName);

// Writes the stored file to a disk path: 0, -3 (not stored) or -1.
std::int32_t ExportEncyFile(const QString& reposFileName, const QString& targetPath);

// Stores a disk file under a repository path: 0, -2 (stored already and no overwrite),
// -3 (source missing) or -1.
std::int32_t ImportEncyFile(const QString& sourcePath, const QString& reposPath, bool overwrite);

// The stored file's bytes: 0, -3 (not stored) or -1.
std::int32_t ReadEncyFile(const QString& reposFileName, QByteArray* data);

// Stores the bytes as the repository file: 1 on success, else 0.
std::int32_t WriteEncyFile(const QString& reposFileName, const QByteArray& data);

// The path of the temporary copy of a stored file ("" when there is none). The first request
// exports the file into the copies folder when the repository holds it, or (with `create`)
// names a fresh file there when it does not. With `refresh` an existing copy without unsaved
// changes is exported again at its recorded path; when that fails the copy is dropped and ""
// is returned, so that nothing is written into a stale or missing copy.
QString GetEncyFileCopy(const QString& fileName, bool create, bool refresh);

// Writes a changed copy back: 0 (unchanged or written), the engine's non-zero result, or
// E_FAIL when the name ("" = "qxmodeler.ini") has no copy. When another client changed the
// stored file since the copy was made, the stored file is kept: the copy's changes are saved
// beside it in the copies folder as "<name>~conflict<ext>" (numbered when taken), both names
// are logged, the copy is renewed from the store, and the result is -1.
std::int32_t UpdateEncyFile(const QString& fileName);
// The OR of UpdateEncyFile over every copy.
std::int32_t UpdateEncyFiles();
// Writes the copy back, deletes it and forgets it; always 0.
std::int32_t CloseEncyFile(const QString& fileName);
// Closes every copy.
void CloseAllEncyFileCopies();

}  // namespace qx::native
