/*
 * Exposes the library as flat functions over C types: pointers become QStrings or are passed
 * straight on, the operation runs, and text goes into a buffer the caller owns. What a text
 * function returns depends on the helper it ends in. queryOrCopy answers a null buffer with the
 * size needed, the fixed-query functions answer it with a constant, copyOnly has no query, and
 * copyWhenItFits writes everything or nothing. Functions ending in queryOrCopy run their operation
 * before looking at the buffer, so a query followed by a copy runs it twice. Some
 * connection-string answers are kept in libraryState().
 */
#include "native/exports/UtilsExports.h"

#include "native/settings/DbcsText.h"
#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationQueries.h"
#include "native/settings/LibraryState.h"
#include "native/files/FolderService.h"
#include "native/files/ReservedFiles.h"
#include "native/settings/SettingsStore.h"
#include "native/files/TempData.h"
#include "native/exports/UtilitiesForwards.h"
#include "native/exports/UtilityFunctions.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <optional>

using namespace qx::native;

namespace {

// The fixed answer of the fixed-query functions to a null buffer.
constexpr int32_t kFixedQuerySize = 261;

// A negative size counts as no room. Without this, a conversion to an unsigned size further on
// would turn it into a huge one.
int32_t sizeOf(int32_t size) { return size < 0 ? 0 : size; }

// Null stays a null QString and "" an empty, non-null one, so code behind this can still tell an
// absent argument from an empty one.
QString textOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// A text result in the 8-bit form; "" (no path, no list) is no text at all.
std::optional<QByteArray> pathText(const QString& text) {
  // With no text a query answers 0; an empty text would answer 1, the room for its NUL.
  if (text.isEmpty()) return std::nullopt;
  return text.toUtf8();
}

// Query or copy.
int32_t queryOrCopy(const std::optional<QByteArray>& text, char* buffer, int32_t size) {
  // The size is in bytes and includes the NUL: "abc" answers 4, a single "é" 3, a present but
  // empty text 1 and an absent one 0. Counting stops at the first NUL in the text. With a buffer,
  // an absent text is copied as "", so the caller does not keep old content.
  if (!buffer) return text ? int32_t(qstrlen(text->constData()) + 1) : 0;
  return CopyToCallerBuffer(buffer, text ? text->constData() : "", sizeOf(size));
}

// Fixed query, once the text is known.
int32_t copyFixed(const QString& text, char* buffer, int32_t size) {
  // The null-buffer case is answered by the callers before they obtain the text, so a buffer is
  // expected here.
  return CopyToCallerBuffer(buffer, text.toUtf8(), sizeOf(size));
}

// Copy only.
int32_t copyOnly(const QByteArray& text, char* buffer, int32_t size) {
  // A null buffer gives 0, not a size: callers have to bring a buffer that is large enough from
  // the start.
  return buffer ? CopyToCallerBuffer(buffer, text, sizeOf(size)) : 0;
}

// Copy when it fits: the whole text and its NUL, or nothing. True when copied.
bool copyWhenItFits(const QByteArray& text, char* buffer, int32_t size) {
  // The extra byte is for the NUL, so a text of 36 bytes needs a size of 37. When it does not fit,
  // the buffer is left exactly as it was, not even terminated.
  if (!buffer || text.size() + 1 > qsizetype(sizeOf(size))) return false;
  // Copying one byte past the text is valid because the byte array keeps a NUL there.
  std::memcpy(buffer, text.constData(), size_t(text.size()) + 1);
  return true;
}

// The two connection-string answers, asked for again while they are empty; kept while the
// library stays loaded.
QByteArray& odbcDriverName() { return libraryState().odbcDriverName; }
// Returned by reference because callers both test the stored answer and assign to it.
QByteArray& sqlProviderTagValue() { return libraryState().sqlProviderTagValue; }

}  // namespace

// ---- settings

