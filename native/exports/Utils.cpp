/*
 * Adapts members called by COM clients to the free functions of the library. Strings go in as
 * UTF-8 pointers through Ansi or directly as QString, integer switches become booleans by a test
 * against zero, and results come back as QString or qint32. Many members share their name with the
 * free function they call; the qx::native:: prefix is needed there, because inside the class the
 * plain name finds the member itself. Failure is mostly an ordinary result, and fail() raises it
 * for the members that have no such result to give.
 */
#include "native/exports/Utils.h"

#include "native/settings/DbcsText.h"
#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationQueries.h"
#include "native/files/FolderService.h"
#include "native/settings/LibrarySettings.h"
#include "native/files/ReservedFiles.h"
#include "native/settings/SettingsStore.h"
#include "native/files/TempData.h"
#include "native/exports/UtilityFunctions.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

#include <QByteArray>

#include <optional>

namespace qx::native {

namespace {

constexpr std::int32_t kValueBuffer = 1024;
constexpr std::int32_t kSectionBuffer = 2048;

// A COM string argument in the library's 8-bit form; a null string is an absent text.
class Ansi {
 public:
  // Absence is recorded separately because a null QString converts to an empty byte array, whose
  // constData is a valid pointer to "", not null. The pointer from get() lives only as long as
  // this object. The members below create it inside the call expression, where it lasts until the
  // call returns; storing the pointer in a variable first would leave it dangling.
  explicit Ansi(const QString& text) : m_absent(text.isNull()), m_bytes(text.toUtf8()) {}
  const char* get() const { return m_absent ? nullptr : m_bytes.constData(); }

