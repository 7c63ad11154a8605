/*
 * Copies, moves and deletes whole folder trees with direct POSIX calls, turning a failed call's
 * errno into a numbered run-time error. The public functions check their arguments first and then
 * hand over to recursive helpers that work on encoded byte paths. A move tries a plain rename and
 * falls back on copy and then delete when the two names lie on different file systems. Errors are
 * raised where they occur and nothing is rolled back, so an operation that stops halfway leaves
 * what it had done so far.
 */
#include "utils/files/FolderTree.h"

#include "platform/com/ComError.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::utils {
namespace {

constexpr int kPathNotFound = 76;
constexpr int kFileAlreadyExists = 58;
constexpr int kPermissionDenied = 70;
constexpr int kDiskFull = 61;
constexpr int kPathFileAccessError = 75;

[[noreturn]] void raise(int number) { qx::com::raiseError(number, {}, QStringLiteral("QXUtils.QX_File_Utils")); }

// The run-time error a failed file-system call stands for.
[[noreturn]] void raiseForErrno(int error) {
  // EINVAL stands with the permission errors because rename reports it for a folder moved into
  // itself; moveFolderTree makes no such test beforehand, and this way it ends in 70 just as
  // copyFolderTree does.
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      raise(kPathNotFound);
    case EEXIST:
    case ENOTEMPTY:
      raise(kFileAlreadyExists);
    case EACCES:
    case EPERM:
    case EROFS:
    case EINVAL:
    case EBUSY:
      raise(kPermissionDenied);
    case ENOSPC:
      raise(kDiskFull);
    default:
      raise(kPathFileAccessError);
  }
}

}  // namespace

void raiseFileSystemError(int errnoValue) { raiseForErrno(errnoValue); }

namespace {

QByteArray child(const QByteArray& folder, const QByteArray& name) { return folder + '/' + name; }

// The names in a folder, "." and ".." left out; the folder itself is not followed when it
// is a link (callers only list real folders).
QList<QByteArray> folderEntries(const QByteArray& folder) {
  // The names are gathered and the handle closed before the caller descends, so the depth of a
  // tree costs no open handles and entries can be deleted without disturbing the listing.
  DIR* dir = ::opendir(folder.constData());
  if (!dir) raiseForErrno(errno);
  QList<QByteArray> names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  ::closedir(dir);
  return names;
}

// Looks at the owner's write bit alone, as a read-only attribute, and not at whether this process
// could write.
bool ownerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// Deletes depth first. Without force the first read-only item raises 70 and ends the run; items
// deleted before it stay deleted.
void removeTree(const QByteArray& path, bool force) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) raiseForErrno(errno);
  if (S_ISLNK(st.st_mode)) {
    if (::unlink(path.constData()) != 0) raiseForErrno(errno);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (!force && !ownerMayWrite(st)) raise(kPermissionDenied);
    if (::unlink(path.constData()) != 0) raiseForErrno(errno);
    return;
  }
  // Tested before the contents are touched, so a read-only folder keeps everything in it. With
  // force, missing owner bits are added below: mode 0555 becomes 0755.
  if (!ownerMayWrite(st) && !force) raise(kPermissionDenied);
  // Forced: the folder must be listable and writeable to be emptied.
  if (force && (st.st_mode & S_IRWXU) != S_IRWXU) ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXU);
  // The contents must go first, since rmdir takes an empty folder only.
  for (const QByteArray& name : folderEntries(path)) removeTree(child(path, name), force);
  if (::rmdir(path.constData()) != 0) raiseForErrno(errno);
}

