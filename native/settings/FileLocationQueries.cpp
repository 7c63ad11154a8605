/*
 * Resolves settings file names to places on disk, drawing on the file-location list and on the
 * folders recorded in "FileLocations.ini". ResolveFileLocation asks the list first and falls back
 * to the recorded folder when the list yields no text. Folder reads for user-defined locations go
 * through a cache in the library state, keyed by the lower-cased name, which StoreFileLocation
 * keeps in step with what it writes. INI keys are escaped the same way on reading and writing, so
 * a stored record can be found again.
 */
#include "native/settings/FileLocationQueries.h"

#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationDocument.h"
#include "native/settings/FileLocationList.h"
#include "native/files/FolderService.h"
#include "native/settings/LibrarySettings.h"
#include "native/settings/LibraryState.h"
#include "native/settings/SettingsStore.h"

#include "platform/win/Paths.h"

#include <memory>

namespace qx::native {

namespace {

constexpr int kFolderBufferSize = 2048;

// The folder recorded for a file name in "File Paths" of "FileLocations.ini" ("" when none).
// Short and long path forms are the same here, so the text is used as recorded.
QString recordedFolder(const QString& fileName) {
  char buffer[kFolderBufferSize] = {};
  ReadSettingValue("FileLocations.ini", "File Paths", EscapeIniKey(fileName).toUtf8().constData(),
                   "", buffer, kFolderBufferSize, nullptr);
  return QString::fromUtf8(buffer);
}

}  // namespace

// An INI line splits at "=" and a leading "[" opens a section, so neither may stand in a key:
// "a=b[1].ini" becomes "a<Equals>b<OpenSquareBrackets>1].ini".
QString EscapeIniKey(const QString& text) {
  QString escaped = text;
  escaped.replace(u'=', QStringLiteral("<Equals>"));
  escaped.replace(u'[', QStringLiteral("<OpenSquareBrackets>"));
  return escaped;
}

QString GetUserIniFolder(const QString& fileName, bool refresh) {
  UserIniFolders& cache = libraryState().userIniFolders;
  const QString key = fileName.toLower();
  if (refresh) cache.Remove(key);
  if (const QString* cached = cache.Lookup(key)) return *cached;
  const QString folder = recordedFolder(fileName);
  // An empty folder is cached too, so a name without a record is not read again until a refresh, a
  // store or the emptying of the cache.
  cache.Add(key, std::make_unique<QString>(folder));
  return folder;
}

QString ResolveFileLocation(const QString& fileName, bool /*shortPath*/, bool skipList,
                            bool* isEncyFile, int mode) {
  if (isEncyFile) *isEncyFile = false;
  const QString name = fileName.isEmpty() ? QString::fromLatin1(kDefaultSettingsFile) : fileName;
  QString result;
  if (!skipList) {
    const EntryLookup lookup = GetFileLocationEntry(name, mode);
    if (lookup.entry && lookup.writeLocation) {
      const LocationRecord& location = *lookup.writeLocation;
      switch (location.kind) {
        case LocationRecord::Kind::UserIniFileDefined:
          result = GetUserIniFolder(lookup.entry->Name, false);
          break;
        case LocationRecord::Kind::Encyclopedia:
          // With the repository closed the result stays empty, and the recorded folder below is
          // used instead.
          if (EncyIsOpen()) {
            result = GetEncyFileCopy(location.FileName, true, false);
            if (isEncyFile) *isEncyFile = true;
          }
          break;
        case LocationRecord::Kind::Folder:
          result = location.fullPath;
          break;
        case LocationRecord::Kind::UnknownToken:
          break;
      }
    }
  }
  if (result.isEmpty()) result = recordedFolder(name);
  return result;
}

std::int32_t StoreFileLocation(const QString& fileName, const std::optional<QString>& folder) {
  const QByteArray key = EscapeIniKey(fileName).toUtf8();
  // Held in a local so that the pointer passed to the write stays valid; an empty folder writes an
  // empty value, whereas no folder passes null.
  const QByteArray value = folder ? folder->toUtf8() : QByteArray();
  const std::int32_t written = WriteSettingValue("FileLocations.ini", "File Paths", key.constData(),
                                                 folder ? value.constData() : nullptr);
  UserIniFolders& cache = libraryState().userIniFolders;
  const QString cacheKey = fileName.toLower();
  cache.Remove(cacheKey);
  // A deleted record is cached as an empty folder, so the next GetUserIniFolder answers "" without
  // reading the file.
  cache.Add(cacheKey, std::make_unique<QString>(folder.value_or(QString())));
  return written;
}

QString ReadApplicationFileLocationList(const QString& fileName, bool previous) {
  const FileEntry* entry = FindFileLocationEntry(fileName);
  if (!entry) return QString();
  QStringList items;
  for (const auto& location : previous ? entry->Previous : entry->Current) {
    QString folder = location->Path;
    if (location->kind == LocationRecord::Kind::UserIniFileDefined) {
      // Without a defined folder the location keeps its token text.
      const QString defined = GetUserIniFolder(entry->Name, false);
      if (!defined.isEmpty()) folder = defined;
    }
    if (folder.isEmpty()) continue;
    // Disk folders end in '/'; a token that names no folder is followed by '\'.
    const bool token = folder.startsWith(QLatin1String("///"));
    // For "a.ini" in "/data/" and in the repository, the joined list is
    // "/data/a.ini|///Encyclopedia\a.ini".
    items.append((token ? folder + u'\\' : withTrailingSeparator(folder)) + location->FileName);
  }
  return items.join(u'|');
}

QString ReadQXZWProfilePath() {
  if (ReadProfilePathFromInstallFolder(QStringLiteral("UseRoamingProfile"))
          .compare(u"true", Qt::CaseInsensitive) == 0)
    return QString();
  return ReadProfilePathFromInstallFolder(QStringLiteral("Location"));
}

}  // namespace qx::native
