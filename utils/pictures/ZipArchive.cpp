#include "utils/pictures/ZipArchive.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/OnDemandLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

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
  X(zip_fopen_index) X(zip_fread) X(zip_fclose)             \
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


// ---- the archive's directory, read by itself --------------------------------------------------
// libzip chooses among several end records by its own measure, so two readers of one archive
// may see two different sets of entries. Before an archive is unpacked its directory is read
// here as well, strictly: exactly one end record that points at a central directory, every
// entry's local header agreeing with its central one, no two entries' data overlapping; the
// entries libzip lists must then be these, so that what is checked is what is unpacked.

struct DirectoryEntry {
  QByteArray name;  // as stored
  quint8 system = 0;  // the "made by" system
  quint32 external = 0;  // external attributes
  quint16 flags = 0, method = 0;
  quint32 crc = 0;
  quint64 compressed = 0, size = 0, offset = 0;
  quint64 end = 0;  // where the entry's data ends
};

quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint64 le64(const char* p) { return qFromLittleEndian<quint64>(p); }

QByteArray readAt(QFile& file, quint64 offset, qint64 length) {
  if (!file.seek(qint64(offset))) return {};
  return file.read(length);
}

// The sizes and offset a central header leaves to its 64-bit extra field (id 1), in its order.
void applyZip64Extra(const QByteArray& extra, DirectoryEntry& e, bool sizeMarked, bool compressedMarked, bool offsetMarked) {
  for (qsizetype at = 0; at + 4 <= extra.size();) {
    const quint16 id = le16(extra.constData() + at), length = le16(extra.constData() + at + 2);
    const qsizetype data = at + 4;
    if (data + length > extra.size()) return;
    if (id == 1) {
      qsizetype field = data;
      const auto take = [&](quint64& value) {
        if (field + 8 > data + length) return;
        value = le64(extra.constData() + field);
        field += 8;
      };
      if (sizeMarked) take(e.size);
      if (compressedMarked) take(e.compressed);
      if (offsetMarked) take(e.offset);
      return;
    }
    at = data + length;
  }
}

// "" with the entries of the archive's one central directory, else why the directory is not
// one that every reader reads alike.
QString readDirectory(const QString& path, QList<DirectoryEntry>* entries) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("it cannot be read");
  const quint64 fileSize = quint64(file.size());
  constexpr qint64 kEndRecord = 22, kMostComment = 65535;
  const quint64 tailStart = fileSize > quint64(kEndRecord + kMostComment) ? fileSize - quint64(kEndRecord + kMostComment) : 0;
  const QByteArray tail = readAt(file, tailStart, qint64(fileSize - tailStart));
  // Every record a reader could take for the end of the archive: its fields fit the file and
  // name a central directory that starts with an entry's signature (or an empty one).
  qsizetype found = -1;
  int records = 0;
  for (qsizetype at = tail.indexOf("PK\x05\x06"); at >= 0; at = tail.indexOf("PK\x05\x06", at + 1)) {
    if (at + kEndRecord > tail.size()) break;
    const char* r = tail.constData() + at;
    const quint64 position = tailStart + quint64(at);
    const quint16 disk = le16(r + 4), cdDisk = le16(r + 6), onDisk = le16(r + 8), count = le16(r + 10);
    const quint32 cdSize = le32(r + 12), cdOffset = le32(r + 16);
    const quint16 comment = le16(r + 20);
    if (disk != 0 || cdDisk != 0 || onDisk != count) continue;
    if (position + quint64(kEndRecord) + comment > fileSize) continue;
    if (quint64(cdOffset) + cdSize > position) continue;
    if (count == 0 ? cdSize != 0 : readAt(file, cdOffset, 4) != QByteArrayLiteral("PK\x01\x02")) continue;
    ++records;
    found = at;
  }
  if (records == 0) return QStringLiteral("it has no end record that names its central directory");
  if (records > 1) return QStringLiteral("it holds %1 end records").arg(records);
  const char* r = tail.constData() + found;
  const quint16 count = le16(r + 10);
  const quint32 cdSize = le32(r + 12), cdOffset = le32(r + 16);
  const QByteArray cd = readAt(file, cdOffset, cdSize);
  if (cd.size() != qsizetype(cdSize)) return QStringLiteral("its central directory cannot be read");
  qsizetype at = 0;
  for (quint16 i = 0; i < count; ++i) {
    if (at + 46 > cd.size() || cd.mid(at, 4) != QByteArrayLiteral("PK\x01\x02"))
      return QStringLiteral("its central directory holds fewer entries than its end record says");
    const char* h = cd.constData() + at;
    DirectoryEntry e;
    e.system = quint8(le16(h + 4) >> 8);
    e.flags = le16(h + 8);
    e.method = le16(h + 10);
    e.crc = le32(h + 16);
    e.compressed = le32(h + 20);
    e.size = le32(h + 24);
    const quint16 nameLength = le16(h + 28), extraLength = le16(h + 30), commentLength = le16(h + 32);
    e.external = le32(h + 38);
    e.offset = le32(h + 42);
    if (at + 46 + nameLength + extraLength + commentLength > cd.size())
      return QStringLiteral("an entry of its central directory runs past it");
    e.name = cd.mid(at + 46, nameLength);
    applyZip64Extra(cd.mid(at + 46 + nameLength, extraLength), e, e.size == 0xFFFFFFFFu, e.compressed == 0xFFFFFFFFu,
                    e.offset == 0xFFFFFFFFu);
    at += 46 + nameLength + extraLength + commentLength;

    // The local header: the same name and method, and, unless the sizes follow the data, the
    // same check sum and sizes.
    const QByteArray local = readAt(file, e.offset, 30);
    if (local.size() != 30 || !local.startsWith("PK\x03\x04"))
      return QStringLiteral("the entry %1 has no local header where its central one says").arg(QString::fromUtf8(e.name));
    const char* l = local.constData();
    const quint16 localFlags = le16(l + 6), localNameLength = le16(l + 26), localExtraLength = le16(l + 28);
    const quint32 localCompressed = le32(l + 18), localSize = le32(l + 22);
    const bool sizesAfter = (localFlags & 0x08) != 0;
    const bool disagree =
        le16(l + 8) != e.method || readAt(file, e.offset + 30, localNameLength) != e.name ||
        (!sizesAfter && (le32(l + 14) != e.crc || (localCompressed != 0xFFFFFFFFu && localCompressed != e.compressed) ||
                         (localSize != 0xFFFFFFFFu && localSize != e.size)));
    if (disagree)
      return QStringLiteral("the local and central headers of the entry %1 disagree").arg(QString::fromUtf8(e.name));
    e.end = e.offset + 30 + localNameLength + localExtraLength + e.compressed;
    if (e.end > cdOffset) return QStringLiteral("the entry %1 runs into the central directory").arg(QString::fromUtf8(e.name));
    entries->append(e);
  }
  // No two entries' data overlap.
  QList<const DirectoryEntry*> byOffset;
  for (const DirectoryEntry& e : *entries) byOffset << &e;
  std::sort(byOffset.begin(), byOffset.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) { return a->offset < b->offset; });
  for (qsizetype k = 1; k < byOffset.size(); ++k)
    if (byOffset[k]->offset < byOffset[k - 1]->end)
      return QStringLiteral("the entries %1 and %2 overlap")
          .arg(QString::fromUtf8(byOffset[k - 1]->name), QString::fromUtf8(byOffset[k]->name));
  return QString();
}