int32_t QXDUtils_ReadSetting(const char* section, const char* item, const char* defaultValue, char* buffer,
                             int32_t size, const char* fileName) {
  // The exported order puts the file name last and the library takes it first; all parameters here
  // are strings, so a mix-up would still compile. The null at the end says that writeability is
  // not asked for.
  return ReadSettingValue(fileName, section, item, defaultValue, buffer, sizeOf(size), nullptr);
}

int32_t QXDUtils_ReadSettingCheckWriteable(const char* section, const char* item, const char* defaultValue,
                                           char* buffer, int32_t size, const char* fileName, int32_t* writeable) {
  // The same read as above, with the caller's pointer handed on to receive the writeable answer.
  return ReadSettingValue(fileName, section, item, defaultValue, buffer, sizeOf(size), writeable);
}

int32_t QXDUtils_ReadSettingSection(const char* section, char* buffer, int32_t size, const char* fileName) {
  return ReadSettingSection(fileName, section, buffer, sizeOf(size));
}

int32_t QXDUtils_ReadSettingInt(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
  return ReadSettingInt(fileName, section, key, defaultValue);
}

int32_t QXDUtils_ReadSettingAndCompare(const char* section, const char* key, const char* testValue,
                                       const char* defaultValue, int32_t checkCase, const char* fileName) {
  return ReadSettingAndCompare(fileName, section, key, testValue, defaultValue, checkCase);
}

int32_t QXDUtils_WriteSetting(const char* section, const char* item, const char* value, const char* fileName) {
  return WriteSettingValue(fileName, section, item, value);
}

int32_t QXDUtils_WriteSettingSection(const char* section, const char* entries, const char* fileName) {
  return WriteSettingSection(fileName, section, entries);
}

// ---- file locations

int32_t QXDUtils_ReadFileLocation(const char* fileName, char* buffer, int32_t size, int32_t shortPath,
                                  int32_t* isEncyFile, int32_t defaultLocation) {
  // The local flag lets the caller pass null for isEncyFile. When given, it is set on a size query
  // as well as on a copy.
  bool isCopy = false;
  const QString path = ResolveFileLocation(textOf(fileName), shortPath != 0, false, &isCopy, defaultLocation);
  if (isEncyFile) *isEncyFile = isCopy ? 1 : 0;
  return queryOrCopy(pathText(path), buffer, size);
}

int32_t QXDUtils_WriteFileLocation(const char* fileName, const char* location) {
  // A null location becomes no value, while "" is passed on as an empty location.
  return StoreFileLocation(textOf(fileName), location ? std::optional<QString>(textOf(location)) : std::nullopt);
}

int32_t QXDUtils_ReadInternalApplicationFileLocationList(const char* fileName, int32_t previous, char* buffer,
                                                         int32_t size) {
  return queryOrCopy(pathText(ReadApplicationFileLocationList(textOf(fileName), previous != 0)), buffer, size);
}

// ---- repository-stored files

int32_t QXDUtils_EncyFileExists(const char* fileName) { return EncyFileExists(textOf(fileName)); }

// The library's code goes out unchanged, so success is kEncyOk and other values tell failures
// apart.
int32_t QXDUtils_ExportToFile(const char* encyFileName, const char* externalFileName) {
  return ExportEncyFile(textOf(encyFileName), textOf(externalFileName));
}

int32_t QXDUtils_ImportFromFile(const char* externalFileName, const char* encyFileName, int32_t overwrite) {
  return ImportEncyFile(textOf(externalFileName), textOf(encyFileName), overwrite != 0);
}

int32_t QXDUtils_ReadEncyFile(const char* fileName, char* buffer, int32_t size) {
  QByteArray data;
  const int32_t code = ReadEncyFile(textOf(fileName), &data);
  // A failed read returns its code before the buffer is touched. After a good read the data is
  // always present, so an empty file answers a size query with 1 and not 0.
  if (code != kEncyOk) return code;
  return queryOrCopy(data, buffer, size);
}

// Null data is written like an empty text, and the content ends at the first NUL, since no length
// is passed.
int32_t QXDUtils_WriteEncyFile(const char* fileName, const char* data) {
  return WriteEncyFile(textOf(fileName), QByteArray(data ? data : ""));
}

