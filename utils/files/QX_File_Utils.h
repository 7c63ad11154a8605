#pragma once
// QXUtils.QX_File_Utils: the file and folder services that the programs, the native library
// and this library's own classes share: special and product folders, creation of folder
// paths, temporary files and folders that delete themselves, path tests and helpers, folder
// copy, move and delete, file dates, the folder picker entry, the reserved-file list, the
// product log file and picture loading.
//
// Paths are accepted with '\' or '/' (drive letters and network roots recognised); the paths
// this class returns are disk paths with '/', and folder paths end in '/'. A network path has
// no place here: it names no existing item and cannot be created.
//
// The native library asks for its folders through the registry by ProgID:
//   call(createObject("QXUtils.QX_File_Utils"), "QX_File_GetFolderLocation", {0, number, false})
// (number an enuQXSpecialFolders value; the result ends in '/', "" for no folder).
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx::utils {

class StdPicture;

class QX_File_Utils : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_File_Utils(QObject* parent = nullptr);
  // Deletes the files and then the folders registered with this object, ignoring errors.
  ~QX_File_Utils() override;

  // ---- folders
  // Creates the folder with all its missing levels; true when it exists afterwards.
  Q_INVOKABLE bool QX_File_ConstructFolderPath(const QString& v_strFolderName);
  // A shell folder (0 to 48) or a product folder (257 to 269) of enuQXSpecialFolders,
  // created, ending in '/'; "" for no folder. Errors of the native settings, the string
  // table and the registry reach the caller.
  Q_INVOKABLE QString QX_File_GetFolderLocation(qint32 v_hwnd, qint32 v_enuSpecialFolder,
                                                bool v_blnShortPath = false);
  // The folder (ending in '/') of the server registered for a ProgID; "" when none is.
  Q_INVOKABLE QString QX_File_ActiveX_RegisteredPath(
      const QString& v_strObjectName = QStringLiteral("qxmodeler.application"), bool v_blnShortPath = false);

  // ---- temporary files and folders ("" when none could be made)
  Q_INVOKABLE QString QX_File_GetTempFile(const QString& v_strPath, const QString& v_strPrefix, qint32 v_lngUnique,
                                          bool v_blnShortPath = false, bool v_blnAutoDelete = false);
  Q_INVOKABLE QString QX_File_GetTempFile2(const QString& v_strPath, const QString& v_strPrefix, qint32 v_lngUnique,
                                           bool v_blnShortPath = false, bool v_blnAutoDelete = false,
                                           bool v_blnDelayAutoDeleteUntilModuleExit = true);
  Q_INVOKABLE QString QX_File_GetTempFileExt(const QString& v_strPath, const QString& v_strPrefix,
                                             qint32 v_lngUnique, const QString& v_strExtension,
                                             bool v_blnShortPath = false, bool v_blnAutoDelete = false);
  // An empty path means the product's temporary folder. Errors while checking or creating
  // the file (a folder that does not exist: 76) reach the caller.
  Q_INVOKABLE QString QX_File_GetTempFileExt2(const QString& v_strPath, const QString& v_strPrefix,
                                              qint32 v_lngUnique, const QString& v_strExtension,
                                              bool v_blnShortPath = false, bool v_blnAutoDelete = false,
                                              bool v_blnDelayAutoDeleteUntilModuleExit = true);
  // The folder's path without a trailing separator.
  Q_INVOKABLE QString QX_File_CreateTempFolder(const QString& v_strFolderName, const QString& v_strPath = QString(),
                                               bool v_blnEnsureUnique = false, bool v_blnAutoDelete = false);
  Q_INVOKABLE QString QX_File_CreateTempFolder2(const QString& v_strFolderName,
                                                const QString& v_strPath = QString(),
                                                bool v_blnEnsureUnique = false, bool v_blnAutoDelete = false,
                                                bool v_blnDelayAutoDeleteUntilModuleExit = true);

  // ---- tests (never raise: errors give false)
  Q_INVOKABLE bool QX_File_Exists(QString& FileName);
  Q_INVOKABLE bool QX_File_ValidFileName(const QString& v_strFile);
  Q_INVOKABLE bool QX_File_ValidFolderName(QString& folder);
  Q_INVOKABLE bool QX_File_FolderExists(QString& folder);

  // ---- path forms and parts
  // Short and long forms are the path itself here.
  Q_INVOKABLE QString QX_File_GetLongPath(const QString& ShortPath);
  Q_INVOKABLE QString QX_File_GetShortPath(const QString& LongPath);
  // The text up to and including its last separator; "" when it has none.
  Q_INVOKABLE QVariant QX_File_Path(const QString& v_strFilePathName);
  // The text after its last separator; the whole text when it has none.
  Q_INVOKABLE QVariant QX_File_Name(const QString& v_strFilePathName);
  Q_INVOKABLE QString QX_File_AddSlashIfNeeded(const QString& v_strPath);
  // What follows the last full stop of the last name of the path; "" when there is none.
  Q_INVOKABLE QString QX_File_GetExtension(const QString& strPath);

  // ---- folder picker: QXUtils.ShOpenDirTV, created for the call, without its validation
  // event. Optional arguments: default path "", icon none, flags 97.
  Q_INVOKABLE QString QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle);
  Q_INVOKABLE QString QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                            QVariant& odtvDefaultPath);
  Q_INVOKABLE QString QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                            QVariant& odtvDefaultPath, QVariant& odtvIcon);
  Q_INVOKABLE QString QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                            QVariant& odtvDefaultPath, QVariant& odtvIcon, QVariant& v_enuFlangs);

  // ---- folder operations (errors of the file system reach the caller; result Empty).
  // Symbolic links inside the trees are never followed (FolderTree.h).
  Q_INVOKABLE QVariant QX_File_FolderCopy(const QString& v_strSource, const QString& v_strTarget,
                                          bool v_blnOverwrite);
  Q_INVOKABLE QVariant QX_File_FolderMove(const QString& v_strSource, const QString& v_strTarget);
  // A folder that does not exist is left alone.
  Q_INVOKABLE QVariant QX_File_FolderDelete(const QString& v_strFolder, bool v_blnForce);
  // The creation (0), last access (1) or last change (any other) date as general date text;
  // 53 for a file that does not exist.
  Q_INVOKABLE QString QX_File_DateStamp(const QString& v_strFile, qint32 v_enuDateStampType = 2);

  // ---- the native library's reserved files
  Q_INVOKABLE bool QX_File_IsReservedFile(const QString& v_strFileName);
  Q_INVOKABLE QString QX_File_ReservedFilesAsXML();

  // ---- log file (never raise)
  // The product log file when the log switch is on, else "". Read once per object.
  Q_INVOKABLE QString QX_File_GetQxLogFile();
  // Appends "<date and time> - <message>" and CR LF; an empty name means the product log.
  Q_INVOKABLE bool QX_File_WriteLog(const QString& v_strFileName, const QString& v_strMsg);

  // ---- pictures (never raise: Nothing when there is no picture). PNG and SVG files are
  // converted on the way through a fresh temporary file that is always removed.
  Q_INVOKABLE qx::com::ObjectRef QX_File_LoadPicture2(const QString& v_strFileName, bool v_bKeepAspectRatio,
                                                      qint32 v_pixX, qint32 v_pixY, qint32 r, qint32 g, qint32 b);
  Q_INVOKABLE qx::com::ObjectRef QX_File_LoadPicture(const QString& v_strFileName);

  // C++ form of the picture loaders.
  qx::com::Ptr<StdPicture> loadPicture2(const QString& fileName, bool keepAspectRatio, qint32 pixX, qint32 pixY,
                                        qint32 r, qint32 g, qint32 b);

 private:
  // Creates a folder path level by level: `base` ends as the nearest folder of the path that
  // existed (or the root); `ok` true when the folder exists at the end. Disk paths only.
  void CreateFolderPath(const QString& path, QString& base, bool& ok);
  // Whether the folder path can be created, leaving no new folder behind.
  bool TestFolderPathCreatable(QString& path);
  // Registers a temporary file or folder for automatic deletion.
  void registerForDeletion(const QString& item, bool folder, bool delayUntilModuleExit);
  QString productFolder(qint32 hwnd, qint32 number, bool shortPath, const QString& guid, const QString& profile);
  QString shellFolder(qint32 hwnd, qint32 number, bool shortPath);
  QString folderBrowser(qint32 owner, QString& message, QString& title, QVariant* defaultPath, QVariant* icon,
                        QVariant* flags);

  QStringList m_colFilesToDelete;
  QStringList m_colFoldersToDelete;
  bool m_blnLogRead = false;
  bool m_blnLogOn = false;
  QString m_strLogFile;
};

}  // namespace qx::utils
