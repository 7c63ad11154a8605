#include "utils/pictures/ZipArchive.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/OnDemandLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace qx::utils {

QX_REGISTER_CLASS(ZipUtils, "QX.NET.Utils.ZipUtils")

namespace {

// libzip is opened when an archive is first packed or unpacked: most runs never touch one.
#define QX_ZIP_FUNCTIONS(X)                                                                      \
  X(zip_open) X(zip_close) X(zip_discard) X(zip_strerror) X(zip_get_num_entries) X(zip_get_name) \
  X(zip_file_get_external_attributes) X(zip_fopen_index) X(zip_fread) X(zip_fclose)             \
  X(zip_file_get_error) X(zip_dir_add) X(zip_source_file) X(zip_source_free) X(zip_file_add)   \
  X(zip_error_init_with_code) X(zip_error_strerror) X(zip_error_fini) X(zip_stat_index)

struct ZipLibrary {
  QX_ZIP_FUNCTIONS(QX_ON_DEMAND_MEMBER)
  QString error;  // why the library cannot be used; "" when it can
};

const ZipLibrary& zipLibrary() {
  static const ZipLibrary library = qx::com::openOnDemand<ZipLibrary>(
      QX_ZIP_SONAME, [](qx::com::OnDemandLibrary& library, ZipLibrary& table) { QX_ZIP_FUNCTIONS(QX_ON_DEMAND_RESOLVE) });
  return library;
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zipLibrary().zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zipLibrary().zip_fclose(file); }
};

QString openError(int code) {
  zip_error_t error;
  zipLibrary().zip_error_init_with_code(&error, code);
  const QString text = QString::fromUtf8(zipLibrary().zip_error_strerror(&error));
  zipLibrary().zip_error_fini(&error);
  return text;
}

QString archiveError(zip_t* archive) { return QString::fromUtf8(zipLibrary().zip_strerror(archive)); }

// Whether the entry carries the mode of a symbolic link (archives made on Unix keep the mode in
// the upper half of the external attributes).
bool isLinkEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zipLibrary().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The first symbolic link on the way from the folder to the relative path (the path itself
// included), or "" when there is none.
QString linkOnTheWay(const QDir& folder, const QString& relative) {
  QString path = folder.absolutePath();
  for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    if (QFileInfo(path).isSymLink()) return path;
  }
  return QString();
}

}  // namespace

bool isSafeZipEntryName(const QString& name) {
  if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\')) return false;
  if (name.size() >= 2 && name.at(1) == u':') return false;
  const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
  return !parts.contains(QStringLiteral(".."));
}

