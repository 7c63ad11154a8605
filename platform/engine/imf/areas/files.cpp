// The IMF engine object: files stored in the encyclopedia. Stored names are repository keys
// (case-insensitive, "\" separates folders), never disk paths; the disk side of an export or
// import is the path the caller names.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/StoredFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
// then the zlib stream. The output is written whole or not at all.

namespace {

constexpr qint64 kMaxCompressed = qint64(1) << 30;  // what is read into memory at once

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
  } else {
    // Four zero bytes stand for an empty original; anything else must unpack to something.
    if (data != QByteArray(4, '\0')) {
      result = qUncompress(data);
      if (result.isEmpty()) return IME_PARSEERROR;
    }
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

}  // namespace qx::engine