 private:
  bool m_absent;
  QByteArray m_bytes;
};

[[noreturn]] void fail() { throw qx::com::ComError(qx::com::E_FAIL); }

}  // namespace

Utils::Utils(QObject* parent) : Object(parent) {}

Utils::~Utils() = default;

QString Utils::ReadFileLocation(const QString& FileName, qint32 ShortPath, qint32& blnIsEncyFile, qint32 enuDL) {
  bool isEncyFile = false;
  const QString path = ResolveFileLocation(FileName, ShortPath != 0, false, &isEncyFile, enuDL);
  blnIsEncyFile = isEncyFile ? 1 : 0;
  // An empty path is turned into a null string, so "none" has a single form for the client.
  return path.isEmpty() ? QString() : path;
}

QString Utils::ReadSetting(const QString& FileName, const QString& Section, const QString& Item,
                           const QString& Default) {
  // The buffer starts zeroed, so it reads as an empty text if nothing is written to it. The last
  // argument of the call is null because this member does not report whether the setting can be
  // written.
  char buffer[kValueBuffer] = {};
  ReadSettingValue(Ansi(FileName).get(), Ansi(Section).get(), Ansi(Item).get(), Ansi(Default).get(), buffer,
                   kValueBuffer, nullptr);
  return AnsiToWide(buffer);
}

qint32 Utils::ReadSettingInt(const QString& FileName, const QString& Section, const QString& KeyName,
                             qint32 Default) {
  return qx::native::ReadSettingInt(Ansi(FileName).get(), Ansi(Section).get(), Ansi(KeyName).get(), Default);
}

QString Utils::ReadSettingSection(const QString& FileName, const QString& Section) {
  char buffer[kSectionBuffer] = {};
  // The count is needed because the entries are separated by NULs: taking the buffer as an
  // ordinary C string would give the first entry alone. It is bounded before use, so a negative
  // count reads nothing and a large one stays inside the buffer.
  const std::int32_t count =
      qx::native::ReadSettingSection(Ansi(FileName).get(), Ansi(Section).get(), buffer, kSectionBuffer);
  // The entries, each with its NUL (the count covers them up to the last entry's NUL).
  QByteArray entries(buffer, qBound(0, count, kSectionBuffer - 1));
  // If the count stops short of the last NUL, one is added so that clients can split all entries
  // alike: "a=1", NUL, "b=2" is 7 bytes and becomes 8.
  if (!entries.isEmpty() && !entries.endsWith('\0')) entries += '\0';
  // The explicit "" makes the result for no entries an empty string and not a null one.
  return QString::fromUtf8(entries.isEmpty() ? QByteArray("") : entries);
}

// Item and Value are references by signature only; neither is changed here.
qint32 Utils::WriteSetting(const QString& FileName, const QString& Section, QString& Item, QString& Value) {
  return WriteSettingValue(Ansi(FileName).get(), Ansi(Section).get(), Ansi(Item).get(), Ansi(Value).get());
}

qint32 Utils::WriteSettingSection(const QString& FileName, const QString& Section, QString& Value) {
  // The optional keeps a null Value apart from an empty one: null reaches the library as a null
  // pointer, while empty becomes a list without text. It also owns the bytes, so it has to outlive
  // the call below.
  std::optional<QByteArray> list;
  if (!Value.isNull()) {
    QByteArray entry = Value.toUtf8();
    // A NUL inside the text would be read as the end of an entry, so the text is cut there: "a=1",
    // NUL, "b=2" writes just "a=1".
    const qsizetype nul = entry.indexOf('\0');
    if (nul >= 0) entry.truncate(nul);
    list = entry + QByteArray(2, '\0');  // one entry, the list ended by a second NUL
  }
  return qx::native::WriteSettingSection(Ansi(FileName).get(), Ansi(Section).get(),
                                         list ? list->constData() : nullptr);
}

// The result is always 1 when the member returns at all; a missing folder is raised as an error
// and not answered with 0.
qint32 Utils::CheckFolderExists(const QString& FolderPath, qint32 ConstructIfNotFound) {
  if (!qx::native::CheckFolderExists(FolderPath, ConstructIfNotFound != 0)) fail();
  return 1;
}

qint32 Utils::EncyFileExists(const QString& FileName) { return qx::native::EncyFileExists(FileName); }

// The library's code is reduced to 1 or 0, so a client learns that the export failed but not why.
qint32 Utils::ExportEncyFile(const QString& EncyFileName, const QString& ExternalFileName) {
  return qx::native::ExportEncyFile(EncyFileName, ExternalFileName) == kEncyOk ? 1 : 0;
}

qint32 Utils::ImportEncyFile(const QString& ExternalFileName, const QString& EncyFileName, qint32 Overwrite) {
  return qx::native::ImportEncyFile(ExternalFileName, EncyFileName, Overwrite != 0) == kEncyOk ? 1 : 0;
}

// The library's own code is returned here, not the 1 or 0 of the export and import members.
qint32 Utils::WriteEncyFile(const QString& FileName, const QString& FileData) {
  return qx::native::WriteEncyFile(FileName, WideToAnsi(FileData));
}

// A null location is passed on as no value, which the library receives as something other than an
// empty path.
qint32 Utils::WriteFileLocation(const QString& FileName, QString& FileLocation) {
  return StoreFileLocation(FileName, FileLocation.isNull() ? std::nullopt : std::optional<QString>(FileLocation));
}

qint32 Utils::SetQXDUtilsSettings(const QString& bsSetting, const QString& bsValue) {
  return SetUtilsSetting(bsSetting, bsValue);
}

qint32 Utils::SetQXDUtilsSettingsFromCmdLine(const QString& bsCommandLine) {
  return ParseUtilsCommandLine(bsCommandLine);
}

void Utils::SetEncyOpenStatus(qint32 bEncyIsOpen) { qx::native::SetEncyOpenStatus(bEncyIsOpen != 0); }

// The code from the library has no place in a string result, so any code but kEncyOk is raised. A
// stored file that is empty is not an error and gives a text without characters.
QString Utils::ReadEncyFile(const QString& FileName) {
  QByteArray data;
  if (qx::native::ReadEncyFile(FileName, &data) != kEncyOk) fail();
  return AnsiToWide(data.constData());
}

QString Utils::ReadApplicationFileLocationList(const QString& FileName, qint32 blnPreviousLocations) {
  return qx::native::ReadApplicationFileLocationList(FileName, blnPreviousLocations != 0);
}

qint32 Utils::UpdateEncyFile(const QString& bsFileName) { return qx::native::UpdateEncyFile(bsFileName); }

qint32 Utils::UpdateEncyFiles() { return qx::native::UpdateEncyFiles(); }

QString Utils::GetQXDUtilsSetting(const QString& bsSetting) { return GetUtilsSetting(bsSetting); }

void Utils::TempDataFolderToDelete(const QString& bsFolder) { qx::native::TempDataFolderToDelete(bsFolder); }

void Utils::TempDataFileToDelete(const QString& bsFile) { qx::native::TempDataFileToDelete(bsFile); }

QString Utils::ReadQXZWProfilePath() { return qx::native::ReadQXZWProfilePath(); }

QString Utils::CommandLine() { return ProcessCommandLine(); }

qint32 Utils::IsReservedFile(const QString& bsFileName) { return IsReservedFileName(bsFileName) ? 1 : 0; }

QString Utils::ReservedFilesAsXML() { return qx::native::ReservedFilesAsXML(); }

qint32 Utils::QXVersionCheck(const QString& bsArg1, const QString& bsArg2) {
  return qx::native::QXVersionCheck(bsArg1, bsArg2);
}

// Both strings are overwritten whatever they held. The library's result is dropped because it is
// always 1.
void Utils::GetInternationalSeparators(QString& pbszDecimalSeparator, QString& pbszListSeparator) {
  QByteArray decimal, list;
  qx::native::GetInternationalSeparators(&decimal, &list);
  pbszDecimalSeparator = QString::fromUtf8(decimal);
  pbszListSeparator = QString::fromUtf8(list);
}

qint32 Utils::ReadSettingAndCompare(const QString& FileName, const QString& Section, const QString& KeyName,
                                    const QString& TestValue, const QString& DefaultValue, qint32 CheckCase) {
  return qx::native::ReadSettingAndCompare(Ansi(FileName).get(), Ansi(Section).get(), Ansi(KeyName).get(),
                                           Ansi(TestValue).get(), Ansi(DefaultValue).get(), CheckCase);
}

qint32 Utils::CloseEncyFile(const QString& bsFileName) { return qx::native::CloseEncyFile(bsFileName); }

}  // namespace qx::native

// Clients find the class by this name and identifier, so both have to stay the same when the class
// is moved or renamed.
QX_REGISTER_CLASS(qx::native::Utils, "QXDUtils.Utils", "{06ED1776-979F-410C-B700-36717C8B6289}")
