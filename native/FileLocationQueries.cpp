#include "FileLocationQueries.h"

#include "LibraryState.h"
#include "SettingsStore.h"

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
  cache.Add(key, std::make_unique<QString>(folder));
  return folder;
}

}  // namespace qx::native
