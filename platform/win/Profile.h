#pragma once
// The Windows profile (INI file) calls with their Windows results.
//
// File names: NULL or "" means "win.ini"; a bare name (neither '/' nor '\') lives in the
// Windows folder ($QX_MACHINE_ROOT/Windows); a path may use either separator and a drive
// prefix, and an existing file whose name differs only in case is used (the exact name
// wins; a write to a name that matches several files only ignoring case is refused rather
// than overwriting one of them). Files are UTF-8, a BOM is accepted and kept.
//
// Two forms of every call:
//  - the byte form (suffix A): UTF-8 texts, nullptr is NULL, results in a caller's buffer
//    of `size` bytes, cut without splitting a UTF-8 sequence;
//  - the QString form: NullableString arguments (nullptr / std::nullopt is NULL; any
//    QString, even a null one, is a text), `size` and the counts in UTF-16 units, and
//    `returned` set to the first `count` characters that a buffer of `size` would hold
//    (lists keep their '\0' separators).
//
// Reads: sections and keys match trimmed and ignoring case (full Unicode case folding); a
// section header's name runs to the last ']' of its line; the value is trimmed and one pair of
// matching quotes (" or ') is removed; a missing key gives the default with its trailing
// spaces removed (NULL default = ""). The text is cut to size - 1 and the count of units
// copied is returned. A NULL key lists the section's key names, a NULL section lists the
// section names: each name ends in '\0', the list in a second '\0'; a list that does not
// fit is cut and ends in two '\0' and the count is size - 2.
//
// Writes return non-zero on success: a NULL value deletes the key, a NULL key deletes the
// section; WritePrivateProfileString(NULL, NULL, NULL, file) drops the cached copy and
// returns 0. Untouched lines keep their bytes; the file is replaced atomically (new file,
// then rename) under a lock file "<file>.lock", so no crash or full disk leaves it cut short
// and no concurrent writer's change is lost; a write that would leave the file's bytes as they
// are succeeds without the lock and writes nothing. Section and key names are written trimmed.
// Writes whose data would not read back are refused: texts holding a line break (they would
// inject lines into the file), a key holding '=' or starting with '[' or ';', a section line
// starting with '[' or ';'.
//
// Parsed files are cached per path, size, time stamps and inode, so repeated reads of an
// unchanged file do not parse it again, while another process's change is seen at the
// next read.
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qx::win {

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName);
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);
// "key=value" lines of the section, each ended by '\0', the list by a second '\0'.
DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size,
                                const char* fileName);
DWORD GetPrivateProfileSectionNamesA(char* buffer, DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
// Replaces the section's lines by `data` ("key=value" items each ended by '\0', the list
// by a second '\0'); NULL data deletes the section.
BOOL WritePrivateProfileSectionA(const char* section, const char* data, const char* fileName);

DWORD GetPrivateProfileString(const NullableString& section, const NullableString& key,
                              const NullableString& defaultValue, QString& returned, DWORD size,
                              const NullableString& fileName);
// The key's leading integer (decimal, or hex after "0x", optional sign); the default when
// the key is missing or empty; 0 when the value does not start with a number.
UINT GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                          const NullableString& fileName);
DWORD GetPrivateProfileSection(const QString& section, QString& returned, DWORD size,
                               const NullableString& fileName);
DWORD GetPrivateProfileSectionNames(QString& returned, DWORD size,
                                    const NullableString& fileName);
BOOL WritePrivateProfileString(const NullableString& section, const NullableString& key,
                               const NullableString& value, const NullableString& fileName);
// `data` holds the items separated by '\0' (a trailing "\0\0" is allowed), as the byte form.
BOOL WritePrivateProfileSection(const QString& section, const NullableString& data,
                                const NullableString& fileName);

// Whether two section or key names are the same name to the profile calls (trimmed,
// case folded): for callers that look a name up in a list the calls returned.
bool sameProfileName(const QString& a, const QString& b);

// The items of a '\0'-separated list as the list forms return it.
QStringList splitNullSeparated(const QString& list);

// The disk path a profile file name stands for (see the rules above).
QString profileFilePath(const NullableString& fileName);

// Reads a settings file whole, as the profile calls do: only a regular file (a link to one is
// followed) of at most 16 MB. A device, a FIFO or a larger file is refused without waiting on
// it or reading it, with the reason (naming the file) in *why; false too for a missing or
// unreadable file.
bool ReadSettingsFile(const QString& path, QByteArray* bytes, QString* why = nullptr);

}  // namespace qx::win