// Whether the entry carries the mode of a symbolic link (archives made on Unix keep the mode in
// the upper half of the external attributes).
bool isLinkEntry(const DirectoryEntry& e) { return e.system == ZIP_OPSYS_UNIX && ((e.external >> 16) & S_IFMT) == S_IFLNK; }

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
  // The entries are checked as this reading of the directory gives them, and unpacked only
  // when libzip reads the same.
  QList<DirectoryEntry> directory;
  if (const QString why = readDirectory(archivePath, &directory); !why.isEmpty())
    return QStringLiteral("The archive %1 is refused: %2.").arg(archivePath, why);
  const zip_int64_t count = zipLibrary().zip_get_num_entries(archive.get(), 0);
  if (count > limits.entries)
    return QStringLiteral("The archive %1 is refused: it holds %2 entries, more than the %3 one archive may hold.")
        .arg(archivePath)
        .arg(count)
        .arg(limits.entries);
  const QString twoWays = QStringLiteral("The archive %1 is refused: its entries read differently by its two headers.").arg(archivePath);
  if (count != directory.size()) return twoWays;
  QStringList names;
  quint64 declared = 0;  // the unpacked size the entries give
  for (zip_int64_t i = 0; i < count; ++i) {
    const DirectoryEntry& e = directory.at(qsizetype(i));
    const char* stored = zipLibrary().zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
    const char* raw = zipLibrary().zip_get_name(archive.get(), zip_uint64_t(i), 0);
    if (!raw || !stored) return QStringLiteral("The archive %1 cannot be read: %2").arg(archivePath, archiveError(archive.get()));
    zip_stat_t stat;
    if (zipLibrary().zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
      return QStringLiteral("The archive %1 cannot be read: %2").arg(archivePath, archiveError(archive.get()));
    if (QByteArray(stored) != e.name || !(stat.valid & ZIP_STAT_SIZE) || stat.size != e.size ||
        !(stat.valid & ZIP_STAT_COMP_SIZE) || stat.comp_size != e.compressed)
      return twoWays;
    const QString name = QString::fromUtf8(raw);
    if (!isSafeZipEntryName(name))
      return QStringLiteral("The archive %1 holds an entry outside its folder: %2").arg(archivePath, name);
    if (isLinkEntry(e)) return QStringLiteral("The archive %1 holds a symbolic link: %2").arg(archivePath, name);
    declared += std::min<quint64>(e.size, quint64(limits.unpackedBytes) + 1);  // no overflow
    if (declared > quint64(limits.unpackedBytes)) return tooLarge();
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
