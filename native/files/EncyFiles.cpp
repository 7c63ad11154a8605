#include "native/files/EncyFiles.h"

#include "native/files/FolderService.h"
#include "native/files/LibraryAccess.h"

#include "platform/win/EventLog.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include "platform/engine/QxDbio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace qx::native {

using namespace qx::engine;

namespace {

const QByteArray kMissing("missing");

// A text in a buffer of the engine's size; false when it does not fit (never cut).
bool fill(char (&buffer)[kDbioBufferSize], const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  if (utf8.size() >= kDbioBufferSize) return false;
  std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
  buffer[utf8.size()] = '\0';
  return true;
}

// Folder (with its separator) and file name of a path split at its last separator.
void splitPath(const QString& path, QString* folder, QString* name) {
  const qsizetype last = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  *folder = last < 0 ? QString() : path.left(last + 1);
  *name = path.mid(last + 1);
}

QByteArray hashOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// What a copy holds now: the hash of its bytes, or "missing".
QByteArray stampOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return kMissing;
  return hashOf(file.readAll());
}

// True when the copy holds changes not yet stored. A copy that has gone from disk holds none:
// writing into its path would start a file with nothing but the new key in it.
bool hasUnsavedChanges(const EncyFileCopy& copy) {
  if (copy.CopyPath.isEmpty()) return false;
  const QByteArray now = stampOf(copy.CopyPath);
  return now != kMissing && now != copy.DateStamp;
}

// The engine's export of a stored file to the folder and name given: its result, or 1 when no
// repository is open or a text does not fit.
std::int32_t exportTo(const QString& reposName, const QString& folder, const QString& name) {
  const std::int32_t controlBlock = QXDBIO_GetControlBlock();
  if (!controlBlock) return 1;
  char repos[kDbioBufferSize], target[kDbioBufferSize], targetFolder[kDbioBufferSize];
  if (!fill(repos, reposName) || !fill(target, name) || !fill(targetFolder, folder)) return 1;
  return QXDBIO_EncyFileExport(controlBlock, repos, target, targetFolder);
}

std::int32_t exportToPath(const QString& reposName, const QString& path) {
  QString folder, name;
  splitPath(path, &folder, &name);
  return exportTo(reposName, folder, name);
}

QString copiesFolder() { return GetSpecialFolderPath(QXSF_QXLocalAppDataTemp, false); }

// A free name in the copies folder for the stored file: the last component of its stored name
// ("\" and "/" both separate the store's folders), with a number added when it is taken. "" for
// a name whose last component is no file name.
QString newCopyPath(const QString& reposName) {
  const QString folder = copiesFolder();
  const QString leaf = reposName.mid(qMax(reposName.lastIndexOf(u'\\'), reposName.lastIndexOf(u'/')) + 1);
  if (folder.isEmpty() || leaf.isEmpty() || leaf == u"." || leaf == u"..") return QString();
  QString candidate = folder + leaf;
  const qsizetype dot = leaf.lastIndexOf(u'.');
  const QString stem = dot > 0 ? leaf.left(dot) : leaf;
  const QString extension = dot > 0 ? leaf.mid(dot) : QString();
  for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
    if (n > 9999) return QString();
    candidate = folder + stem + u'~' + QString::number(n) + extension;
  }
  return candidate;
}

// Makes the copy of a record that has none: exported when the repository holds the file, or
// a fresh empty file with `create`.
void makeCopy(EncyFileCopy& copy, bool create) {
  if (EncyFileExists(copy.Name) != 0) {
    const QString path = newCopyPath(copy.Name);
    if (!path.isEmpty() && exportToPath(copy.Name, path) == kDbioOk) {
      copy.CopyPath = path;
      copy.DateStamp = stampOf(path);
    }
  } else if (create) {
    QString path;
    if (qx::win::GetTempFileName(copiesFolder(), QString(), 0, &path) != 0) {
      copy.CopyPath = qx::win::toDiskPath(path);
      copy.DateStamp = stampOf(copy.CopyPath);
    }
  }
}

// A free name in the copies folder for the changes of a copy that could not be stored:
// "<name>~conflict<ext>", numbered when taken; "" when none is free.
QString conflictPath(const EncyFileCopy& copy) {
  const QString leaf = QFileInfo(copy.CopyPath).fileName();
  const qsizetype dot = leaf.lastIndexOf(u'.');
  const QString stem = (dot > 0 ? leaf.left(dot) : leaf) + QStringLiteral("~conflict");
  const QString extension = dot > 0 ? leaf.mid(dot) : QString();
  const QString folder = QFileInfo(copy.CopyPath).absolutePath() + u'/';
  QString candidate = folder + stem + extension;
  for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
    if (n > 9999) return QString();
    candidate = folder + stem + QString::number(n) + extension;
  }
  return candidate;
}

