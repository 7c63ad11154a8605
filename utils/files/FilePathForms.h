#pragma once
// Path forms of the file utilities: callers write paths with '\' or '/', with drive letters
// or as network (UNC) paths; the disk is reached through '/' paths only. A network path has
// no place on this disk, so it names nothing that exists and nothing that can be created.
#include <QString>
#include <QStringView>

#include <optional>

namespace qx::utils {

// True for a path that begins with two separators ("\\server\share", "//server/share").
bool isNetworkPath(QStringView path);

// The disk form of a path (separators '/', a drive prefix dropped, names matched ignoring
// case where the exact name is not on disk); none for a network path. "" stays "".
std::optional<QString> diskPathOf(const QString& path);

// The disk path of an existing file or folder (any letter case); "" when there is none. The
// last component is not followed when it is a symbolic link.
QString existingDiskPath(const QString& path);

// For a path about to be deleted, moved or overwritten: as existingDiskPath and diskPathOf,
// except that a name matching several entries only ignoring case raises error 75 (path/file
// access error) instead of choosing one of them.
QString existingDiskPathForChange(const QString& path);
std::optional<QString> diskPathForChange(const QString& path);

// The path without one trailing separator ("a/" -> "a", "a" -> "a").
QString withoutTrailingSeparator(const QString& path);

// The disk form ending in '/' ("" stays ""); none for a network path.
std::optional<QString> diskFolderOf(const QString& folder);

// VB's Hex: upper-case hexadecimal, negative numbers in their 8-digit two's-complement form.
QString hexText(qint32 number);

// The position of the last '\' or '/' in the text, -1 when there is none.
qsizetype lastSeparator(QStringView path);

}  // namespace qx::utils
