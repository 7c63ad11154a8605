/*
 * Gives callers that hold only a numeric control block and C strings access to the files stored in
 * the open encyclopedia. A call that takes a control block first resolves it to an Encyclopedia,
 * then checks its arguments, and then works through files(). Errors of the store arrive as an
 * Error and leave as one of the DbioResult numbers. The export fills its in/out text buffers last,
 * once the disk file is committed, so a failed export leaves the caller's texts as they were.
 */
#include "platform/engine/QxDbio.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/StoredFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace qx::engine {
namespace {

Encyclopedia* encyclopediaOf(qint32 controlBlock) { return EngineState::instance().encyclopediaOf(controlBlock); }

// Reads a caller's text: at most kDbioBufferSize - 1 bytes before the NUL. A longer text is
// refused rather than cut, so that a cut name never finds or writes another file.
bool readText(const char* text, QString* out) {
  // The scan stops after kDbioBufferSize bytes, so a text without a NUL is not read past its
  // buffer. With the size at 2049, a text of 2048 bytes passes and a scan that reaches 2049 is
  // refused.
  const size_t length = strnlen(text, kDbioBufferSize);
  if (length >= size_t(kDbioBufferSize)) return false;
  *out = QString::fromUtf8(text, qsizetype(length));
  return true;
}

// Has no bound of its own: the caller must have checked that the text is shorter than
// kDbioBufferSize, which leaves room for the NUL.
void writeText(char* buffer, const QByteArray& utf8) {
  std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
  buffer[utf8.size()] = '\0';
}

// Codes without a case of their own, such as InvalidValue, come out as kDbioDatabaseError.
qint32 resultOf(const Error& e) {
  switch (e.code) {
    case ErrorCode::None: return kDbioOk;
    case ErrorCode::NotStored: return kDbioNotStored;
    case ErrorCode::BadName: return kDbioBadName;
    case ErrorCode::Io: return kDbioIoError;
    default: return kDbioDatabaseError;
  }
}

// Disk paths from callers may use either separator.
QString diskPath(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

// Accepts a folder that ends in either separator. "C:\in" with "a.txt" gives "C:\in/a.txt"; the
// caller passes the result through diskPath(), which evens out the mixture.
QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

void fillInfo(EncyFileInfo* info, const StoredFile& file) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->size = qint32(file.size);
  info->version = file.version;
  info->time32 = file.time32;
  info->workspaceId = file.workspaceId;
  const QByteArray date = file.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
  // At most 19 of the 20 bytes are copied, exactly the length of the format, and the memset above
  // has already put the closing NUL in place.
  std::memcpy(info->date, date.constData(), size_t(std::min<qsizetype>(date.size(), sizeof info->date - 1)));
}

}  // namespace

qint32 QXDBIO_GetControlBlock() { return EngineState::instance().controlBlock(); }

qint32 QXDBIO_EncyFileExists_Where(qint32 controlBlock, const char* name, qint32* locationCode) {
  // Set before any check, so that each early return below leaves a defined location.
  if (locationCode) *locationCode = kDbioLocationNone;
  Encyclopedia* ency = encyclopediaOf(controlBlock);
  QString stored;
  if (!ency || !name || !readText(name, &stored)) return 0;
  if (!ency->files().exists(stored)) return 0;
  if (locationCode) *locationCode = kDbioLocationEncyclopedia;
  return 1;
}

qint32 QXDBIO_EncyFileExport(qint32 controlBlock, const char* reposName, char* targetName, char* targetFolder) {
  Encyclopedia* ency = encyclopediaOf(controlBlock);
  if (!ency) return kDbioBadControlBlock;
  if (!reposName || !targetName || !targetFolder) return kDbioBadArgument;
  QString stored, name, folder;
  if (!readText(reposName, &stored) || !isSafeStoredName(stored)) return kDbioBadName;
  if (!readText(targetName, &name) || !readText(targetFolder, &folder)) return kDbioBadTarget;

  Error e;
  const std::optional<StoredFile> file = ency->files().info(stored, &e);
  if (!file) return resultOf(e);
  // The row's own spelling names the file; it may have been written by other tools.
  if (!isSafeStoredName(file->name)) return kDbioBadName;
  // The default name needs the row found above, because it follows the row's spelling and not the
  // caller's.
  if (name.isEmpty()) name = storedNameLeaf(file->name);
  if (!isBareFileName(name) || folder.isEmpty()) return kDbioBadTarget;

  // The absolute form is both the folder written to and the text handed back. An empty folder had
  // to be refused before this, since QDir takes it as the current directory.
  const QString diskFolder = QDir::cleanPath(QDir(diskPath(folder)).absolutePath());
  const QByteArray outName = name.toUtf8();
  const QByteArray outFolder = diskFolder.toUtf8();
  // Checked in UTF-8 bytes and ahead of the write: a file whose name or folder does not fit the
  // caller's buffers is not written at all.
  if (outName.size() >= kDbioBufferSize || outFolder.size() >= kDbioBufferSize) return kDbioBadTarget;

  QByteArray data;
  if (!ency->files().read(file->name, &data, &e)) return resultOf(e);
  // QSaveFile writes to a temporary file and puts it in place at commit(), so an existing file of
  // that name stays whole if anything before that fails.
  QSaveFile out(QDir(diskFolder).filePath(name));
  if (!out.open(QIODevice::WriteOnly)) return kDbioIoError;
  if (out.write(data) != data.size()) {
    out.cancelWriting();
    return kDbioIoError;
  }
  if (!out.commit()) return kDbioIoError;

  writeText(targetName, outName);
  writeText(targetFolder, outFolder);
  return kDbioOk;
}