int32_t QXDUTils_UpdateEncyFile(const char* fileName) { return UpdateEncyFile(textOf(fileName)); }

int32_t QXDUTils_UpdateEncyFiles(void) { return UpdateEncyFiles(); }

int32_t QXDUTils_CloseEncyFile(const char* fileName) { return CloseEncyFile(textOf(fileName)); }

// ---- temporary items, special folders, folder operations

int32_t QXDUtils_TemporaryFilePath(char* buffer, int32_t size, int32_t shortPath) {
  // The fixed size is answered without looking up the path, so it says nothing about the real
  // length.
  if (!buffer) return kFixedQuerySize;
  return copyFixed(TemporaryFolderPath(shortPath != 0), buffer, size);
}

int32_t QXDUtils_TemporaryFileName(const char* folder, const char* prefix, char* buffer, int32_t size,
                                   int32_t shortPath) {
  if (!buffer) return kFixedQuerySize;  // no file is made for a query
  return copyFixed(TemporaryFileName(textOf(folder), textOf(prefix), shortPath != 0), buffer, size);
}

int32_t QXDUtils_CreateTempFolderEx(const char* folderName, const char* parentPath, char* buffer, int32_t size,
                                    int32_t ensureUnique, int32_t autoDelete, int32_t delayAutoDeleteUntilExit) {
  // The folder is requested before the buffer is looked at, so even a null buffer, which returns
  // 0, has that effect. Callers should not call once for the size and once for the text; one call
  // with enough room is the way to use it.
  const QString folder = CreateTempFolderEx(textOf(folderName), textOf(parentPath), ensureUnique != 0,
                                            autoDelete != 0, delayAutoDeleteUntilExit != 0);
  return copyOnly(folder.toUtf8(), buffer, size);
}

// A folder without a path answers a size query with 0 and fills a given buffer with "".
int32_t QXDUtils_SpecialFolderLocation(int32_t folder, char* buffer, int32_t size, int32_t shortPath) {
  return queryOrCopy(pathText(GetSpecialFolderPath(folder, shortPath != 0)), buffer, size);
}

int32_t QXDUtils_CheckFolderExists(const char* folder, int32_t create) {
  return CheckFolderExists(textOf(folder), create != 0) ? 1 : 0;
}

int32_t QXDUtils_CopyFolder(const char* source, const char* target, int32_t overwrite) {
  return CopyFolder(textOf(source), textOf(target), overwrite != 0) ? 1 : 0;
}

int32_t QXDUtils_DeleteFolder(const char* folder, int32_t force) {
  return DeleteFolder(textOf(folder), force != 0) ? 1 : 0;
}

int32_t QXDUtils_IsReservedFile(const char* fileName) { return IsReservedFileName(textOf(fileName)) ? 1 : 0; }

int32_t QXDUtils_ReservedFilesAsXML(char* buffer, int32_t size) {
  // The needed size is returned whether or not anything was copied, so the caller has to compare
  // it with the size passed. For 300 bytes of XML the result is 301, and a buffer of 300 stays
  // untouched.
  const QByteArray xml = ReservedFilesAsXML().toUtf8();
  copyWhenItFits(xml, buffer, size);
  return int32_t(xml.size() + 1);
}

// ---- other functions

int32_t QXDUtils_ConvertWideCharToMultiByte(const uint16_t* text, char* buffer, int32_t size) {
  // A null text is absent: 0 for a query, "" in a buffer. An empty text is present and answers a
  // query with 1.
  if (!text) return queryOrCopy(std::nullopt, buffer, size);
  // The input has no length and is read up to its NUL. The size counts UTF-8 bytes, not UTF-16
  // units.
  return queryOrCopy(QString::fromUtf16(reinterpret_cast<const char16_t*>(text)).toUtf8(), buffer, size);
}

