/*
 * Forwards calls to the native Utils object, which the constructor creates and the instance holds;
 * its variant results are converted to the declared types, and its errors pass through to the
 * caller. QXDUtilsVB_ReadSettingNTS and QXDUtilsVB_ReadSettingSectionNTS go round that object:
 * they call functions exported by the native library, with the caller's text turned into a byte
 * buffer and back. QXDUtilsVB_ReadSettingSectionNTS2 repeats the section read with a growing
 * buffer and returns an error number instead of raising.
 */
#include "utils/general/QXDUtilsVB.h"

#include "utils/general/NativeSettingsExports.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Strings.h"

#include <QByteArray>

#include <algorithm>

namespace qx::utils {
namespace {

using qx::com::byRef;
using qx::com::call;
using qx::vb::CBool;
using qx::vb::CLng;
using qx::vb::CStr;

// Booleans travel to the native object as COM booleans.
int comBool(bool b) { return b ? -1 : 0; }

// The caller's buffer as bytes, at least `size` long (filled up with spaces), plus one NUL
// that the export never sees: the export may write all `size` bytes it is told of.
QByteArray exportBuffer(const QString& value, qint32 size) {
  QByteArray buffer = value.toUtf8();
  // `size` counts UTF-8 bytes, not characters. With "ab" and size 5, three spaces are added and
  // the NUL makes 6 bytes; a text longer than `size` is kept whole, so its tail comes back
  // unchanged.
  if (buffer.size() < size) buffer.append(size - buffer.size(), ' ');
  buffer.append('\0');
  return buffer;
}

QString fromExportBuffer(QByteArray buffer) {
  // Takes off only the NUL that exportBuffer added, so the two functions must be used as a pair.
  // The copy taken by value leaves the caller's array alone.
  buffer.chop(1);
  return QString::fromUtf8(buffer);
}

// The number of the error being handled, leaving the thread's Err record as it was.
int currentErrorNumber() {
  // Capturing the exception overwrites the thread's Err record, hence the copy put back below.
  // Call this only from within a catch block, while there is a current exception to capture.
  const qx::com::ErrObject saved = qx::com::Err();
  qx::com::Err().captureCurrentException();
  const int number = qx::com::Err().Number;
  qx::com::Err() = saved;
  return number;
}

}  // namespace

// When the native object cannot be created, the error leaves the constructor, so there is no
// forwarder without its object. In g_objDUtilsVB the thread's slot then stays empty.
QXDUtilsVB::QXDUtilsVB(QObject* parent)
    : Object(parent), m_objUtils(qx::com::createObject(QStringLiteral("QXDUTILS.Utils"))) {}

QXDUtilsVB::~QXDUtilsVB() = default;

QString QXDUtilsVB::QXDUtilsVB_ReadApplicationFileLocationList(const QString& v_strFileName,
                                                               bool v_blnPreviousLocations) {
  return CStr(call(m_objUtils, "ReadApplicationFileLocationList", {v_strFileName, comBool(v_blnPreviousLocations)}));
}

void QXDUtilsVB::QXDUtilsVB_SetEncyOpenStatus(bool v_bIsEncyOpen) {
  call(m_objUtils, "SetEncyOpenStatus", {comBool(v_bIsEncyOpen)});
}

bool QXDUtilsVB::QXDUtilsVB_SetUtilSetting(const QString& v_strSetting, const QString& v_strValue) {
  return CBool(call(m_objUtils, "SetQXDUtilsSettings", {v_strSetting, v_strValue}));
}

QString QXDUtilsVB::QXDUtilsVB_GetUtilSetting(const QString& v_strSetting) {
  return CStr(call(m_objUtils, "GetQXDUtilsSetting", {v_strSetting}));
}

bool QXDUtilsVB::QXDUtilsVB_SetUtilSettingsCmdLine(const QString& v_strCommandLine) {
  return CBool(call(m_objUtils, "SetQXDUtilsSettingsFromCmdLine", {v_strCommandLine}));
}

bool QXDUtilsVB::QXDUtilsVB_CheckFolderExists(const QString& FolderPath, bool ConstructIfNotFound) {
  return CBool(call(m_objUtils, "CheckFolderExists", {FolderPath, comBool(ConstructIfNotFound)}));
}

bool QXDUtilsVB::QXDUtilsVB_EncyFileExists(const QString& FileName) {
  return CBool(call(m_objUtils, "EncyFileExists", {FileName}));
}

bool QXDUtilsVB::QXDUtilsVB_ExportEncyFile(const QString& EncyFileName, const QString& ExternalFileName) {
  return CBool(call(m_objUtils, "ExportEncyFile", {EncyFileName, ExternalFileName}));
}

// The external file comes first here, the reverse of QXDUtilsVB_ExportEncyFile. Both are plain
// strings, so swapped arguments would compile without a warning.
bool QXDUtilsVB::QXDUtilsVB_ImportEncyFile(const QString& ExternalFileName, const QString& EncyFileName,
                                           bool OverWrite) {
  return CBool(call(m_objUtils, "ImportEncyFile", {ExternalFileName, EncyFileName, comBool(OverWrite)}));
}

QString QXDUtilsVB::QXDUtilsVB_ReadEncyFile(const QString& FileName) {
  return CStr(call(m_objUtils, "ReadEncyFile", {FileName}));
}

QString QXDUtilsVB::QXDUtilsVB_ReadFileLocation(const QString& FileName, bool ShortPath, bool& r_blnRetisEncyFile,
                                                qint32 enuDL) {
  // The object writes its answer into this variant through byRef, so it can be read only after the
  // call. Any non-zero number counts as true, -1 as well as 1; if the call raises, the caller's
  // flag keeps its value.
  QVariant isEncyFile = 0;
  const QString path =
      CStr(call(m_objUtils, "ReadFileLocation", {FileName, comBool(ShortPath), byRef(isEncyFile), enuDL}));
  r_blnRetisEncyFile = CLng(isEncyFile) != 0;
  return path;
}

QString QXDUtilsVB::QXDUtilsVB_ReadSetting(const QString& FileName, const QString& Section, const QString& Item,
                                           const QString& Default) {
  return CStr(call(m_objUtils, "ReadSetting", {FileName, Section, Item, Default}));
}

qint32 QXDUtilsVB::QXDUtilsVB_ReadSettingInt(const QString& Section, const QString& Item, qint32 Default,
                                             const QString& FileName) {
  // The native object takes the file name first, while this member takes it last. The setting
  // writers below reorder their arguments in the same way; a slip would still compile, as most of
  // them are strings.
  return CLng(call(m_objUtils, "ReadSettingInt", {FileName, Section, Item, Default}));
}

qint32 QXDUtilsVB::QXDUtilsVB_ReadSettingNTS(const QString& Section, const QString& Item, const QString& Default,
                                             QString& Value, qint32 Size, const QString& FileName) {
  // Bound before the buffer is touched: a missing library (53) or function (453) raises while
  // Value is still as the caller passed it.
  const ReadSettingExport readSetting = readSettingExport();
  // A negative size becomes 0, so the export is told of no room at all rather than given a
  // negative length.
  const qint32 size = std::max<qint32>(Size, 0);
  QByteArray buffer = exportBuffer(Value, size);
  // The temporary UTF-8 arrays live until the end of this full expression, long enough for the
  // call; their pointers must not be kept beyond it.
  const qint32 result = readSetting(Section.toUtf8().constData(), Item.toUtf8().constData(),
                                    Default.toUtf8().constData(), buffer.data(), size, FileName.toUtf8().constData());
  // Value is not cut to the returned count, so padding that the export did not overwrite stays in
  // it; the count goes back to the caller.
  Value = fromExportBuffer(std::move(buffer));
  return result;
}

QString QXDUtilsVB::QXDUtilsVB_ReadSettingSection(const QString& FileName, const QString& Section) {
  return CStr(call(m_objUtils, "ReadSettingSection", {FileName, Section}));
}

qint32 QXDUtilsVB::QXDUtilsVB_ReadSettingSectionNTS(const QString& Section, QString& Value, qint32 Size,
                                                    const QString& FileName) {
  const ReadSettingSectionExport readSection = readSettingSectionExport();
  const qint32 size = std::max<qint32>(Size, 0);
  QByteArray buffer = exportBuffer(Value, size);
  const qint32 result =
      readSection(Section.toUtf8().constData(), buffer.data(), size, FileName.toUtf8().constData());
  Value = fromExportBuffer(std::move(buffer));
  return result;
}

bool QXDUtilsVB::QXDUtilsVB_WriteEncyFile(const QString& FileName, const QString& FileData) {
  return CBool(call(m_objUtils, "WriteEncyFile", {FileName, FileData}));
}

bool QXDUtilsVB::QXDUtilsVB_WriteSetting(const QString& Section, const QString& Item, const QString& Value,
                                         const QString& FileName) {
  return CBool(call(m_objUtils, "WriteSetting", {FileName, Section, Item, Value}));
}

bool QXDUtilsVB::QXDUtilsVB_WriteSettingSection(const QString& Section, const QString& Value,
                                                const QString& FileName) {
  return CBool(call(m_objUtils, "WriteSettingSection", {FileName, Section, Value}));
}

bool QXDUtilsVB::QXDUtilsVB_WriteFileLocation(const QString& FileName, const QString& FileLocation) {
  return CBool(call(m_objUtils, "WriteFileLocation", {FileName, FileLocation}));
}

qint32 QXDUtilsVB::QXDUtilsVB_UpdateEncyFile(const QString& FileName) {
  return CLng(call(m_objUtils, "UpdateEncyFile", {FileName}));
}

qint32 QXDUtilsVB::QXDUtilsVB_UpdateEncyFiles() { return CLng(call(m_objUtils, "UpdateEncyFiles")); }

QString QXDUtilsVB::QXDUTILSVB_ReadQXZWProfilePath() { return CStr(call(m_objUtils, "ReadQXZWProfilePath")); }

QString QXDUtilsVB::QXDUTILSVB_CommandLine() { return CStr(call(m_objUtils, "CommandLine")); }

qint32 QXDUtilsVB::QXDUTILSVB_QXVersionCheck(const QString& v_strVersion1, QString& v_strVersion2) {
  // Both versions are passed by value, so v_strVersion2 is not changed, although it is taken by
  // reference.
  return CLng(call(m_objUtils, "QXVersionCheck", {v_strVersion1, v_strVersion2}));
}

QString QXDUtilsVB::QXDUTILSVB_GetInternationalSeparators(QString& r_strDecimal, QString& r_strList) {
  // The current texts go in and the separators come back in the same variants. They are copied to
  // the caller's strings only afterwards, so an error raised by the call leaves both unchanged.
  QVariant decimal = r_strDecimal;
  QVariant list = r_strList;
  call(m_objUtils, "GetInternationalSeparators", {byRef(decimal), byRef(list)});
  r_strDecimal = CStr(decimal);
  r_strList = CStr(list);
  return QString();
}

qint32 QXDUtilsVB::QXDUtilsVB_CloseEncyFile(const QString& FileName) {
  return CLng(call(m_objUtils, "CloseEncyFile", {FileName}));
}

qint32 QXDUtilsVB::QXDUtilsVB_ReadSettingSectionNTS2(const QString& Section, QString& Value, qint32 InitSize,
                                                     qint32 IncSize, const QString& FileName) {
  try {
    // Without a positive step the buffer could not grow and the loop might never end; the call
    // returns 0 with Value untouched.
    if (IncSize < 1) return 0;
    qint32 size = InitSize;
    QString buffer;
    for (;;) {
      buffer = qx::vb::Space(size);
      // A count of size - 2 means the buffer was too small. With InitSize 100 and IncSize 50, a
      // count of 98 leads to a retry with 150, and 148 to one with 200; any other count ends the
      // loop. The spaces are made afresh each round because the read replaces the text.
      if (QXDUtilsVB_ReadSettingSectionNTS(Section, buffer, size, FileName) != size - 2) break;
      size += IncSize;
    }
    // Reached only after a read that did not raise, so on an error Value keeps its old text and
    // the returned number tells why.
    Value = buffer;
    return 0;
  } catch (...) {
    return currentErrorNumber();
  }
}

void QXDUtilsVB::QXDUtilsVB_TempDataFolderToDelete(const QString& folder) {
  // This only hands the path over; nothing is deleted here. The object's result is dropped, so a
  // failure shows only as a raised error.
  call(m_objUtils, "TempDataFolderToDelete", {folder});
}

void QXDUtilsVB::QXDUtilsVB_TempDataFileToDelete(const QString& file) {
  call(m_objUtils, "TempDataFileToDelete", {file});
}

bool QXDUtilsVB::QXDUtilsVB_IsReservedFile(const QString& fileName) {
  return CBool(call(m_objUtils, "IsReservedFile", {fileName}));
}

QString QXDUtilsVB::QXDUtilsVB_ReservedFilesAsXML() { return CStr(call(m_objUtils, "ReservedFilesAsXML")); }

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXDUtilsVB, "QXUtils.QXDUtilsVB", "{7797D8C9-86A6-4CCC-96DE-507C404B462F}",
                  qx::com::Instancing::GlobalMultiUse)
