#pragma once
// Path helpers with the Windows shapes callers expect: both separators and drive letters
// accepted on input, disk paths built with '/', names matched ignoring case when the exact
// name is not on disk, short paths as the identity, file attributes and times.
#include "platform/win/WinTypes.h"

#include <QDateTime>
#include <QString>

namespace qx::win {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// True when the name holds neither '/' nor '\'.
bool isBareFileName(QStringView name);

// True when the path ends in '/' or '\'.
bool endsWithSeparator(QStringView path);

// The disk form of a path given in either style: '\' becomes '/', a drive prefix ("C:")
// is dropped. Nothing else changes (no case folding, no clean-up of "..").
QString toDiskPath(const QString& path);

// The disk path with every leading component that exists on disk under a name differing
// only in case replaced by its name on disk; components from the first missing one on
// stay as given. Used before creating a file so that an existing one is reused. The exact
// name wins; of several names that match only ignoring case the first in name order is
// taken, which is good enough for reading.
QString resolvePathCase(const QString& path);

// The disk path of an existing file or folder whose name equals the given one ignoring
// case (the exact name wins); an empty string when there is none.
QString findExistingPath(const QString& path);

// While an object of this class lives, lookups on the same thread (findExistingPath,
// resolvePathCase) take a folder whose names they have read as unchanged, without looking at
// the folder again each time: for a burst of lookups, such as the pictures of every tool while
// the toolbar file loads, a change half-way would be seen either way or not at all. Bursts nest.
class FolderLookupBurst {
 public:
  FolderLookupBurst();
  ~FolderLookupBurst();
  FolderLookupBurst(const FolderLookupBurst&) = delete;
  FolderLookupBurst& operator=(const FolderLookupBurst&) = delete;
};

// The same for a path that is about to be deleted, moved or overwritten: nothing is guessed.
// When a component has no exact match but several entries that match ignoring case
// ("/x/REAL" with "/x/real" and "/x/Real" on disk), the result is "" and `ambiguous` (may be
// null) is set; the caller refuses the operation.
QString resolvePathCaseForChange(const QString& path, bool* ambiguous);
QString findExistingPathForChange(const QString& path, bool* ambiguous);

// Short (8.3) and long forms are the identity here. Like Windows they fail (return 0)
// for a path that does not exist; otherwise the result is the path unchanged and its length.
DWORD GetShortPathName(const QString& longPath, QString* shortPath);
DWORD GetLongPathName(const QString& shortPath, QString* longPath);

// The path shortened to fit `cchMax` characters including the terminating NUL (so at most
// cchMax - 1 shown): a path that fits is returned whole; otherwise the last component stays
// with the separator before it, and the leading characters that fit are followed by "...".
// A last component that does not fit on its own is cut and ended with "...". False (out
// empty) when cchMax is 0; flags must be 0.
BOOL PathCompactPathEx(QString* out, const QString& path, UINT cchMax, DWORD flags);

// FILE_ATTRIBUTE_* bits of an existing file or folder (name matched ignoring case), or
// INVALID_FILE_ATTRIBUTES. Read-only means the owner may not write; hidden means a
// name starting with '.'.
DWORD GetFileAttributes(const QString& path);

// Sets or clears FILE_ATTRIBUTE_READONLY (the write permission bits); other bits are ignored.
BOOL SetFileAttributes(const QString& path, DWORD attributes);

struct FileTimes {
  QDateTime creation;  // the birth time where the file system keeps one, else the last write
  QDateTime lastAccess;
  QDateTime lastWrite;
};

// Times of an existing file or folder (name matched ignoring case); false when missing.
bool GetFileTimes(const QString& path, FileTimes* times);

}  // namespace qx::win