// Copies one regular file's bytes, permissions and times; never through a link.
void copyFile(const QByteArray& source, const QByteArray& target, bool overwrite) {
  struct stat targetSt {};
  // lstat sees a link as the link itself, so with overwrite the link is unlinked and the file it
  // points to keeps its bytes.
  if (::lstat(target.constData(), &targetSt) == 0) {
    if (S_ISDIR(targetSt.st_mode) || !overwrite) raise(kFileAlreadyExists);
    if (S_ISREG(targetSt.st_mode) && !ownerMayWrite(targetSt)) raise(kPermissionDenied);
    if (::unlink(target.constData()) != 0) raiseForErrno(errno);
  }
  const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) raiseForErrno(errno);
  struct stat sourceSt {};
  ::fstat(in, &sourceSt);
  // O_EXCL makes the call fail with 58 when the name has appeared again since the check above. The
  // mode given here is still cut by the umask; fchmod sets the full mode later.
  const int out =
      ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, sourceSt.st_mode & 0777);
  if (out < 0) {
    // Kept aside because close may change errno.
    const int error = errno;
    ::close(in);
    raiseForErrno(error);
  }
  char buffer[65536];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    // write may take fewer bytes than asked. If 65536 were read and 40000 written, the next round
    // starts at offset 40000 with 25536 left.
    for (ssize_t done = 0; done < n && !error;) {
      const ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = errno;
      else done += w;
    }
    if (error) break;
  }
  // Set after the last write, which would otherwise move the modification time to now.
  const timespec times[2] = {sourceSt.st_atim, sourceSt.st_mtim};
  ::futimens(out, times);
  ::fchmod(out, sourceSt.st_mode & 07777);
  ::close(in);
  // Some file systems report a failed write only at close, so its result counts too, unless an
  // earlier error is already held.
  if (::close(out) != 0 && !error) error = errno;
  if (error) raiseForErrno(error);
}

// Recreates a link with the same target text (relative links stay relative).
void copyLink(const QByteArray& source, const QByteArray& target, bool overwrite) {
  QByteArray linkTarget(PATH_MAX, '\0');
  const ssize_t n = ::readlink(source.constData(), linkTarget.data(), size_t(linkTarget.size()));
  if (n < 0) raiseForErrno(errno);
  // readlink writes no terminating zero; its result is the length of the text.
  linkTarget.truncate(n);
  struct stat targetSt {};
  if (::lstat(target.constData(), &targetSt) == 0) {
    if (S_ISDIR(targetSt.st_mode) || !overwrite) raise(kFileAlreadyExists);
    if (S_ISREG(targetSt.st_mode) && !ownerMayWrite(targetSt)) raise(kPermissionDenied);
    if (::unlink(target.constData()) != 0) raiseForErrno(errno);
  }
  if (::symlink(linkTarget.constData(), target.constData()) != 0) raiseForErrno(errno);
}

// Copies the contents of the real folder `source` into `target`. `top`: the target is the
// caller's own name and may be a link to a folder; below it a link is never written through.
void copyTree(const QByteArray& source, const QByteArray& target, bool overwrite, bool top) {
  struct stat targetSt {};
  // An existing folder is merged into. At the top a link to a folder counts as that folder;
  // further down a link never does.
  if (::lstat(target.constData(), &targetSt) == 0) {
    struct stat followed {};
    const bool isFolder = S_ISDIR(targetSt.st_mode) ||
                          (top && S_ISLNK(targetSt.st_mode) && ::stat(target.constData(), &followed) == 0 &&
                           S_ISDIR(followed.st_mode));
    if (!isFolder) {
      // Below the top, overwrite turns a link standing in a folder's place into a new real folder.
      // A regular file there raises 58 even with overwrite.
      if (top || !S_ISLNK(targetSt.st_mode) || !overwrite) raise(kFileAlreadyExists);
      if (::unlink(target.constData()) != 0) raiseForErrno(errno);
      if (::mkdir(target.constData(), 0777) != 0) raiseForErrno(errno);
    }
  } else if (errno == ENOENT) {
    // Makes one level only, so a missing parent raises 76.
    if (::mkdir(target.constData(), 0777) != 0) raiseForErrno(errno);
  } else {
    raiseForErrno(errno);
  }
  for (const QByteArray& name : folderEntries(source)) {
    const QByteArray from = child(source, name);
    const QByteArray to = child(target, name);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0) raiseForErrno(errno);
    if (S_ISLNK(st.st_mode))
      copyLink(from, to, overwrite);
    else if (S_ISDIR(st.st_mode))
      copyTree(from, to, overwrite, false);
    else if (S_ISREG(st.st_mode))
      copyFile(from, to, overwrite);
    // Devices, pipes and sockets are not files to copy.
  }
}