// The copy's changes meet a stored file that another client changed since the copy was made
// (or last written back): the stored file is kept, the changes are saved beside the copy under a
// conflict name, both names are logged, and the copy is renewed from the store. The failure
// result, also when the changes could not be saved.
std::int32_t keepTheirs(EncyFileCopy& copy) {
  const QString saved = conflictPath(copy);
  const bool kept = !saved.isEmpty() && QFile::copy(copy.CopyPath, saved);
  if (kept) {
    qx::win::LogEvent(QStringLiteral("Repository file \"%1\" was changed by another client after this copy "
                                     "was made; the stored file was kept and the changes made here were "
                                     "saved as \"%2\".")
                          .arg(copy.Name, saved),
                      qx::win::EventType::Warning);
    if (exportToPath(copy.Name, copy.CopyPath) == kDbioOk) copy.DateStamp = stampOf(copy.CopyPath);
  } else {
    qx::win::LogEvent(QStringLiteral("Repository file \"%1\" was changed by another client after this copy "
                                     "was made; the stored file was kept and the changes made here stay "
                                     "in \"%2\".")
                          .arg(copy.Name, copy.CopyPath),
                      qx::win::EventType::Warning);
  }
  return kEncyFailed;
}

// Writes a changed copy back as the repository file of its name, unless the stored file
// changed since the copy was made: another client's store is never overwritten.
std::int32_t updateCopy(EncyFileCopy& copy) {
  if (copy.CopyPath.isEmpty() || !QFileInfo::exists(copy.CopyPath)) return kDbioOk;
  const QByteArray now = stampOf(copy.CopyPath);
  if (now == copy.DateStamp) return kDbioOk;
  // DateStamp is what the store held when the copy was made or last written back ("missing"
  // when it held nothing, the empty file's hash for a copy made fresh).
  if (EncyFileExists(copy.Name) != 0) {
    QByteArray storedBytes;
    if (ReadEncyFile(copy.Name, &storedBytes) != kEncyOk) return kEncyFailed;  // cannot tell: nothing is overwritten
    if (hashOf(storedBytes) != copy.DateStamp) return keepTheirs(copy);
  }
  const std::int32_t controlBlock = QXDBIO_GetControlBlock();
  if (!controlBlock) return kDbioBadControlBlock;
  QString folder, name;
  splitPath(copy.CopyPath, &folder, &name);
  char source[kDbioBufferSize], sourceFolder[kDbioBufferSize], repos[kDbioBufferSize];
  if (!fill(source, name) || !fill(sourceFolder, folder) || !fill(repos, copy.Name))
    return kDbioBadArgument;
  const std::int32_t result = QXDBIO_EncyFileImport(controlBlock, source, sourceFolder, repos, nullptr);
  // What is stored now is what the copy holds: a later update has nothing to write unless the
  // copy changes again (and so never replaces another user's newer store by the same bytes).
  if (result == kDbioOk) copy.DateStamp = now;
  return result;
}

QString copyKey(const QString& fileName) {
  return (fileName.isEmpty() ? QStringLiteral("qxmodeler.ini") : fileName).toLower();
}

}  // namespace

std::int32_t EncyFileExists(const QString& fileName) {
  const std::int32_t controlBlock = QXDBIO_GetControlBlock();
  if (!controlBlock) return 0;
  char name[kDbioBufferSize];
  if (!fill(name, fileName)) return 0;
  qint32 location = 0;
  return QXDBIO_EncyFileExists_Where(controlBlock, name, &location) ? location : 0;
}

std::int32_t ExportEncyFile(const QString& reposFileName, const QString& targetPath) {
  if (exportToPath(reposFileName, qx::win::toDiskPath(targetPath)) == kDbioOk) return kEncyOk;
  return EncyFileExists(reposFileName) == 0 ? kEncyNotStored : kEncyFailed;
}

std::int32_t ImportEncyFile(const QString& sourcePath, const QString& reposPath, bool overwrite) {
  QString sourceFolder, sourceName, reposFolder, reposName;
  splitPath(sourcePath, &sourceFolder, &sourceName);
  splitPath(reposPath, &reposFolder, &reposName);
  if (EncyFileExists(reposPath) != 0 && !overwrite) return kEncyExists;
  if (!libraryAccess().fileExistsAt(sourceFolder, sourceName)) return kEncyNotStored;
  const std::int32_t controlBlock = QXDBIO_GetControlBlock();
  if (!controlBlock) return kEncyFailed;
  char source[kDbioBufferSize], folder[kDbioBufferSize], name[kDbioBufferSize], repos[kDbioBufferSize];
  if (!fill(source, sourceName) || !fill(folder, sourceFolder) || !fill(name, reposName) ||
      !fill(repos, reposFolder))
    return kEncyFailed;
  return QXDBIO_EncyFileImport(controlBlock, source, folder, name, reposFolder.isEmpty() ? nullptr : repos) ==
                 kDbioOk
             ? kEncyOk
             : kEncyFailed;
}

