#include "utils/pictures/ExplorerIcons.h"

#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXEnums.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/pictures/ZipArchive.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Format.h"
#include "platform/engine/QxDbio.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>

namespace qx::utils {
namespace {

const QString kArchiveName = QStringLiteral("ExplorerIconBitmaps.zip");
constexpr qint32 kNoArchiveText = 41150;
constexpr qint32 kUnpackFailedText = 41151;
constexpr qint32 kNoIconsText = 41152;
constexpr int kIconSize = 16;

QString localString(qint32 id) {
  return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {id}));
}

// A caller's text buffer of the database library.
QByteArray dbioBuffer(const QString& text) {
  QByteArray buffer(qx::engine::kDbioBufferSize, '\0');
  const QByteArray utf8 = text.toUtf8().left(qx::engine::kDbioBufferSize - 1);
  std::memcpy(buffer.data(), utf8.constData(), size_t(utf8.size()));
  return buffer;
}

}  // namespace

bool isExplorerIconFileName(const QString& fileName) {
  if (fileName.size() != 10 || fileName.at(1) != u'_') return false;
  if (fileName.right(4).compare(QStringLiteral(".bmp"), Qt::CaseInsensitive) != 0) return false;
  return qx::vb::IsNumeric(QString(fileName.left(6)).replace(u'_', u'0'));
}

QString explorerIconFileName(qint32 major, qint32 minor) {
  return QString::number(major) + u'_' + qx::vb::Format(minor, QStringLiteral("0000")) + QStringLiteral(".bmp");
}

qx::com::Ptr<StdPicture> LoadBitmapPicture(const QString& path, qint32 width, qint32 height) {
  const qx::com::Ptr<StdPicture> loaded = loadPictureFile(path);
  if (!loaded || loaded->Type() != StdPicture::PICTYPE_BITMAP) return {};
  return StdPicture::fromImage(loaded->image().scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

bool UnpackExplorerIcons(qx::com::Collection& icons, QString& lastError) {
  const QString temporaryFolder = qx::com::makePtr<QX_File_Utils>()->QX_File_GetFolderLocation(
      0, QXEnums::QXSF_TemporaryFolder);
  // A folder of its own for every load: nothing left from an earlier load, nothing shared with
  // another process unpacking at the same time.
  QDir().mkpath(temporaryFolder);
  QTemporaryDir folder(QDir(temporaryFolder).filePath(QStringLiteral("Icons-XXXXXX")));

  // The export and the unpacking report failures as results; a folder that could not be made
  // fails the export.
  QByteArray targetName = dbioBuffer(kArchiveName);
  QByteArray targetFolder = dbioBuffer(folder.path());
  if (!folder.isValid() ||
      qx::engine::QXDBIO_EncyFileExport(qx::engine::QXDBIO_GetControlBlock(), kArchiveName.toUtf8().constData(),
                                        targetName.data(), targetFolder.data()) != qx::engine::kDbioOk) {
    lastError = localString(kNoArchiveText);
    return false;
  }
  // The files go into a folder of their own, so that no entry can replace the archive.
  const QString archive = QDir(folder.path()).filePath(kArchiveName);
  const QString iconFolder = QDir(folder.path()).filePath(QStringLiteral("Icons"));
  const QString message = QDir().mkdir(iconFolder) ? extractZipFile(archive, iconFolder)
                                                   : QStringLiteral("The folder %1 cannot be created.").arg(iconFolder);
  if (!message.isEmpty()) {
    lastError = localString(kUnpackFailedText) + message;
    return false;
  }

  const QFileInfoList files = QDir(iconFolder).entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    if (!isExplorerIconFileName(file.fileName()) || icons.containsKey(file.fileName())) continue;
    icons.Add(qx::com::toVariant(LoadBitmapPicture(file.filePath(), kIconSize, kIconSize)), file.fileName());
  }
  // The folder goes with everything in it when `folder` ends.
  if (icons.Count() == 0) lastError = localString(kNoIconsText);
  return true;
}

}  // namespace qx::utils
