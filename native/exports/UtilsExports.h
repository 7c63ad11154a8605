#pragma once
// The QXDUtils_* functions that QXDUtils exports for native callers: settings reads and
// writes, file locations, repository-stored files, temporary files and folders, folder copy
// and delete, reserved files, special folders, GUIDs, version comparison, separators, a font
// picker and connection-string queries. Plain C symbols; texts are UTF-8 and a null text
// pointer is an absent text; flags are 0 for false.
//
// Buffers are the caller's, `size` bytes with the NUL included (a negative size counts as 0),
// filled by the protocol each function names:
//  - query or copy: a null buffer returns the bytes the text needs with its NUL (0 for no
//    text); otherwise a cutting copy (at most size - 1 bytes, never inside a UTF-8 sequence,
//    NUL-ended) that returns the bytes copied;
//  - fixed query: a null buffer returns 261 without working out the text; otherwise as above;
//  - copy only: a null buffer copies nothing and returns 0; otherwise a cutting copy;
//  - copy when it fits: the text and its NUL are copied only when they fit whole.
#include <cstdint>

extern "C" {

#define QXDUTILS_API __attribute__((visibility("default")))

// ---- settings
// The count read; the buffer holds the value, or the default cut to size - 1 bytes.
QXDUTILS_API int32_t QXDUtils_ReadSetting(const char* section, const char* item, const char* defaultValue,
                                          char* buffer, int32_t size, const char* fileName);
// As QXDUtils_ReadSetting; `writeable` (set to 0 by the caller) becomes non-zero when a write
// may change the value read.
QXDUTILS_API int32_t QXDUtils_ReadSettingCheckWriteable(const char* section, const char* item,
                                                        const char* defaultValue, char* buffer, int32_t size,
                                                        const char* fileName, int32_t* writeable);
// The count; entries "key=value" each ended by a NUL and a final NUL. size - 2: cut short.
QXDUTILS_API int32_t QXDUtils_ReadSettingSection(const char* section, char* buffer, int32_t size,
                                                 const char* fileName);
QXDUTILS_API int32_t QXDUtils_ReadSettingInt(const char* section, const char* key, int32_t defaultValue,
                                             const char* fileName);
QXDUTILS_API int32_t QXDUtils_ReadSettingAndCompare(const char* section, const char* key, const char* testValue,
                                                    const char* defaultValue, int32_t checkCase,
                                                    const char* fileName);
QXDUTILS_API int32_t QXDUtils_WriteSetting(const char* section, const char* item, const char* value,
                                           const char* fileName);
// entries: each ended by a NUL, the list by a second NUL.
QXDUTILS_API int32_t QXDUtils_WriteSettingSection(const char* section, const char* entries, const char* fileName);

// ---- file locations (query or copy)
QXDUTILS_API int32_t QXDUtils_ReadFileLocation(const char* fileName, char* buffer, int32_t size, int32_t shortPath,
                                               int32_t* isEncyFile, int32_t defaultLocation);
QXDUTILS_API int32_t QXDUtils_WriteFileLocation(const char* fileName, const char* location);
QXDUTILS_API int32_t QXDUtils_ReadInternalApplicationFileLocationList(const char* fileName, int32_t previous,
                                                                      char* buffer, int32_t size);

// ---- repository-stored files
QXDUTILS_API int32_t QXDUtils_EncyFileExists(const char* fileName);
// 0, -3 (not stored), -1.
QXDUTILS_API int32_t QXDUtils_ExportToFile(const char* encyFileName, const char* externalFileName);
// 0, -2 (stored already, no overwrite), -3 (external file missing), -1.
QXDUTILS_API int32_t QXDUtils_ImportFromFile(const char* externalFileName, const char* encyFileName,
                                             int32_t overwrite);
// The read's negative code (buffer untouched), else query or copy of the content.
QXDUTILS_API int32_t QXDUtils_ReadEncyFile(const char* fileName, char* buffer, int32_t size);
QXDUTILS_API int32_t QXDUtils_WriteEncyFile(const char* fileName, const char* data);
QXDUTILS_API int32_t QXDUTils_UpdateEncyFile(const char* fileName);
QXDUTILS_API int32_t QXDUTils_UpdateEncyFiles(void);
QXDUTILS_API int32_t QXDUTils_CloseEncyFile(const char* fileName);

// ---- temporary items, special folders, folder operations
QXDUTILS_API int32_t QXDUtils_TemporaryFilePath(char* buffer, int32_t size, int32_t shortPath);  // fixed query
QXDUTILS_API int32_t QXDUtils_TemporaryFileName(const char* folder, const char* prefix, char* buffer, int32_t size,
                                                int32_t shortPath);  // fixed query
QXDUTILS_API int32_t QXDUtils_CreateTempFolderEx(const char* folderName, const char* parentPath, char* buffer,
                                                 int32_t size, int32_t ensureUnique, int32_t autoDelete,
                                                 int32_t delayAutoDeleteUntilExit);  // copy only
QXDUTILS_API int32_t QXDUtils_SpecialFolderLocation(int32_t folder, char* buffer, int32_t size,
                                                    int32_t shortPath);  // query or copy
QXDUTILS_API int32_t QXDUtils_CheckFolderExists(const char* folder, int32_t create);
QXDUTILS_API int32_t QXDUtils_CopyFolder(const char* source, const char* target, int32_t overwrite);
QXDUTILS_API int32_t QXDUtils_DeleteFolder(const char* folder, int32_t force);
QXDUTILS_API int32_t QXDUtils_IsReservedFile(const char* fileName);
// Copy when it fits; always the XML text's length + 1.
QXDUTILS_API int32_t QXDUtils_ReservedFilesAsXML(char* buffer, int32_t size);

// ---- other functions
// Query or copy of the UTF-16 text (NUL-ended) in UTF-8.
QXDUTILS_API int32_t QXDUtils_ConvertWideCharToMultiByte(const uint16_t* text, char* buffer, int32_t size);
// Copy when it fits of a new GUID (36 characters); always returns `size`.
QXDUTILS_API int32_t QXDUtils_GuidGen(char* buffer, int32_t size);
QXDUTILS_API int32_t QXDUtils_QXVersionCheck(const char* version1, const char* version2);
// 1; each buffer gets a cutting copy of its separator.
QXDUTILS_API int32_t QXDUtils_GetInternationalSeparators(char* decimalBuffer, int32_t decimalSize,
                                                         char* listBuffer, int32_t listSize);
// The registered local server's folder, ending in '/': a null buffer returns its length without
// the NUL; otherwise n = the smaller of that length and size - 1 (never inside a UTF-8
// sequence; nothing for a size of 0) bytes and a NUL are copied and n is returned.
QXDUTILS_API int32_t QXDUtils_ActiveX_RegisteredPath(const char* progId, char* buffer, int32_t size);
// The font dialog: 0 when a font was chosen, -1 when cancelled (also when the dialog cannot be
// shown). The out values are cleared on entry and filled only for a chosen font: style bits
// 0x2 bold, 0x4 italic, 0x8 underline, 0x10 strike-out; each text only when there is one.
// Null out pointers and buffers are left alone.
QXDUTILS_API int32_t QXDUtils_ShowFontPicker(uintptr_t ownerWindow, int16_t showColor, int16_t styleFlags,
                                             int32_t colour, int16_t fontSize, const char* faceName,
                                             const char* selectedFont, int16_t* chosenStyle, int32_t* chosenColour,
                                             int16_t* chosenSize, char* faceNameBuffer, int32_t faceNameSize,
                                             char* selectedFontBuffer, int32_t selectedFontSize);
// Copy only; the answers are kept for the process once they are not empty.
QXDUTILS_API int32_t QXDUtils_GetConnectionStringODBCDriverName(char* buffer, int32_t size);
QXDUTILS_API int32_t QXDUtils_GetConnectionStringProviderTagValueForSQL(char* buffer, int32_t size);
// 1 when the ODBC driver name's first three bytes are neither empty nor "n"; decided once.
QXDUTILS_API int32_t QXDUtils_GetConnectionUsingODBC(void);
QXDUTILS_API int32_t QXDUtils_GetConnectionStringIntegratedSecurityComplete(const char* providerValue,
                                                                            char* buffer, int32_t size);
// COM booleans: -1 for true.
QXDUTILS_API int32_t QXDUtils_GetConnectionStringProviderIsSQL(const char* provider);
QXDUTILS_API int32_t QXDUtils_SQLExclusiveAccessCheck(const char* connectionString);
QXDUTILS_API int32_t QXDUtils_SQLExclusiveAccessCheck2(const char* connectionString, int32_t flags,
                                                       int32_t connectionsToAccept);

}  // extern "C"