int32_t QXDUtils_GuidGen(char* buffer, int32_t size) {
  // The GUID is 36 characters, so the buffer needs at least 37 bytes; with fewer it is left alone.
  // The return value repeats the size passed in either case.
  copyWhenItFits(GuidText(), buffer, size);
  return size;
}

int32_t QXDUtils_QXVersionCheck(const char* version1, const char* version2) {
  return QXVersionCheck(textOf(version1), textOf(version2));
}

int32_t QXDUtils_GetInternationalSeparators(char* decimalBuffer, int32_t decimalSize, char* listBuffer,
                                            int32_t listSize) {
  // The separators have at most 3 bytes each, so two buffers of 4 bytes hold them with their NUL.
  // The two sizes are applied independently.
  QByteArray decimal, list;
  const int32_t result = GetInternationalSeparators(&decimal, &list);
  CopyToCallerBuffer(decimalBuffer, decimal, sizeOf(decimalSize));
  CopyToCallerBuffer(listBuffer, list, sizeOf(listSize));
  return result;
}

int32_t QXDUtils_ActiveX_RegisteredPath(const char* progId, char* buffer, int32_t size) {
  const QByteArray path = ActiveXRegisteredPath(textOf(progId)).toUtf8();
  // Unlike the other size queries, this length leaves out the NUL, so the caller has to add one
  // byte before allocating.
  if (!buffer) return int32_t(path.size());
  // A size of 0 has no room even for the NUL: nothing is copied.
  if (size <= 0) return 0;
  // The limit is the shorter of the path and the room left beside the NUL: a path of 20 bytes with
  // a size of 8 gives 7. The test above has to come first, because with a size of 0 the unsigned
  // subtraction would wrap to a huge value and put no limit on the copy.
  const size_t n = Utf8CutLength(path.constData(), size_t(path.size()),
                                 qMin(size_t(path.size()), size_t(size) - 1));
  std::memcpy(buffer, path.constData(), n);
  buffer[n] = '\0';
  return int32_t(n);
}

int32_t QXDUtils_ShowFontPicker(uintptr_t ownerWindow, int16_t showColor, int16_t styleFlags, int32_t colour,
                                int16_t fontSize, const char* faceName, const char* selectedFont,
                                int16_t* chosenStyle, int32_t* chosenColour, int16_t* chosenSize,
                                char* faceNameBuffer, int32_t faceNameSize, char* selectedFontBuffer,
                                int32_t selectedFontSize) {
  // The outputs are cleared before anything else, so the early returns below leave zeros and empty
  // texts, not old values. Each pointer may be null when the caller does not want that result.
  if (chosenStyle) *chosenStyle = 0;
  if (chosenColour) *chosenColour = 0;
  if (chosenSize) *chosenSize = 0;
  if (faceNameBuffer && faceNameSize > 0) faceNameBuffer[0] = '\0';
  if (selectedFontBuffer && selectedFontSize > 0) selectedFontBuffer[0] = '\0';

  // Unpacks one style bit into a COM boolean: flags of 0x6 set bold and italic to -1 and leave
  // underline and strikeout at 0. The same bits are packed again for chosenStyle, so both places
  // have to change together.
  auto flag = [&](int bit) -> qint16 { return (styleFlags & bit) ? -1 : 0; };
  FontRecord starting;
  // Passed on as given, not turned into -1 or 0 like the style bits.
  starting.bShowColor = showColor;
  starting.bBold = flag(0x2);
  starting.bItalic = flag(0x4);
  starting.bUnderline = flag(0x8);
  starting.bStrikeOut = flag(0x10);
  starting.lColor = colour;
  starting.nSize = fontSize;
  starting.sFaceName = textOf(faceName);
  starting.sSelectedFont = textOf(selectedFont);

  const std::optional<FontRecord> chosen = ShowFontPicker(int32_t(ownerWindow), starting);
  // No dialog could be shown: answered as a cancelled one, so that the caller keeps its font.
  if (!chosen) return -1;
  // The record holds -1 for a cancelled dialog, the same value as above, so the caller has one
  // non-zero answer to test.
  if (chosen->bCanceled) return chosen->bCanceled;
  // The reverse of the unpacking above: bold and underline give 0x2 + 0x8 = 0xA. Other bits of
  // styleFlags do not come back.
  if (chosenStyle)
    *chosenStyle = int16_t((chosen->bBold ? 0x2 : 0) | (chosen->bItalic ? 0x4 : 0) |
                           (chosen->bUnderline ? 0x8 : 0) | (chosen->bStrikeOut ? 0x10 : 0));
  if (chosenColour) *chosenColour = chosen->lColor;
  if (chosenSize) *chosenSize = chosen->nSize;
  // An empty name is not copied; the buffer then keeps the empty text it was given at the start.
  if (!chosen->sFaceName.isEmpty())
    CopyToCallerBuffer(faceNameBuffer, chosen->sFaceName.toUtf8(), sizeOf(faceNameSize));
  if (!chosen->sSelectedFont.isEmpty())
    CopyToCallerBuffer(selectedFontBuffer, chosen->sSelectedFont.toUtf8(), sizeOf(selectedFontSize));
  return 0;
}