// Resolves links and dot parts; empty when the path does not exist or cannot be resolved.
QByteArray canonical(const QByteArray& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

// True when `target` is `source` or lies below it (its nearest existing folder decides).
bool isWithin(const QByteArray& target, const QByteArray& source) {
  // Climbs from the target to its nearest existing ancestor, resolves that and puts the missing
  // rest back. With source "/a/b" and target "/a/b/new/x", where "new" is missing, "/a/b"
  // resolves, the rest is "/new/x", and the target is found to lie within.
  const QByteArray root = canonical(source);
  if (root.isEmpty()) return false;
  QByteArray existing = target;
  QByteArray rest;
  QByteArray resolved;
  while (!existing.isEmpty()) {
    resolved = canonical(existing);
    if (!resolved.isEmpty()) break;
    const qsizetype slash = existing.lastIndexOf('/');
    if (slash < 0) {
      resolved = canonical(".");
      rest = existing + rest;
      break;
    }
    rest = existing.mid(slash) + rest;
    existing = existing.left(slash);
    if (existing.isEmpty()) resolved = "/";
  }
  const QByteArray full = resolved + rest;
  // The added separator keeps a sibling such as "/a/bc" from counting as part of "/a/b".
  return full == root || full.startsWith(root == "/" ? root : root + '/');
}

}  // namespace

void copyFolderTree(const QString& source, const QString& target, bool overwrite) {
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  struct stat st {};
  // stat follows links, so a link to a folder is accepted as the source and the contents of that
  // folder are copied.
  if (from.isEmpty() || ::stat(from.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) raise(kPathNotFound);
  if (to.isEmpty()) raise(kPathNotFound);
  // copyTree makes the target before it lists the source, so a target inside the source would be
  // met as an entry and copied into itself again and again.
  if (isWithin(to, from)) raise(kPermissionDenied);
  copyTree(from, to, overwrite, true);
}

void moveFolderTree(const QString& source, const QString& target) {
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  struct stat st {};
  // A link to a folder may be moved as well; a plain file or a dangling link raises 76.
  if (from.isEmpty() || ::lstat(from.constData(), &st) != 0) raise(kPathNotFound);
  struct stat followed {};
  if (!S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && ::stat(from.constData(), &followed) == 0 &&
                                S_ISDIR(followed.st_mode)))
    raise(kPathNotFound);
  if (to.isEmpty()) raise(kPathNotFound);
  // Needed before rename, which would silently replace an empty folder. lstat makes a dangling
  // link count as existing too.
  if (::lstat(to.constData(), &st) == 0) raise(kFileAlreadyExists);
  if (::rename(from.constData(), to.constData()) == 0) return;
  if (errno != EXDEV) raiseForErrno(errno);
  // The source is removed only after the copy has returned, so an error in the copy leaves it
  // whole. The removal is forced because rename does not heed read-only items inside the tree
  // either.
  copyFolderTree(source, target, false);
  removeTree(from, true);
}

void deleteFolderTree(const QString& folder, bool force) {
  const QByteArray path = QFile::encodeName(folder);
  if (path.isEmpty()) raise(kPathNotFound);
  // The disk's root (a drive given as "C:" is one) is never deleted.
  struct stat st {};
  // Comparing the resolved path also catches other spellings of the root, such as "/usr/..". A
  // link to the root passes, since only the link is removed.
  if (::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && canonical(path) == "/") raise(kPermissionDenied);
  removeTree(path, force);
}

}  // namespace qx::utils
