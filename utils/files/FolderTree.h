#pragma once
// Whole-folder copy, move and delete on disk paths, with the results and run-time errors of
// a scripting file-system object. Symbolic links inside a tree are never followed: a copy
// recreates them as links, a delete removes the links themselves, and nothing is written
// through a link found in a target tree. Errors are ComErrors: 76 path not found, 58 file
// already exists, 70 permission denied, 75 path/file access error.
#include <QString>

namespace qx::utils {

// Raises the run-time error that a failed file-system call (its errno) stands for.
[[noreturn]] void raiseFileSystemError(int errnoValue);

// Copies the folder `source` with all its contents as `target` (created when missing; an
// existing target folder is merged into). An existing file in the target is replaced only
// with `overwrite` (else 58); a read-only one is never replaced (70). A target inside the
// source raises 70.
void copyFolderTree(const QString& source, const QString& target, bool overwrite);

// Moves the folder `source` to the name `target`, which must not exist (58); its parent
// must (76). Across file systems the tree is copied and the source deleted.
void moveFolderTree(const QString& source, const QString& target);

// Deletes the folder with all its contents. A read-only item (no owner write permission)
// raises 70 unless `force`, which deletes it too. A folder given as a symbolic link loses
// only the link.
void deleteFolderTree(const QString& folder, bool force);

}  // namespace qx::utils
