/*
 * Works out where a named file or folder is to be written, and brings a copy over from an older
 * location when nothing is there yet. A LocationRecord sorts its path into one of four kinds when
 * it is constructed, and the later steps branch on that kind. GetFileLocationEntry loads the
 * shared list on first use, finds or makes the entry, picks the write location with
 * ResolveEntryLocation and, if nothing exists there, calls MigrateFromPreviousLocations. The list
 * in the library state owns the entries, and callers receive plain pointers into it that must not
 * outlive the entry.
 */
#include "native/settings/FileLocationList.h"

#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationDocument.h"
#include "native/settings/FileLocationQueries.h"
#include "native/files/FolderService.h"
#include "native/settings/IniCache.h"
#include "native/settings/LibraryState.h"

#include "platform/win/Paths.h"
#include "platform/win/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace qx::native {

using qx::win::endsWithSeparator;
using qx::win::toDiskPath;

namespace {

struct Token {
  const char* text;
  int folder;
};

// In the order they are recognised.
constexpr Token kFolderTokens[] = {
    {"///AppDataPath", QXSF_AppData},
    {"///CommonAppData", QXSF_COMMON_APPDATA},
    {"///LocalAppData", QXSF_LOCAL_APPDATA},
    {"///QXAppDataPath", QXSF_QXAppData},
    {"///QXCommonAppData", QXSF_QXCommonAppData},
    {"///QXLocalAppData", QXSF_QXLocalAppData},
    {"///QXInstall", QXSF_QXModelerInstallPath},
    {"///Windows", QXSF_Windows},
    {"///PersonalData", QXSF_MyDocuments},
};

// A search that fails gives -1, which would win the minimum, so the two failures are handled
// first. For "///Windows/a\\b" from 3, the slash at 10 comes before the backslash at 12 and 10 is
// returned; with no separator the result is -1.
qsizetype firstSeparator(const QString& text, qsizetype from) {
  const qsizetype back = text.indexOf(u'\\', from);
  const qsizetype slash = text.indexOf(u'/', from);
  if (back < 0) return slash;
  if (slash < 0) return back;
  return qMin(back, slash);
}

// Folder and file name of a path split at its last separator; the folder keeps it.
void splitPath(const QString& path, QString* folder, QString* name) {
  // With no separator both searches give -1: the folder is then empty and the name, taken from
  // position 0, is the whole path.
  const qsizetype last = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  *folder = last < 0 ? QString() : path.left(last + 1);
  *name = path.mid(last + 1);
}

// Copies a file over the target through a temporary file beside it, so that a failed copy
// never leaves a cut-short target.
bool copyFileOver(const QString& source, const QString& target) {
  QByteArray bytes;
  if (!qx::win::ReadSettingsFile(source, &bytes)) return false;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (out.write(bytes) != bytes.size()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

// The disk path that a location stands for in a migration: the repository copy, the file in
// the user-defined folder, or the location's own full path. "" when there is none.
QString migrationPath(const LocationRecord& location, bool target) {
  // An empty result tells the migration to leave this location out.
  switch (location.kind) {
    case LocationRecord::Kind::Encyclopedia: {
      if (!EncyIsOpen()) return QString();
      // A target gets a copy record made when needed; a source only uses what is stored.
      return GetEncyFileCopy(location.FileName, target, false);
    }
    case LocationRecord::Kind::UserIniFileDefined: {
      // The folder is looked up by the entry's name, while the file inside it carries the
      // location's own file name; the two can differ.
      const QString folder = GetUserIniFolder(location.Name, false);
      if (folder.isEmpty()) return QString();
      return withTrailingSeparator(folder) + toDiskPath(location.FileName);
    }
    case LocationRecord::Kind::UnknownToken:
      return QString();
    case LocationRecord::Kind::Folder:
      break;
  }
  return location.fullPath;
}

// A false result makes GetFileLocationEntry attempt a migration. Folder entries are looked for on
// disk only when the location is a plain folder; the other kinds count as absent.
bool writeLocationExists(const FileEntry& entry, const LocationRecord& location) {
  if (endsWithSeparator(location.Name) || entry.isFolderEntry()) {
    if (location.kind != LocationRecord::Kind::Folder) return false;
    return CheckFolderExists(location.fullPath, false);
  }
  if (location.kind == LocationRecord::Kind::Folder) {
    // The exact name first (one stat, the usual case), then a name differing only in case.
    struct stat st {};
    return ::stat(location.fullPathUtf8.constData(), &st) == 0 ||
           !qx::win::findExistingPath(location.fullPath).isEmpty();
  }
  // Path still holds the token for these kinds, and FileExistsAt resolves it. An unknown token
  // gives false.
  return FileExistsAt(location.Path, location.FileName);
}

}  // namespace

// The two special tokens must be tested before the general "///" prefix, or they would end up as
// unknown. Only a plain folder gets a fullPath; for the other kinds it stays empty, so code has to
// check the kind before using it. A path such as "///Elsewhere" becomes UnknownToken.
LocationRecord::LocationRecord(const QString& path, const QString& fileName, const QString& name,
                               bool writeable, bool deletePreviousIfFound)
    : Path(path),
      FileName(fileName),
      Name(name),
      Writeable(writeable),
      DeletePreviousIfFound(deletePreviousIfFound) {
  if (IsEncyLocation(path)) {
    kind = Kind::Encyclopedia;
  } else if (IsUserIniLocation(path)) {
    kind = Kind::UserIniFileDefined;
  } else if (path.startsWith(QLatin1String("///"))) {
    kind = Kind::UnknownToken;
  } else {
    kind = Kind::Folder;
    fullPath = withTrailingSeparator(path) + toDiskPath(fileName);
  }
  fullPathUtf8 = fullPath.toUtf8();
}

LocationRecord::~LocationRecord() { ReleaseIniCache(*this); }

bool FileEntry::isFolderEntry() const { return endsWithSeparator(Name); }

// Text without the "///" prefix is returned unchanged and counts as known. Otherwise the whole
// token up to the next separator must match, in any case. "///QXLocalAppData\\Framework" splits
// into "///QXLocalAppData" and "Framework", and the result is that folder followed by "Framework"
// and a separator. An unknown token is returned without what follows it, and `known` is set to
// false.
QString ExpandLocationToken(const QString& location, bool* known) {
  if (known) *known = true;
  if (!location.startsWith(QLatin1String("///"))) return location;
  // The search starts behind the three leading slashes, which would otherwise be found as
  // separators themselves.
  const qsizetype separator = firstSeparator(location, 3);
  const QString token = separator < 0 ? location : location.left(separator);
  for (const Token& t : kFolderTokens) {
    if (token.compare(QLatin1String(t.text), Qt::CaseInsensitive) != 0) continue;
    const QString folder = GetSpecialFolderPath(t.folder, true);
    // When the folder cannot be determined the result is empty; adding the rest would turn it into
    // a relative path.
    if (separator < 0 || folder.isEmpty()) return folder;
    return folder + withTrailingSeparator(location.mid(separator + 1));
  }
  if (known) *known = false;
  return token;
}

bool IsEncyLocation(const QString& path) {
  return path.compare(QLatin1String(kEncyclopediaToken), Qt::CaseInsensitive) == 0;
}

bool IsUserIniLocation(const QString& path) {
  return path.compare(QLatin1String(kUserIniFileDefinedToken), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<LocationRecord> MakeLocationRecord(const QString& location,
                                                   const QString& fileName,
                                                   const QString& entryName, bool writeable,
                                                   bool deletePreviousIfFound) {
  bool known = false;
  const QString expanded = ExpandLocationToken(location, &known);
  // A location whose token is not in the folder table is passed on in its original form, so the
  // constructor can still recognise the repository and user-defined tokens.
  return std::make_unique<LocationRecord>(known ? expanded : location, fileName, entryName,
                                          writeable, deletePreviousIfFound);
}

// A plain lookup: unlike GetFileLocationEntry it makes no entry, resolves no location and moves no
// files. The result is null for an unlisted name.
FileEntry* FindFileLocationEntry(const QString& fileName) {
  FileLocationList& list = libraryState().fileLocations;
  if (!list.loaded) LoadFileLocations(list);
  return list.Lookup(fileName.toLower());
}

// The mode matters only for a name that has no entry. With any mode other than the two tested
// below, such a name gives an empty result.
EntryLookup GetFileLocationEntry(const QString& fileName, int mode) {
  FileLocationList& list = libraryState().fileLocations;
  if (!list.loaded) LoadFileLocations(list);
  const QString key = fileName.toLower();
  EntryLookup result;
  result.entry = list.Lookup(key);
  if (!result.entry) {
    if (mode == enuDL_QXLocalApplicationData) {
      if (const FileEntry* defaults = list.Lookup(QStringLiteral("///default"))) {
        // A file without an entry of its own lives where "///Default" says, under its own name.
        // Existence and cache states start afresh: they belong to the file, not to the pattern.
        auto entry = std::make_unique<FileEntry>();
        entry->Name = fileName;
        // The pattern's paths were expanded when it was parsed, so records are constructed
        // directly from them.
        auto copy = [&](const auto& from, auto& to) {
          for (const auto& location : from)
            to.push_back(std::make_unique<LocationRecord>(location->Path, fileName, fileName,
                                                          location->Writeable,
                                                          location->DeletePreviousIfFound));
        };
        copy(defaults->Previous, entry->Previous);
        copy(defaults->Current, entry->Current);
        // The new entry is stored under the file's own key, so the next call for that name finds
        // it and skips this branch.
        result.entry = list.Add(key, std::move(entry));
      }
    } else if (mode == enuDL_UserData) {
      // The result is the shared folder entry itself; nothing is added for the file that was asked
      // for.
      result.entry = list.Lookup(QStringLiteral("userdata\\"));
    }
  }
  if (!result.entry) return result;
  result.writeLocation = ResolveEntryLocation(*result.entry);
  // The write location is chosen before the migration and is not resolved again afterwards.
  // Without one there is nothing to migrate to.
  if (result.writeLocation && !writeLocationExists(*result.entry, *result.writeLocation))
    MigrateFromPreviousLocations(*result.entry);
  return result;
}

// Returns the first writeable `Current` location that can be used now, or null. The answer may
// change between calls, as it depends on whether the repository is open and what it holds.
LocationRecord* ResolveEntryLocation(const FileEntry& entry) {
  for (const auto& location : entry.Current) {
    if (!location->Writeable) continue;
    switch (location->kind) {
      case LocationRecord::Kind::UserIniFileDefined:
        if (!GetUserIniFolder(entry.Name, false).isEmpty()) return location.get();
        break;
      case LocationRecord::Kind::Encyclopedia:
        // Take "BrowserTabsDefault.xml" with its built-in rows, the repository open and the file
        // not in it: the entry's flag is set, so this location is passed over and
        // "///QXLocalAppData" is returned.
        if (EncyIsOpen() &&
            (EncyFileExists(location->FileName) != 0 || !entry.IgnoreEncyWriteableIfNotFound))
          return location.get();
        break;
      case LocationRecord::Kind::Folder:
      case LocationRecord::Kind::UnknownToken:
        // Taken without a look at the disk; whether anything exists there is tested by the caller.
        return location.get();
    }
  }
  return nullptr;
}

bool FileExistsAt(const QString& folder, const QString& fileName) {
  const QString expanded = ExpandLocationToken(folder);
  if (IsEncyLocation(expanded)) return EncyIsOpen() && EncyFileExists(fileName) != 0;
  if (IsUserIniLocation(expanded)) {
    const QString defined = GetUserIniFolder(fileName, false);
    // The user-defined folder may itself be a token, hence the recursion. Refusing the
    // user-defined token as its own answer keeps that from going on without end.
    return !defined.isEmpty() && !IsUserIniLocation(defined) && FileExistsAt(defined, fileName);
  }
  if (expanded.isEmpty() || expanded.startsWith(QLatin1String("///"))) return false;
  return !qx::win::findExistingPath(withTrailingSeparator(expanded) + toDiskPath(fileName))
              .isEmpty();
}

// The first previous location that holds the file or folder ends the search, even if its copy then
// fails. With the built-in "Framework\\" rows, the folder under "///AppDataPath" is copied and
// deleted; only when it is missing is the one under "///QXInstall" tried, and that one is kept.
void MigrateFromPreviousLocations(FileEntry& entry) {
  if (entry.Previous.empty() && entry.Current.empty()) return;
  const LocationRecord* writeLocation = ResolveEntryLocation(entry);
  if (!writeLocation) return;
  const QString target = migrationPath(*writeLocation, true);
  if (target.isEmpty()) return;
  // The trailing separator of the name decides between copying a folder tree and copying one file.
  const bool folderEntry = endsWithSeparator(writeLocation->Name);

  for (const auto& previous : entry.Previous) {
    const QString source = migrationPath(*previous, false);
    if (source.isEmpty()) continue;
    if (folderEntry) {
      const QString sourceFolder = withTrailingSeparator(source);
      const QString targetFolder = withTrailingSeparator(target);
      if (!CheckFolderExists(sourceFolder, false)) continue;
      CheckFolderExists(targetFolder, true);
      // Copy and delete failures are not reported; a source is deleted only after a full copy.
      const bool copied = CopyFolder(sourceFolder, targetFolder, true);
      if (copied && previous->DeletePreviousIfFound) DeleteFolder(sourceFolder, true);
      return;
    }
    QString sourceFolder, sourceName, targetFolder, targetName;
    splitPath(source, &sourceFolder, &sourceName);
    splitPath(target, &targetFolder, &targetName);
    if (!FileExistsAt(sourceFolder, sourceName)) continue;
    CheckFolderExists(targetFolder, true);
    // A source name that matches several files only ignoring case is not guessed at: the
    // file would be deleted after the copy.
    const QString sourceFile = qx::win::findExistingPathForChange(toDiskPath(source), nullptr);
    // Returning here, instead of going on, keeps an older location from supplying the file when a
    // preferred one holds it under an unclear name.
    if (sourceFile.isEmpty()) return;
    const bool copied = copyFileOver(sourceFile, toDiskPath(target));
    if (copied && previous->DeletePreviousIfFound) QFile::remove(sourceFile);
    return;
  }
}

}  // namespace qx::native
