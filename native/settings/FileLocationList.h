#pragma once
// The file-location list: for every file (or folder) that the programs read and write by a
// bare name, the places where it may live now (Current, in order of precedence) and where
// older releases kept it (Previous, migrated from). Entries come from the built-in
// `FileLocations` document merged with the install folder's "FilePaths.xml"; locations are
// written with folder tokens ("///QXLocalAppData", ...) that are expanded on load.
#include "contracts/DefaultLocations.h"
#include "native/files/StringKeyedList.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace qx::native {

// What an unknown file name resolves to in a lookup (enuDL_...).
using enum qx::contracts::DefaultLocation;

// One Current or Previous location of an entry.
class LocationRecord {
 public:
  // Folder: a real folder; UnknownToken: a "///" token that names no folder (never a file).
  enum class Kind { Folder, Encyclopedia, UserIniFileDefined, UnknownToken };

  // `path` is the expanded folder (ending in '/') or, for a token that is not a folder, the
  // location text as written.
  LocationRecord(const QString& path, const QString& fileName, const QString& name,
                 bool writeable, bool deletePreviousIfFound);
  // Releases the location's INI cache copy (written back by its last user).
  ~LocationRecord();
  LocationRecord(const LocationRecord&) = delete;
  LocationRecord& operator=(const LocationRecord&) = delete;

  QString Path;
  QString FileName;
  QString Name;  // the owning entry's Name
  bool Writeable = false;
  bool DeletePreviousIfFound = false;
  qint16 ExistsState = 0;  // 0 not checked, 1 counts as existing, 2 checked and missing
  qint16 CacheState = 0;   // 0 not decided, 1 not cached, 2 cached
  QString CachedCopy;      // the temporary copy while CacheState is 2

  Kind kind = Kind::Folder;
  // Path with a trailing separator followed by FileName, in disk form (for folder kinds).
  QString fullPath;
  QByteArray fullPathUtf8;
  // The file the profile calls use: the cached copy while there is one, else fullPath.
  QByteArray cachedCopyUtf8;
  // Hash of the real file when the cached copy was made (see IniCache).
  QByteArray cacheSourceHash;
};

struct FileEntry {
  QString Name;  // as written: a file name, a folder name ending in '\', or "///Default"
  bool IgnoreEncyWriteableIfNotFound = false;
  std::vector<std::unique_ptr<LocationRecord>> Previous;
  std::vector<std::unique_ptr<LocationRecord>> Current;

  // True when the entry names a folder (its Name ends in a separator).
  bool isFolderEntry() const;
};

// The list, keyed by the lower-cased entry Name.
class FileLocationList : public StringKeyedList<FileEntry> {
 public:
  bool loaded = false;
};

struct EntryLookup {
  FileEntry* entry = nullptr;
  LocationRecord* writeLocation = nullptr;
};

// The location tokens and what they expand to.
inline constexpr char kEncyclopediaToken[] = "///Encyclopedia";
inline constexpr char kUserIniFileDefinedToken[] = "///UserIniFileDefined";

// A location text whose first three characters are not "///" is returned unchanged and is
// known. Otherwise the token (up to the first separator) is matched ignoring case; a folder
// token gives its folder ending in '/', followed by the rest of the text with a trailing '/';
// an unknown token (also "///Encyclopedia" and "///UserIniFileDefined") gives the token
// itself and is not known.
QString ExpandLocationToken(const QString& location, bool* known = nullptr);

bool IsEncyLocation(const QString& path);
bool IsUserIniLocation(const QString& path);

// A new location for an entry: the location text is expanded when its token is known.
std::unique_ptr<LocationRecord> MakeLocationRecord(const QString& location,
                                                   const QString& fileName,
                                                   const QString& entryName, bool writeable,
                                                   bool deletePreviousIfFound);

// The entry of a file name (ignoring case, loading the list first) and its write location.
// An unknown name gets a copy of "///Default" (mode 1), the "UserData\" entry (mode 2) or
// nothing (mode 0). When the write location's file is missing, the file is migrated from
// the entry's Previous locations first.
EntryLookup GetFileLocationEntry(const QString& fileName, int mode);

// The entry of a file name without creating one and without migration (null when none).
FileEntry* FindFileLocationEntry(const QString& fileName);

// The first Current location that is writeable and usable, or null.
LocationRecord* ResolveEntryLocation(const FileEntry& entry);

// True when the file is at the folder (a path or a location text).
bool FileExistsAt(const QString& folder, const QString& fileName);

// Copies the file (or folder) from the first Previous location that has it to the write
// location, deleting the source when that location says so.
void MigrateFromPreviousLocations(FileEntry& entry);

}  // namespace qx::native