int32_t QXDUtils_GetConnectionStringODBCDriverName(char* buffer, int32_t size) {
  // Empty means both "not asked yet" and "the last attempt gave nothing", so a failure is tried
  // again on the next call. A name once found is reused without creating the object again.
  if (odbcDriverName().isEmpty()) odbcDriverName() = GetConnectionStringODBCDriverName().toUtf8();
  return copyOnly(odbcDriverName(), buffer, size);
}

int32_t QXDUtils_GetConnectionStringProviderTagValueForSQL(char* buffer, int32_t size) {
  // Kept and retried in the same way as the driver name, independently of it.
  if (sqlProviderTagValue().isEmpty()) sqlProviderTagValue() = GetConnectionStringProviderTagValueForSQL().toUtf8();
  return copyOnly(sqlProviderTagValue(), buffer, size);
}

int32_t QXDUtils_GetConnectionUsingODBC(void) {
  // A reference, so the assignment below is kept for later calls. An optional is used because 0 is
  // a real answer and could not also mark "not decided yet".
  std::optional<int32_t>& usingOdbc = libraryState().usingOdbc;
  if (!usingOdbc) {
    char driver[4] = {};
    QXDUtils_GetConnectionStringODBCDriverName(driver, sizeof driver);
    // An empty name or exactly "n" means 0; another name, even one that begins with "n", means 1.
    // The decision is kept even when it is 0, so later calls do not ask for the name here again.
    usingOdbc = driver[0] != '\0' && std::strcmp(driver, "n") != 0 ? 1 : 0;
  }
  return *usingOdbc;
}

int32_t QXDUtils_GetConnectionStringIntegratedSecurityComplete(const char* providerValue, char* buffer,
                                                               int32_t size) {
  // Not kept between calls, because the answer depends on the provider value. The object is asked
  // even when the buffer is null and the result is 0.
  return copyOnly(GetConnectionStringIntegratedSecurityComplete(textOf(providerValue)).toUtf8(), buffer, size);
}

int32_t QXDUtils_GetConnectionStringProviderIsSQL(const char* provider) {
  // True is -1, the COM form, so callers should test for non-zero and not compare with 1.
  return GetConnectionStringProviderIsSQL(textOf(provider)) ? -1 : 0;
}

int32_t QXDUtils_SQLExclusiveAccessCheck(const char* connectionString) {
  return SQLExclusiveAccessCheck(textOf(connectionString)) ? -1 : 0;
}

int32_t QXDUtils_SQLExclusiveAccessCheck2(const char* connectionString, int32_t flags, int32_t connectionsToAccept) {
  // Only the low 16 bits of the flags are passed on, because the member takes a 16-bit integer:
  // 65537 arrives as 1. A result of 0 also covers a check that could not be run.
  return SQLExclusiveAccessCheck2(textOf(connectionString), int16_t(flags), connectionsToAccept) ? -1 : 0;
}
