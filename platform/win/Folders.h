#pragma once
// Windows special folders, the Windows and system folders and the temporary folder and
// files, mapped onto the machine root ($QX_MACHINE_ROOT) and the user's XDG folders.
#include "platform/win/WinTypes.h"

#include <QString>

namespace qx::win {

// Shell folder numbers (CSIDL values) with a fixed place here; every other number from 0
// to 48 maps to $XDG_DATA_HOME/qxmodeler/shell/<number>.
inline constexpr int CSIDL_DESKTOP = 0;
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;
inline constexpr int CSIDL_INTERNET_CACHE = 32;
inline constexpr int CSIDL_COMMON_APPDATA = 35;
inline constexpr int CSIDL_WINDOWS = 36;
inline constexpr int CSIDL_SYSTEM = 37;
inline constexpr int CSIDL_PROGRAM_FILES = 38;
inline constexpr int CSIDL_MYPICTURES = 39;
inline constexpr int CSIDL_PROFILE = 40;
inline constexpr int CSIDL_SYSTEMX86 = 41;
inline constexpr int CSIDL_PROGRAM_FILESX86 = 42;
inline constexpr int CSIDL_PROGRAM_FILES_COMMON = 43;
inline constexpr int CSIDL_PROGRAM_FILES_COMMONX86 = 44;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 46;
inline constexpr int CSIDL_LAST = 48;
inline constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr int CSIDL_FLAG_MASK = 0xFF00;

// The machine-wide tree: $QX_MACHINE_ROOT, or ${XDG_STATE_HOME:-$HOME/.local/state}/
// qxmodeler/machine when it is not set. No trailing separator.
QString machineRoot();

// The folder of a shell folder number (flags in CSIDL_FLAG_MASK ignored), without a
// trailing separator and without creating it; "" for a number above 48.
QString specialFolderPath(int csidl);

// The shell calls: the folder of `csidl`, created with all missing levels when `create`
// is set. SHGetSpecialFolderPath returns non-zero on success (the folder need not exist
// when it is not created). SHGetFolderPath returns S_OK, E_FAIL when the folder does not
// exist and is not to be created (unless CSIDL_FLAG_DONT_VERIFY), or E_INVALIDARG for an
// unknown number; CSIDL_FLAG_CREATE may be or-ed into `csidl`.
BOOL SHGetSpecialFolderPath(HWND owner, QString* path, int csidl, BOOL create);
HRESULT SHGetFolderPath(HWND owner, int csidl, void* token, DWORD flags, QString* path);

// $QX_MACHINE_ROOT/Windows and $QX_MACHINE_ROOT/Windows/System32, no trailing separator.
QString GetWindowsDirectory();
QString GetSystemDirectory();

// The per-user private temporary folder ${TMPDIR:-/tmp}/qxmodeler-<uid>/, created with mode
// 0700 and returned with a trailing separator. An existing folder of that name is used
// only when it is a real folder owned by this user; wider permissions are narrowed to 0700.
// When it belongs to someone else (or is a link or a file), a fresh private folder
// ${TMPDIR}/qxmodeler-<uid>-XXXXXX is made for this process instead. "" when neither works.
QString GetTempPath();

// A temporary file name in `pathName`: the first three characters of `prefix`, a hex number
// and ".tmp". With `unique` 0 a free number is chosen and the empty file is created
// exclusively; the number is returned (0 on failure). With any other `unique` its low 16
// bits form the name, nothing is created or checked, and `unique` is returned.
UINT GetTempFileName(const QString& pathName, const QString& prefix, UINT unique,
                     QString* tempFileName);

}  // namespace qx::win
