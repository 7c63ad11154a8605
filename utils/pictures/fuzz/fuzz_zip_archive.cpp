// libFuzzer target of the ZIP unpacking: archives built from the input (entry names, contents
// and the symbolic-link mark chosen by it) and the input itself as an archive. Any archive is
// either unpacked whole into its folder or refused with a message; nothing is ever written
// outside the folder or through a link, an entry whose name leaves the folder is always
// refused, and nothing is unpacked as a symbolic link.
#include "utils/pictures/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void put32(QByteArray& out, quint32 v) { put16(out, v & 0xFFFF); put16(out, v >> 16); }

struct Entry {
  QByteArray name;
  QByteArray data;
  bool link = false;
};

// A stored (uncompressed) archive of the entries; a link entry is marked as made on Unix with
// the mode of a symbolic link, and a name is marked as UTF-8 only when it is, as archivers write
// them. (A directory whose names break their mark is one libzip may pass over for another end
// record it finds in an entry's data: the archive read would not be the one built.)
QByteArray archiveOf(const QList<Entry>& entries) {
  QByteArray out, central;
  for (const Entry& e : entries) {
    const quint32 offset = quint32(out.size());
    const quint32 crc = crc32(e.data);
    const quint32 flags = e.name.isValidUtf8() ? 0x0800 : 0;
    put32(out, 0x04034b50); put16(out, 20); put16(out, flags); put16(out, 0); put32(out, 0);
    put32(out, crc); put32(out, quint32(e.data.size())); put32(out, quint32(e.data.size()));
    put16(out, quint32(e.name.size())); put16(out, 0);
    out += e.name;
    out += e.data;
    put32(central, 0x02014b50); put16(central, 0x0314); put16(central, 20); put16(central, flags);
    put16(central, 0); put32(central, 0); put32(central, crc); put32(central, quint32(e.data.size()));
    put32(central, quint32(e.data.size())); put16(central, quint32(e.name.size())); put16(central, 0);
    put16(central, 0); put16(central, 0); put16(central, 0);
    put32(central, e.link ? (0120777u << 16) : (0100644u << 16));
    put32(central, offset);
    central += e.name;
  }
  const quint32 centralOffset = quint32(out.size());
  out += central;
  put32(out, 0x06054b50); put16(out, 0); put16(out, 0); put16(out, quint32(entries.size()));
  put16(out, quint32(entries.size())); put32(out, quint32(central.size())); put32(out, centralOffset); put16(out, 0);
  return out;
}

// Unpacks the archive into a fresh folder beside a fresh neighbour, which is the current folder
// meanwhile (so that a path taken relative to it is seen), and checks the promises.
void unpack(const QByteArray& archive, const QList<Entry>& entries) {
  QTemporaryDir scratch;
  const QString folder = scratch.filePath(QStringLiteral("target/in"));
  const QString neighbour = scratch.filePath(QStringLiteral("target/other"));
  QDir().mkpath(folder);
  QDir().mkpath(neighbour);
  const QString file = scratch.filePath(QStringLiteral("archive.zip"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size()) fail("the archive cannot be written");
  out.close();
  const QString current = QDir::currentPath();
  QDir::setCurrent(neighbour);
  const QString message = qx::utils::extractZipFile(file, folder);
  QDir::setCurrent(current);

  // Nothing beside the folder, nothing in the neighbour, no link anywhere.
  const QStringList top = QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  if (top != QStringList{QStringLiteral("archive.zip"), QStringLiteral("target")}) fail("an entry was written beside the folder");
  const QStringList near = QDir(scratch.filePath(QStringLiteral("target"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  if (near != QStringList{QStringLiteral("in"), QStringLiteral("other")}) fail("an entry was written beside the folder");
  if (!QDir(neighbour).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    fail("an entry was written into another folder");
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    if (QFileInfo(it.next()).isSymLink()) fail("an entry was unpacked as a symbolic link:", it.filePath());

  if (!message.isEmpty()) return;
  for (const Entry& e : entries) {
    const QString name = QString::fromUtf8(e.name);
    const QString cleaned = QDir::cleanPath(QString(name).replace(u'\\', u'/'));
    if (cleaned.startsWith(u'/') || cleaned == u".." || cleaned.startsWith(QStringLiteral("../")))
      fail("an entry that leaves its folder was unpacked:", name);
    if (e.link) fail("a symbolic link entry was unpacked:", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  // The input as entries: a byte of flags (bit 0: a link) and the name's length, the name, a
  // byte of the content's length, the content; at most 8 entries.
  QList<Entry> entries;
  qsizetype at = 0;
  while (at < input.size() && entries.size() < 8) {
    const quint8 head = quint8(input[at++]);
    Entry e;
    e.link = (head & 1) != 0;
    e.name = input.mid(at, head >> 1);
    at += e.name.size();
    const quint8 length = at < input.size() ? quint8(input[at++]) : 0;
    e.data = input.mid(at, length);
    at += e.data.size();
    if (e.name.contains('\0')) e.name.replace('\0', '_');
    entries << e;
  }
  unpack(archiveOf(entries), entries);
  // The input itself as an archive: opened or refused, the folder kept.
  unpack(input, {});
  (void)qx::utils::isSafeZipEntryName(QString::fromUtf8(input));
  return 0;
}
