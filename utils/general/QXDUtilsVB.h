#pragma once
// QXUtils.QXDUtilsVB: the settings forwarder. Each member calls the member of the same
// purpose of the native object QXDUtils.Utils by name (late-bound, never linked), and three
// members call the native exports QXDUtils_ReadSetting / QXDUtils_ReadSettingSection directly
// (NativeSettingsExports.h) with a buffer this class allocates: the size handed to the export
// never exceeds the buffer it gets, whatever the caller passed.
// Errors of the native object pass to the caller unchanged; only
// QXDUtilsVB_ReadSettingSectionNTS2 catches them and returns their number.
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QXDUtilsVB : public qx::com::Object {
  Q_OBJECT

 public:
  // Creates QXDUtils.Utils; raises its creation error (429 when it is not there).
  explicit QXDUtilsVB(QObject* parent = nullptr);
  ~QXDUtilsVB() override;

  Q_INVOKABLE QString QXDUtilsVB_ReadApplicationFileLocationList(const QString& v_strFileName,
                                                                 bool v_blnPreviousLocations);
  Q_INVOKABLE void QXDUtilsVB_SetEncyOpenStatus(bool v_bIsEncyOpen);
  Q_INVOKABLE bool QXDUtilsVB_SetUtilSetting(const QString& v_strSetting, const QString& v_strValue);
  Q_INVOKABLE QString QXDUtilsVB_GetUtilSetting(const QString& v_strSetting);
  Q_INVOKABLE bool QXDUtilsVB_SetUtilSettingsCmdLine(const QString& v_strCommandLine);
  Q_INVOKABLE bool QXDUtilsVB_CheckFolderExists(const QString& FolderPath, bool ConstructIfNotFound);
  Q_INVOKABLE bool QXDUtilsVB_EncyFileExists(const QString& FileName);
  Q_INVOKABLE bool QXDUtilsVB_ExportEncyFile(const QString& EncyFileName, const QString& ExternalFileName);
  Q_INVOKABLE bool QXDUtilsVB_ImportEncyFile(const QString& ExternalFileName, const QString& EncyFileName,
                                             bool OverWrite);
  Q_INVOKABLE QString QXDUtilsVB_ReadEncyFile(const QString& FileName);
  // enuDL: an enuDefaultLocation value.
  Q_INVOKABLE QString QXDUtilsVB_ReadFileLocation(const QString& FileName, bool ShortPath, bool& r_blnRetisEncyFile,
                                                  qint32 enuDL = 1);
  Q_INVOKABLE QString QXDUtilsVB_ReadSetting(const QString& FileName, const QString& Section, const QString& Item,
                                             const QString& Default);
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingInt(const QString& Section, const QString& Item, qint32 Default,
                                               const QString& FileName);
  // Value: the caller's buffer (at least Size characters, usually spaces); it comes back as
  // the export left it: the value, a NUL, the rest of the filler.
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingNTS(const QString& Section, const QString& Item, const QString& Default,
                                               QString& Value, qint32 Size, const QString& FileName);
  Q_INVOKABLE QString QXDUtilsVB_ReadSettingSection(const QString& FileName, const QString& Section);
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingSectionNTS(const QString& Section, QString& Value, qint32 Size,
                                                      const QString& FileName);
  Q_INVOKABLE bool QXDUtilsVB_WriteEncyFile(const QString& FileName, const QString& FileData);
  Q_INVOKABLE bool QXDUtilsVB_WriteSetting(const QString& Section, const QString& Item, const QString& Value,
                                           const QString& FileName);
  Q_INVOKABLE bool QXDUtilsVB_WriteSettingSection(const QString& Section, const QString& Value,
                                                  const QString& FileName);
  Q_INVOKABLE bool QXDUtilsVB_WriteFileLocation(const QString& FileName, const QString& FileLocation);
  Q_INVOKABLE qint32 QXDUtilsVB_UpdateEncyFile(const QString& FileName);
  Q_INVOKABLE qint32 QXDUtilsVB_UpdateEncyFiles();
  Q_INVOKABLE QString QXDUTILSVB_ReadQXZWProfilePath();
  Q_INVOKABLE QString QXDUTILSVB_CommandLine();
  Q_INVOKABLE qint32 QXDUTILSVB_QXVersionCheck(const QString& v_strVersion1, QString& v_strVersion2);
  // Fills both arguments; the result is always empty.
  Q_INVOKABLE QString QXDUTILSVB_GetInternationalSeparators(QString& r_strDecimal, QString& r_strList);
  Q_INVOKABLE qint32 QXDUtilsVB_CloseEncyFile(const QString& FileName);
  // The section read with a buffer that starts at InitSize and grows by IncSize while the
  // export says it was too small; 0, or the number of the error that stopped it (Value is
  // then left as it was). IncSize below 1 reads nothing and returns 0.
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingSectionNTS2(const QString& Section, QString& Value, qint32 InitSize,
                                                       qint32 IncSize, const QString& FileName);

  // Members for the library's own classes (file utilities).
  void QXDUtilsVB_TempDataFolderToDelete(const QString& folder);
  void QXDUtilsVB_TempDataFileToDelete(const QString& file);
  bool QXDUtilsVB_IsReservedFile(const QString& fileName);
  QString QXDUtilsVB_ReservedFilesAsXML();

 private:
  qx::com::Ptr<qx::com::Object> m_objUtils;
};

}  // namespace qx::utils