std::int32_t ReadEncyFile(const QString& reposFileName, QByteArray* data) {
  const std::int32_t controlBlock = QXDBIO_GetControlBlock();
  char name[kDbioBufferSize];
  if (!controlBlock || !fill(name, reposFileName)) return kEncyFailed;
  qint32 size = 0;
  if (QXDBIO_EncyFileRead_Old(controlBlock, name, nullptr, &size, nullptr, kEncyFileReadCall) != kDbioOk ||
      size < 0)
    return kEncyFailed;
  std::vector<char> buffer(size_t(size) + 1);
  if (QXDBIO_EncyFileRead_Old(controlBlock, name, buffer.data(), &size, nullptr, kEncyFileReadCall) != kDbioOk)
    return EncyFileExists(reposFileName) == 0 ? kEncyNotStored : kEncyFailed;
  if (data) *data = QByteArray(buffer.data(), size);
  return kEncyOk;
}

std::int32_t WriteEncyFile(const QString& reposFileName, const QByteArray& data) {
  const std::int32_t controlBlock = QXDBIO_GetControlBlock();
  char name[kDbioBufferSize];
  if (!controlBlock || !fill(name, reposFileName)) return 0;
  const QByteArray copy = data;  // the engine gets a private copy of the data
  return QXDBIO_EncyFileWrite_Old(controlBlock, name, copy.constData(), qint32(copy.size()),
                                  kEncyFileWriteCall) == kDbioOk
             ? 1
             : 0;
}

QString GetEncyFileCopy(const QString& fileName, bool create, bool refresh) {
  EncyFileCopies& copies = fileState().encyFileCopies;
  const QString key = fileName.toLower();
  EncyFileCopy* copy = copies.Lookup(key);
  if (!copy) {
    auto made = std::make_unique<EncyFileCopy>();
    made->Name = key;
    makeCopy(*made, create);
    // Making the copy asks the file utilities for the copies folder, and they may come back
    // into this library with a settings read that wants the same copy: one record per name.
    if (EncyFileCopy* nested = copies.Lookup(key)) {
      if (nested->CopyPath.isEmpty() && !made->CopyPath.isEmpty()) {
        nested->CopyPath = made->CopyPath;
        nested->DateStamp = made->DateStamp;
      } else if (!made->CopyPath.isEmpty() && made->CopyPath != nested->CopyPath) {
        QFile::remove(made->CopyPath);
      }
      return nested->CopyPath;
    }
    return copies.Add(key, std::move(made))->CopyPath;
  }
  if (!refresh) return copy->CopyPath;

  // Changes not yet written back stay: renewing the copy from the repository would lose them.
  if (hasUnsavedChanges(*copy)) return copy->CopyPath;
  if (copy->CopyPath.isEmpty()) {
    makeCopy(*copy, create);
    return copy->CopyPath;
  }
  if (EncyFileExists(key) != 0) {
    // Renewed explicitly at its recorded folder and name; a copy that cannot be renewed is
    // dropped, so that no write goes into a file that is not the stored one.
    if (exportToPath(key, copy->CopyPath) == kDbioOk) {
      copy->DateStamp = stampOf(copy->CopyPath);
      return copy->CopyPath;
    }
    const auto dropped = copies.Take(key);
    QFile::remove(dropped->CopyPath);
    return QString();
  }
  // The repository no longer holds the file: a write starts a fresh one.
  QFile::remove(copy->CopyPath);
  copy->DateStamp = kMissing;
  if (create) return copy->CopyPath;
  copies.Remove(key);
  return QString();
}

std::int32_t UpdateEncyFile(const QString& fileName) {
  EncyFileCopy* copy = fileState().encyFileCopies.Lookup(copyKey(fileName));
  return copy ? updateCopy(*copy) : kEncyNoCopy;
}

std::int32_t UpdateEncyFiles() {
  EncyFileCopies& copies = fileState().encyFileCopies;
  std::int32_t result = 0;
  for (qsizetype i = 0; i < copies.Count(); ++i) result |= updateCopy(*copies.ValueAt(i));
  return result;
}

std::int32_t CloseEncyFile(const QString& fileName) {
  EncyFileCopies& copies = fileState().encyFileCopies;
  const QString key = copyKey(fileName);
  EncyFileCopy* copy = copies.Lookup(key);
  if (!copy) return 0;
  const QByteArray before = copy->DateStamp;
  const std::int32_t written = updateCopy(*copy);
  const auto closed = copies.Take(key);
  // A conflict renewed the copy from the store after saving the changes elsewhere.
  const bool savedAsConflict = written != kDbioOk && closed->DateStamp != before;
  if (written != kDbioOk && !savedAsConflict && !closed->CopyPath.isEmpty()) {
    // The changes could not be stored: the copy is kept for the user rather than lost.
    qx::win::LogEvent(QStringLiteral("The changes to repository file \"%1\" could not be stored "
                                     "(result %2); they are kept in \"%3\".")
                          .arg(closed->Name)
                          .arg(written)
                          .arg(closed->CopyPath),
                      qx::win::EventType::Error);
    return 0;
  }
  if (!closed->CopyPath.isEmpty()) QFile::remove(closed->CopyPath);
  return 0;
}

void CloseAllEncyFileCopies() {
  EncyFileCopies& copies = fileState().encyFileCopies;
  while (copies.Count() > 0) CloseEncyFile(copies.KeyAt(0));
}

}  // namespace qx::native