qint32 QXDBIO_EncyFileImport(qint32 controlBlock, const char* srcName, const char* srcFolder, const char* reposName,
                             const char* reposFolder) {
  Encyclopedia* ency = encyclopediaOf(controlBlock);
  if (!ency) return kDbioBadControlBlock;
  if (!srcName || !reposName) return kDbioBadArgument;
  QString sourceName, sourceFolder, storedName, storedFolder;
  if (!readText(srcName, &sourceName) || (srcFolder && !readText(srcFolder, &sourceFolder))) return kDbioBadArgument;
  if (!readText(reposName, &storedName) || (reposFolder && !readText(reposFolder, &storedFolder))) return kDbioBadName;

  if (!storedFolder.isEmpty() && !storedFolder.endsWith(QLatin1Char('\\')) && !storedFolder.endsWith(QLatin1Char('/')))
    storedFolder += QLatin1Char('\\');
  const QString stored = storedFolder + storedName;
  // The joined name is checked rather than its two parts, so a ".." or a leading separator is
  // caught whichever argument brought it.
  if (!isSafeStoredName(stored)) return kDbioBadName;

  const QString source = diskPath(joinPath(sourceFolder, sourceName));
  if (sourceName.isEmpty() || !QFileInfo(source).isFile()) return kDbioSourceMissing;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return kDbioIoError;
  const QByteArray data = in.readAll();
  // readAll() returns what it got even when reading broke off; error() is what tells a partial
  // file from a complete one.
  if (in.error() != QFileDevice::NoError) return kDbioIoError;

  Error e;
  return ency->files().write(stored, data, &e) ? kDbioOk : resultOf(e);
}

qint32 QXDBIO_EncyFileRead_Old(qint32 controlBlock, const char* reposName, char* buffer, qint32* size,
                               EncyFileInfo* info, qint32 callConstant) {
  Encyclopedia* ency = encyclopediaOf(controlBlock);
  if (!ency) return kDbioBadControlBlock;
  // Checked before the pointers are used, since shifted arguments would make them meaningless.
  if (callConstant != kEncyFileReadCall) return kDbioBadCallConstant;
  if (!reposName || !size) return kDbioBadArgument;
  QString stored;
  if (!readText(reposName, &stored)) return kDbioBadName;

  Error e;
  const std::optional<StoredFile> file = ency->files().info(stored, &e);
  if (!file) return resultOf(e);
  // The size query is answered from the file's record alone, without reading the data.
  if (!buffer) {
    *size = qint32(file->size);
    fillInfo(info, *file);
    return kDbioOk;
  }
  if (*size < 0) return kDbioBadArgument;
  QByteArray data;
  if (!ency->files().read(stored, &data, &e)) return resultOf(e);
  // Compared with the data just read, not with the record's size. For 500 bytes and a capacity of
  // 200, *size becomes 500 and the buffer stays untouched.
  if (data.size() > *size) {
    *size = qint32(data.size());
    return kDbioBufferTooSmall;
  }
  std::memcpy(buffer, data.constData(), size_t(data.size()));
  *size = qint32(data.size());
  fillInfo(info, *file);
  return kDbioOk;
}

qint32 QXDBIO_EncyFileWrite_Old(qint32 controlBlock, const char* reposName, const char* data, qint32 length,
                                qint32 callConstant) {
  Encyclopedia* ency = encyclopediaOf(controlBlock);
  if (!ency) return kDbioBadControlBlock;
  if (callConstant != kEncyFileWriteCall) return kDbioBadCallConstant;
  // Null data is accepted with length 0, which stores an empty file.
  if (!reposName || length < 0 || (!data && length > 0)) return kDbioBadArgument;
  QString stored;
  if (!readText(reposName, &stored)) return kDbioBadName;
  Error e;
  return ency->files().write(stored, QByteArray(data, length), &e) ? kDbioOk : resultOf(e);
}

}  // namespace qx::engine
