#include "utils/pictures/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace qx::utils {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

QString openError(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

QString archiveError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

}  // namespace

bool isSafeZipEntryName(const QString& name) {
  if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\')) return false;
  if (name.size() >= 2 && name.at(1) == u':') return false;
  const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
  return !parts.contains(QStringLiteral(".."));
}

QString extractZipFile(const QString& archivePath, const QString& folder) {
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
  if (!archive) return QStringLiteral("The archive %1 cannot be opened: %2").arg(archivePath, openError(code));

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  QStringList names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), 0);
    if (!raw) return QStringLiteral("The archive %1 cannot be read: %2").arg(archivePath, archiveError(archive.get()));
    const QString name = QString::fromUtf8(raw);
    if (!isSafeZipEntryName(name))
      return QStringLiteral("The archive %1 holds an entry outside its folder: %2").arg(archivePath, name);
    names << QString(name).replace(u'\\', u'/');
  }

  const QDir target(folder);
  for (zip_int64_t i = 0; i < count; ++i) {
    const QString& name = names.at(qsizetype(i));
    const QString path = target.filePath(name);
    if (name.endsWith(u'/')) {
      if (!QDir().mkpath(path)) return QStringLiteral("The folder %1 cannot be created.").arg(path);
      continue;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
      return QStringLiteral("The folder for %1 cannot be created.").arg(path);
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
    if (!entry) return QStringLiteral("The entry %1 cannot be read: %2").arg(name, archiveError(archive.get()));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return QStringLiteral("The file %1 cannot be written: %2").arg(path, out.errorString());
    char buffer[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
      if (n < 0)
        return QStringLiteral("The entry %1 cannot be read: %2")
            .arg(name, QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry.get()))));
      if (n == 0) break;
      if (out.write(buffer, n) != n) return QStringLiteral("The file %1 cannot be written: %2").arg(path, out.errorString());
    }
  }
  return QString();
}

}  // namespace qx::utils