QString extractZipFile(const QString& archivePath, const QString& folder, const ZipLimits& limits) {
  if (!zipLibrary().error.isEmpty()) return zipLibrary().error;
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zipLibrary().zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
  if (!archive) return QStringLiteral("The archive %1 cannot be opened: %2").arg(archivePath, openError(code));

  const auto tooLarge = [&] {
    return QStringLiteral("The archive %1 is refused: it would unpack to more than %2, more than one archive may hold.")
        .arg(archivePath, QLocale::c().formattedDataSize(limits.unpackedBytes, 0));
  };
  const zip_int64_t count = zipLibrary().zip_get_num_entries(archive.get(), 0);
  if (count > limits.entries)
    return QStringLiteral("The archive %1 is refused: it holds %2 entries, more than the %3 one archive may hold.")
        .arg(archivePath)
        .arg(count)
        .arg(limits.entries);
  QStringList names;
  quint64 declared = 0;  // the unpacked size the entries give
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zipLibrary().zip_get_name(archive.get(), zip_uint64_t(i), 0);
    if (!raw) return QStringLiteral("The archive %1 cannot be read: %2").arg(archivePath, archiveError(archive.get()));
    const QString name = QString::fromUtf8(raw);
    if (!isSafeZipEntryName(name))
      return QStringLiteral("The archive %1 holds an entry outside its folder: %2").arg(archivePath, name);
    if (isLinkEntry(archive.get(), zip_uint64_t(i)))
      return QStringLiteral("The archive %1 holds a symbolic link: %2").arg(archivePath, name);
    zip_stat_t stat;
    if (zipLibrary().zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
      return QStringLiteral("The archive %1 cannot be read: %2").arg(archivePath, archiveError(archive.get()));
    if (stat.valid & ZIP_STAT_SIZE) {
      declared += std::min<quint64>(stat.size, quint64(limits.unpackedBytes) + 1);  // no overflow
      if (declared > quint64(limits.unpackedBytes)) return tooLarge();
    }
    names << QString(name).replace(u'\\', u'/');
  }

  const QDir target(folder);
  qint64 unpacked = 0;  // what has been written: an entry may hold more than it says
  for (zip_int64_t i = 0; i < count; ++i) {
    const QString& name = names.at(qsizetype(i));
    // Joined by hand: QDir::filePath takes a name that starts with ":" for a resource path and
    // returns it alone, which would then be written relative to the current folder.
    const QString path = target.absolutePath() + u'/' + name;
    if (const QString link = linkOnTheWay(target, name); !link.isEmpty())
      return QStringLiteral("The entry %1 would be written through the symbolic link %2.").arg(name, link);
    if (name.endsWith(u'/')) {
      if (!QDir().mkpath(path)) return QStringLiteral("The folder %1 cannot be created.").arg(path);
      continue;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
      return QStringLiteral("The folder for %1 cannot be created.").arg(path);
    std::unique_ptr<zip_file_t, EntryCloser> entry(zipLibrary().zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
    if (!entry) return QStringLiteral("The entry %1 cannot be read: %2").arg(name, archiveError(archive.get()));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return QStringLiteral("The file %1 cannot be written: %2").arg(path, out.errorString());
    char buffer[65536];
    for (;;) {
      const zip_int64_t n = zipLibrary().zip_fread(entry.get(), buffer, sizeof buffer);
      if (n < 0)
        return QStringLiteral("The entry %1 cannot be read: %2")
            .arg(name, QString::fromUtf8(zipLibrary().zip_error_strerror(zipLibrary().zip_file_get_error(entry.get()))));
      if (n == 0) break;
      unpacked += n;
      if (unpacked > limits.unpackedBytes) {
        out.remove();
        return tooLarge();
      }
      if (out.write(buffer, n) != n) return QStringLiteral("The file %1 cannot be written: %2").arg(path, out.errorString());
    }
  }
  return QString();
}

QString createZipFile(const QString& folder, const QString& archivePath) {
  const QFileInfo source(folder);
  if (!source.isDir()) return QStringLiteral("The folder %1 does not exist.").arg(folder);
  if (!zipLibrary().error.isEmpty()) return zipLibrary().error;
  const QDir root(source.absoluteFilePath());
  const QString archiveAbsolute = QFileInfo(archivePath).absoluteFilePath();
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zipLibrary().zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) return QStringLiteral("The archive %1 cannot be created: %2").arg(archivePath, openError(code));

  // Sorted, so that the same folder always gives the same archive.
  QStringList entries;
  QDirIterator it(root.absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info = it.nextFileInfo();
    if (info.isSymLink() || info.absoluteFilePath() == archiveAbsolute) continue;
    entries << root.relativeFilePath(info.absoluteFilePath()) + (info.isDir() ? QStringLiteral("/") : QString());
  }
  entries.sort();
  for (const QString& name : entries) {
    const QByteArray entryName = name.toUtf8();
    if (name.endsWith(u'/')) {
      if (zipLibrary().zip_dir_add(archive.get(), entryName.constData(), ZIP_FL_ENC_UTF_8) < 0)
        return QStringLiteral("The folder %1 cannot be added: %2").arg(name, archiveError(archive.get()));
      continue;
    }
    const QString path = root.absolutePath() + u'/' + name;  // (not root.filePath: see extractZipFile)
    zip_source_t* data = zipLibrary().zip_source_file(archive.get(), QFile::encodeName(path).constData(), 0, -1);
    if (!data) return QStringLiteral("The file %1 cannot be read: %2").arg(name, archiveError(archive.get()));
    if (zipLibrary().zip_file_add(archive.get(), entryName.constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
      zipLibrary().zip_source_free(data);
      return QStringLiteral("The file %1 cannot be added: %2").arg(name, archiveError(archive.get()));
    }
  }
  if (zipLibrary().zip_close(archive.get()) != 0) {
    const QString message = QStringLiteral("The archive %1 cannot be written: %2").arg(archivePath, archiveError(archive.get()));
    QFile::remove(archivePath);
    return message;
  }
  archive.release();  // closed
  return QString();
}

void ZipUtils::CreateZipFile(const QString& folder, const QString& archive) {
  errorMessage_ = createZipFile(folder, archive);
}

void ZipUtils::ExtractZipFile(const QString& archive, const QString& folder) {
  errorMessage_ = extractZipFile(archive, folder);
}

}  // namespace qx::utils
