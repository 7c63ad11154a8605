#pragma once
// QXDUtils.Utils: the native library's settings store, file locations, repository-stored files,
// temporary items, reserved files and switches for COM clients, called by member name. The
// object holds no state: every member converts its arguments, calls one operation of the
// library and converts the result; the state behind them is process-wide.
//
// Texts reach the library in its 8-bit form (UTF-8); a null QString is an absent text (an
// absent value of WriteSetting deletes the key, of WriteSettingSection the section), so pass
// an empty, non-null string for an empty value. Text results stop at their first NUL, except
// ReadSettingSection's. Only CheckFolderExists and ReadEncyFile fail (E_FAIL, in the cases
// their comments give); every other failure is a result (0, "").
#include "platform/com/Object.h"

#include <QString>

namespace qx::native {

class Utils : public qx::com::Object {
  Q_OBJECT

 public:
  explicit Utils(QObject* parent = nullptr);
  ~Utils() override;

  // The resolved path of the file (ReadFileLocation); `blnIsEncyFile` becomes 1 when it is the
  // local copy of a repository-stored file. `enuDL` is a DefaultLocation value. Null for none.
  Q_INVOKABLE QString ReadFileLocation(const QString& FileName, qint32 ShortPath, qint32& blnIsEncyFile,
                                       qint32 enuDL);
  // The key's value (at most 1,023 bytes), `Default` when no location holds it.
  Q_INVOKABLE QString ReadSetting(const QString& FileName, const QString& Section, const QString& Item,
                                  const QString& Default);
  Q_INVOKABLE qint32 ReadSettingInt(const QString& FileName, const QString& Section, const QString& KeyName,
                                    qint32 Default);
  // The section's entries, each followed by its NUL (at most 2,047 bytes); "" for an empty or
  // absent section.
  Q_INVOKABLE QString ReadSettingSection(const QString& FileName, const QString& Section);
  Q_INVOKABLE qint32 WriteSetting(const QString& FileName, const QString& Section, QString& Item, QString& Value);
  // Replaces the section's content by `Value` up to its first NUL, as a list of one entry.
  Q_INVOKABLE qint32 WriteSettingSection(const QString& FileName, const QString& Section, QString& Value);
  // Non-zero when the folder exists or was created; fails with E_FAIL otherwise.
  Q_INVOKABLE qint32 CheckFolderExists(const QString& FolderPath, qint32 ConstructIfNotFound);
  Q_INVOKABLE qint32 EncyFileExists(const QString& FileName);
  // 1 when the export (import) succeeded, else 0.
  Q_INVOKABLE qint32 ExportEncyFile(const QString& EncyFileName, const QString& ExternalFileName);
  Q_INVOKABLE qint32 ImportEncyFile(const QString& ExternalFileName, const QString& EncyFileName, qint32 Overwrite);
  Q_INVOKABLE qint32 WriteEncyFile(const QString& FileName, const QString& FileData);
  Q_INVOKABLE qint32 WriteFileLocation(const QString& FileName, QString& FileLocation);
  Q_INVOKABLE qint32 SetQXDUtilsSettings(const QString& bsSetting, const QString& bsValue);
  Q_INVOKABLE qint32 SetQXDUtilsSettingsFromCmdLine(const QString& bsCommandLine);
  Q_INVOKABLE void SetEncyOpenStatus(qint32 bEncyIsOpen);
  // The stored file's content as text; fails with E_FAIL when it cannot be read.
  Q_INVOKABLE QString ReadEncyFile(const QString& FileName);
  Q_INVOKABLE QString ReadApplicationFileLocationList(const QString& FileName, qint32 blnPreviousLocations);
  Q_INVOKABLE qint32 UpdateEncyFile(const QString& bsFileName);
  Q_INVOKABLE qint32 UpdateEncyFiles();
  Q_INVOKABLE QString GetQXDUtilsSetting(const QString& bsSetting);
  Q_INVOKABLE void TempDataFolderToDelete(const QString& bsFolder);
  Q_INVOKABLE void TempDataFileToDelete(const QString& bsFile);
  Q_INVOKABLE QString ReadQXZWProfilePath();
  Q_INVOKABLE QString CommandLine();
  Q_INVOKABLE qint32 IsReservedFile(const QString& bsFileName);
  Q_INVOKABLE QString ReservedFilesAsXML();
  Q_INVOKABLE qint32 QXVersionCheck(const QString& bsArg1, const QString& bsArg2);
  Q_INVOKABLE void GetInternationalSeparators(QString& pbszDecimalSeparator, QString& pbszListSeparator);
  Q_INVOKABLE qint32 ReadSettingAndCompare(const QString& FileName, const QString& Section, const QString& KeyName,
                                           const QString& TestValue, const QString& DefaultValue, qint32 CheckCase);
  Q_INVOKABLE qint32 CloseEncyFile(const QString& bsFileName);
};

}  // namespace qx::native
