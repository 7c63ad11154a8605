#pragma once
// A file-backed registry with the Windows calls and result codes.
//
// Hives: HKEY_LOCAL_MACHINE in $QX_MACHINE_ROOT/registry/HKEY_LOCAL_MACHINE.db,
// HKEY_USERS in $QX_MACHINE_ROOT/registry/HKEY_USERS.db, HKEY_CURRENT_USER in
// $XDG_CONFIG_HOME/qxmodeler/registry/HKEY_CURRENT_USER.db (folder mode 0700);
// HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Each hive is ONE
// SQLite database (with its "-wal" and "-shm" companions while in use), so key names are only
// data: "..", "/" and the like never reach the file system, and a write costs the same
// whatever the hive's size.
//
// Key paths use '\' as separator ('/' is an ordinary character of a name, as on Windows);
// empty components are skipped. Key and value names match ignoring case and keep the case
// they were created with. Subkeys enumerate in case-insensitive name order, values in the
// order they were first set. Data are stored as given (bytes and type), so every type
// round-trips; REG_SZ data written by the helpers below are UTF-8 with a final '\0'.
//
// Handles (HKEY) are 32-bit entries of a handle table; a closed or unknown handle gives
// ERROR_INVALID_HANDLE, a handle whose key was deleted gives ERROR_KEY_DELETED.
// Each write is one transaction of the hive's database, which keeps concurrent writers of
// several processes apart; a read sees every write committed before it. A hive file that is
// not a hive database gives ERROR_BADDB and is never overwritten.
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>

namespace qx::win {

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The limits of key paths, as on Windows: a key name holds at most 255 characters, and a key
// lies at most 256 levels below its hive's root (HKEY_CLASSES_ROOT's keys count the two levels
// of SOFTWARE\Classes). RegCreateKeyEx refuses a path beyond them with ERROR_INVALID_PARAMETER.
inline constexpr int kMaxKeyNameLength = 255;
inline constexpr int kMaxKeyDepth = 256;

// ERROR_SUCCESS when `subKey` below `key` keeps within those limits, else
// ERROR_INVALID_PARAMETER (or the error of an invalid handle).
LSTATUS RegCheckKeyPath(HKEY key, const QString& subKey);

// Opens an existing key. An empty `subKey` opens a new handle to `key` itself. Asking for
// write access (KEY_SET_VALUE, KEY_CREATE_SUB_KEY or DELETE) to a hive this user cannot
// write gives ERROR_ACCESS_DENIED; MAXIMUM_ALLOWED gives what the hive allows.
LSTATUS RegOpenKeyEx(HKEY key, const QString& subKey, DWORD options, REGSAM samDesired,
                     HKEY* result);
LSTATUS RegOpenKey(HKEY key, const QString& subKey, HKEY* result);  // MAXIMUM_ALLOWED

// Opens or creates a key with all missing levels; `disposition` tells which happened.
// Creating needs KEY_CREATE_SUB_KEY on `key`.
LSTATUS RegCreateKeyEx(HKEY key, const QString& subKey, DWORD reserved, const QString& className,
                       DWORD options, REGSAM samDesired, const void* securityAttributes,
                       HKEY* result, DWORD* disposition);
LSTATUS RegCreateKey(HKEY key, const QString& subKey, HKEY* result);  // MAXIMUM_ALLOWED

LSTATUS RegCloseKey(HKEY key);
LSTATUS RegFlushKey(HKEY key);  // writes are immediate; checks the handle

// Value data with the Windows buffer protocol: `data` null and `dataSize` set asks for the
// size; a buffer smaller than the data gives ERROR_MORE_DATA with the size needed in
// `dataSize` (the type is still set); a missing value gives ERROR_FILE_NOT_FOUND. Needs
// KEY_QUERY_VALUE. The empty (or NULL) name is the key's default value.
LSTATUS RegQueryValueEx(HKEY key, const QString& valueName, DWORD* reserved, DWORD* type,
                        quint8* data, DWORD* dataSize);
LSTATUS RegQueryValueEx(HKEY key, const QString& valueName, DWORD* type, QByteArray* data);

// Stores the bytes under the type given (any type). Needs KEY_SET_VALUE.
LSTATUS RegSetValueEx(HKEY key, const QString& valueName, DWORD reserved, DWORD type,
                      const quint8* data, DWORD dataSize);
LSTATUS RegSetValueEx(HKEY key, const QString& valueName, DWORD type, const QByteArray& data);

// The name of subkey number `index`, or ERROR_NO_MORE_ITEMS. Needs KEY_ENUMERATE_SUB_KEYS.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, QString* name);
LSTATUS RegEnumKey(HKEY key, DWORD index, QString* name);

// Value number `index` (name, type, data with the buffer protocol of RegQueryValueEx),
// or ERROR_NO_MORE_ITEMS. Needs KEY_QUERY_VALUE.
LSTATUS RegEnumValue(HKEY key, DWORD index, QString* valueName, DWORD* reserved, DWORD* type,
                     quint8* data, DWORD* dataSize);
LSTATUS RegEnumValue(HKEY key, DWORD index, QString* valueName, DWORD* type, QByteArray* data);

// Needs KEY_SET_VALUE; ERROR_FILE_NOT_FOUND when there is no such value.
LSTATUS RegDeleteValue(HKEY key, const QString& valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as on Windows).
// An empty `subKey` deletes `key` itself; a hive's root cannot be deleted.
LSTATUS RegDeleteKey(HKEY key, const QString& subKey);

// Deletes `subKey` with everything below it; an empty `subKey` deletes the values and
// subkeys of `key` but keeps the key. Needs DELETE, KEY_ENUMERATE_SUB_KEYS and KEY_QUERY_VALUE.
LSTATUS RegDeleteTree(HKEY key, const QString& subKey);

// Data helpers: REG_SZ / REG_EXPAND_SZ text as UTF-8 with a final '\0', and REG_DWORD as
// four little-endian bytes.
QByteArray regStringData(const QString& text);
QString regStringFromData(const QByteArray& data);  // up to the first '\0'
QByteArray regDwordData(quint32 value);
quint32 regDwordFromData(const QByteArray& data);  // 0 unless there are at least 4 bytes

// The file that holds a predefined root's hive (HKEY_CLASSES_ROOT: that of HKLM).
QString registryHiveFile(HKEY root);

// When the root's hive file is damaged (ERROR_BADDB), renames it with its log files to
// "<file>.damaged-<yyyyMMdd-hhmmss>" beside it, so that the next use makes a fresh hive; the
// text says which file was damaged and where it was kept. "" when the hive is sound or has no
// file; a text that says so when it could not be moved.
QString setAsideDamagedHive(HKEY root);

}  // namespace qx::win
