// The IMF engine object: files stored in the encyclopedia. Stored names are repository keys
// (case-insensitive, "\" separates folders), never disk paths; the disk side of an export or
// import is the path the caller names.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/CsvReader.h"
#include "platform/engine/StoredFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

namespace qx::engine {

using namespace imf;

namespace {

FileStore* files() { return ency() ? &ency()->files() : nullptr; }

// A stored name from a name and an optional stored folder.
QString storedName(const QString& name, const QString& folder) {
  if (folder.isEmpty()) return normaliseStoredName(name);
  QString f = normaliseStoredName(folder);
  if (!f.endsWith(QLatin1Char('\\'))) f += QLatin1Char('\\');
  return f + normaliseStoredName(name);
}

qint32 storeCode(const Error& e) {
  switch (e.code) {
    case ErrorCode::NotStored: return IME_FILENOTFOUND;
    case ErrorCode::BadName: return IME_BADPARAMETER;
    default: return code(e);
  }
}

}  // namespace

qint32 ImfEngine::impl_QXFilexExists(const QString& bsFileName, const QString& bsPathName, qint32& lpRet) {
  FileStore* f = files();
  lpRet = flag(f && f->exists(storedName(bsFileName, bsPathName)));
  return f ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXFileExport(const QString& bsFileName, const QString& bsOutputFilePathName) {
  FileStore* f = files();
  if (!f) return kNoEncyclopedia;
  if (bsOutputFilePathName.trimmed().isEmpty()) return IME_INVALIDOUTPUTFILE;
  QByteArray data;
  Error err;
  if (!f->read(normaliseStoredName(bsFileName), &data, &err)) return storeCode(err);
  // Written whole or not at all.
  QSaveFile out(bsOutputFilePathName);
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) return IME_UNABLETOWRITEOUTPUT;
  return IME_OK;
}

qint32 ImfEngine::impl_QXFileImport(const QString& bsExternalFileName, const QString& bsInternalFileName) {
  FileStore* f = files();
  if (!f) return kNoEncyclopedia;
  QFile in(bsExternalFileName);
  if (!in.open(QIODevice::ReadOnly)) return IME_FILENOTFOUND;
  const QByteArray data = in.readAll();
  Error err;
  return f->write(normaliseStoredName(bsInternalFileName), data, &err) ? IME_OK : storeCode(err);
}

qint32 ImfEngine::impl_QXFileDelete(const QString& bsFileName) {
  FileStore* f = files();
  if (!f) return kNoEncyclopedia;
  Error err;
  return f->remove(normaliseStoredName(bsFileName), &err) ? IME_OK : storeCode(err);
}

qint32 ImfEngine::impl_QXFileSize(const QString& bsFileName, qint32& lpRetDataSize) {
  FileStore* f = files();
  lpRetDataSize = 0;
  if (!f) return kNoEncyclopedia;
  Error err;
  const std::optional<StoredFile> info = f->info(normaliseStoredName(bsFileName), &err);
  if (!info) return storeCode(err);
  lpRetDataSize = qint32(qMin<qint64>(info->size, INT32_MAX));
  return IME_OK;
}

qint32 ImfEngine::impl_QXFileTime(const QString& bsFileName, qint32& lplngRetTime) {
  FileStore* f = files();
  lplngRetTime = 0;
  if (!f) return kNoEncyclopedia;
  Error err;
  const std::optional<StoredFile> info = f->info(normaliseStoredName(bsFileName), &err);
  if (!info) return storeCode(err);
  lplngRetTime = info->time32;
  return IME_OK;
}

qint32 ImfEngine::impl_QXFilexOpen(const QString& bsFileName, qint32 iMode, qint32& lphFile) {
  lphFile = 0;
  FileStore* f = files();
  if (!f) return kNoEncyclopedia;
  const QString name = normaliseStoredName(bsFileName);
  if (!isSafeStoredName(name)) return IME_BADPARAMETER;
  // Mode 0 reads: the file must be there; other modes may make it.
  if (iMode == 0 && !f->exists(name)) return IME_FILENOTFOUND;
  lphFile = session().addFile(StoredFileHandle{name, iMode});
  return IME_OK;
}

qint32 ImfEngine::impl_QXFilexClose(qint32 hFile, qint32& lpRet) {
  if (!session().file(hFile)) {
    lpRet = IME_NULLHANDLE;
    return IME_NULLHANDLE;
  }
  session().removeFile(hFile);
  lpRet = 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetDGXFileCount(qint32& lpiDGXFileCountRet) {
  lpiDGXFileCountRet = 0;
  FileStore* f = files();
  if (!f) return kNoEncyclopedia;
  Error err;
  const QList<StoredFile> all = f->list(&err);
  if (err.code != ErrorCode::None) return code(err);
  for (const StoredFile& s : all)
    if (s.name.endsWith(QLatin1String(".dgx"), Qt::CaseInsensitive)) ++lpiDGXFileCountRet;
  return IME_OK;
}

// ---- compressing one disk file into another ------------------------------------------------
// The compressed form is zlib's (Qt's qCompress): the original length as four big-endian bytes,
// then the zlib stream. The output is written whole or not at all. A compressed file may unpack
// to at most what one archive may (512 MiB): a file whose length says more is refused before
// anything is unpacked, and one whose stream holds more than its length says is refused when
// the unpacking passes that length.

namespace {

constexpr qint64 kMaxCompressed = qint64(1) << 30;  // what is read into memory at once
constexpr qint64 kMostUnpackedBytes = qint64(512) * 1024 * 1024;

// The original of a compressed file's bytes: IME_OK with *out filled, IME_FILETOOLARGE, or
// IME_PARSEERROR for bytes that are no compressed file.
qint32 unpack(const QByteArray& data, QByteArray* out) {
  if (data.size() < 4) return IME_PARSEERROR;
  const quint32 length = qFromBigEndian<quint32>(data.constData());
  if (length == 0 && data.size() == 4) return IME_OK;  // an empty original
  // A zlib stream starts with two bytes that name its method (8, deflate) and check each other.
  if (data.size() < 6 || (quint8(data[4]) & 0x0F) != 8 || ((quint8(data[4]) << 8) | quint8(data[5])) % 31 != 0)
    return IME_PARSEERROR;
  if (length > kMostUnpackedBytes) return IME_FILETOOLARGE;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return IME_PARSEERROR;
  const auto end = qScopeGuard([&] { inflateEnd(&zs); });
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + 4));
  zs.avail_in = uInt(data.size() - 4);
  // In pieces, so that a length that says much of a stream that holds little costs little.
  char piece[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(piece);
    zs.avail_out = sizeof piece;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) return IME_PARSEERROR;  // damaged, or cut short (Z_BUF_ERROR)
    const qsizetype n = qsizetype(sizeof piece - zs.avail_out);
    if (out->size() + n > qsizetype(length)) return IME_FILETOOLARGE;  // more than the length given
    out->append(piece, n);
  }
  // Anything but four zero bytes must unpack to something.
  return out->isEmpty() ? IME_PARSEERROR : IME_OK;
}

qint32 transformFile(const QString& in, const QString& out, bool compress) {
  if (in.trimmed().isEmpty() || out.trimmed().isEmpty()) return IME_BADPARAMETER;
  if (QFileInfo(in).absoluteFilePath() == QFileInfo(out).absoluteFilePath()) return IME_BADPARAMETER;
  QFile source(in);
  if (!source.exists()) return IME_FILENOTFOUND;
  if (source.size() > kMaxCompressed) return IME_FILETOOLARGE;
  if (!source.open(QIODevice::ReadOnly)) return IME_FILENOTFOUND;
  const QByteArray data = source.readAll();
  QByteArray result;
  if (compress) {
    result = qCompress(data);
  } else if (const qint32 rc = unpack(data, &result); rc != IME_OK) {
    return rc;
  }
  QSaveFile target(out);
  if (!target.open(QIODevice::WriteOnly) || target.write(result) != result.size() || !target.commit())
    return IME_UNABLETOWRITEOUTPUT;
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXCompressOneFile(const QString& inFileName, const QString& outFileName) {
  return transformFile(inFileName, outFileName, true);
}

qint32 ImfEngine::impl_QXDecompressOneFile(const QString& inFileName, const QString& outFileName) {
  return transformFile(inFileName, outFileName, false);
}

// ---- loading definitions from a CSV file --------------------------------------------------
// The first record names the columns: "Name", then properties of the type (each once). Every
// further record is one definition of the type. iReplaceOption 0 leaves definitions that exist
// as they are, 1 gives them the file's values; new ones are made. The load is one change: every
// record or none. bFreeze freezes what was loaded; bPrintItems writes a line per definition into
// the encyclopedia's log.

qint32 ImfEngine::impl_QXLoadCSVFormat(const QString& cCSVFileName, qint32 iMajorType, qint32 iMinorType,
                                       qint32 iReplaceOption, bool bFreeze, bool bPrintItems) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (iMajorType != 3) return IME_BADOBJECTCLASS;  // definitions only: diagrams carry drawings
  const Metamodel& mm = e->metamodel();
  if (!mm.type(iMajorType, iMinorType)) return IME_UNKNOWNOBJECT;
  if (iReplaceOption != 0 && iReplaceOption != 1) return IME_INVALIDVALUE;
  if (!e->isWorkspaceWritable()) return IME_NOPERMISSION;
  QFile file(cCSVFileName);
  if (cCSVFileName.trimmed().isEmpty() || !file.exists()) return IME_FILENOTFOUND;
  if (file.size() > kMaxCompressed) return IME_FILETOOLARGE;
  if (!file.open(QIODevice::ReadOnly)) return IME_FILENOTFOUND;
  QList<QStringList> records;
  QString why;
  if (!readCsv(csvFileText(file.readAll()), &records, &why)) {
    e->log(QStringLiteral("CSV load of %1 refused: %2").arg(cCSVFileName, why));
    return IME_PARSEERROR;
  }
  if (records.isEmpty()) return IME_PARSEERROR;
  // The header: Name first, then properties the type has, each once.
  const QStringList header = records.takeFirst();
  if (header.value(0).trimmed().compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0) return IME_PARSEERROR;
  QList<const MetaProperty*> columns{nullptr};
  for (qsizetype c = 1; c < header.size(); ++c) {
    const MetaProperty* p = mm.property(iMajorType, iMinorType, header[c].trimmed());
    if (!p || columns.contains(p) || ModelStore::isItemProperty(p->name)) {
      e->log(QStringLiteral("CSV load of %1 refused: column \"%2\" is no property of the type.").arg(cCSVFileName, header[c]));
      return IME_DEFNOSUCHATTR;
    }
    columns << p;
  }
  ModelStore& store = e->store();
  QList<ItemRecord> changes;
  QList<bool> made;  // by change: a new definition
  QSet<QString> names;  // folded, as the store keys them
  names.reserve(records.size());
  Error err;
  for (qsizetype r = 0; r < records.size(); ++r) {
    const QStringList& fields = records[r];
    if (fields.size() == 1 && fields[0].isEmpty()) continue;  // an empty line
    if (fields.size() != columns.size()) {
      e->log(QStringLiteral("CSV load of %1 refused: record %2 has %3 fields, the header %4.")
                 .arg(cCSVFileName).arg(r + 2).arg(fields.size()).arg(columns.size()));
      return IME_PARSEERROR;
    }
    const QString name = fields[0].trimmed();
    const QString key = foldName(name);
    if (names.contains(key)) return IME_DEFDUP;  // twice in the file
    names.insert(key);
    ItemRecord record;
    const qint32 existing = store.findByName(iMajorType, iMinorType, name);
    if (existing != 0) {
      if (iReplaceOption == 0) continue;
      if (!store.read(existing, &record, &err)) return code(err);
    } else if (!store.prepareNew(iMajorType, iMinorType, name, &record, &err)) {
      return err.code == ErrorCode::EmptyName ? IME_CREATENULLNAME : code(err, IME_DEFFINDFAILED, IME_DEFCREATEFAILED);
    }
    for (qsizetype c = 1; c < columns.size(); ++c) {
      if (!store.checkValue(*columns[c], fields[c])) return IME_INVALIDVALUE;
      record.properties.set(columns[c]->name, fields[c]);
    }
    changes << record;
    made << (existing == 0);
  }
  if (!changes.isEmpty() && !store.saveAll(changes, &err)) return code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
  for (qsizetype i = 0; i < changes.size(); ++i) {
    const ItemRecord& record = changes[i];
    if (bFreeze && !store.freezeOrCheckOut(record.item.ddId, kActionFreeze, &err)) return code(err);
    if (bPrintItems) e->log(QStringLiteral("Loaded from %1: %2").arg(cCSVFileName, record.item.name));
    if (made[i]) notifyNewObject(record.item.ddId);
  }
  return IME_OK;
}


// ---- the save file --------------------------------------------------------------------------
// Every change is saved into the encyclopedia's own file when it is made, so that file is the
// save file; a server encyclopedia has none.

qint32 ImfEngine::impl_QXGetSaveFile(QString& pbsSaveFile, qint32 cbSaveFileMax) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (cbSaveFileMax <= 0) return IME_BADPARAMETER;
  if (e->isServer()) return IME_GETSAVEFAILED;
  const QString path = e->path();
  if (path.size() > cbSaveFileMax) return IME_RETURNFILENAMETOOLONG;
  setText(pbsSaveFile, path, cbSaveFileMax);
  return IME_OK;
}

}  // namespace qx::engine
