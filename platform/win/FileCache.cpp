/*
 * Takes signatures of files and reads whole regular files up to a size limit. Results travel as
 * errno values, 0 meaning success, and outsideFileRefusal turns such a value into words for the
 * user. Reading checks the type and size on the open descriptor, so the answers hold for the file
 * being read even if the path is replaced meanwhile.
 */
#include "platform/win/FileCache.h"
#include "platform/win/OutsideFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::win::detail {
namespace {

FileSignature fromStat(const struct stat& st) {
  FileSignature sig;
  // A folder or device gets exists false although the look itself succeeded, so statSignature then
  // reports error 0; callers must test exists as well.
  sig.exists = S_ISREG(st.st_mode);
  sig.size = st.st_size;
  sig.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  sig.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  sig.inode = st.st_ino;
  sig.device = st.st_dev;
  return sig;
}

}  // namespace

FileSignature statSignature(const QString& path, int* error) {
  struct stat st {};
  const int result = ::stat(QFile::encodeName(path).constData(), &st);
  if (error) *error = result != 0 ? errno : 0;
  if (result != 0) return FileSignature{};
  return fromStat(st);
}

int readFile(const QString& path, QByteArray* bytes, FileSignature* signature, qint64 maxBytes) {
  bytes->clear();
  *signature = FileSignature{};
  // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // ENOTDIR means that a part of the path is not a folder, which counts as a missing file.
  if (fd < 0) return errno == ENOTDIR ? ENOENT : errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so it is saved first.
    const int e = errno;
    ::close(fd);
    return e;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? ENOENT : EINVAL;
  }
  if (st.st_size > maxBytes) {
    ::close(fd);
    return EFBIG;
  }
  bytes->resize(st.st_size);
  qint64 done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      bytes->clear();
      return e;
    }
    // The file shrank since fstat; the truncate below drops the unfilled tail of the buffer.
    if (n == 0) break;
    done += n;
  }
  bytes->truncate(done);
  // Someone appending while we read: take what is there now as one more read.
  char extra[4096];
  // The size from fstat may be outdated here, so the limit is checked again after each append. A
  // file of exactly maxBytes passes.
  for (;;) {
    const ssize_t n = ::read(fd, extra, sizeof extra);
    if (n > 0) {
      bytes->append(extra, n);
      if (bytes->size() > maxBytes) {
        ::close(fd);
        bytes->clear();
        return EFBIG;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::fstat(fd, &st);
  ::close(fd);
  *signature = fromStat(st);
  return 0;
}

bool isRecent(const FileSignature& signature) {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const qint64 nowNs = qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  constexpr qint64 windowNs = 2'000'000'000;  // covers coarse (even 2-second) time stamps
  // A stamp 1.5 seconds old counts as recent, one 3 seconds old does not; a future stamp gives a
  // negative difference and counts as recent.
  return nowNs - signature.mtimeNs < windowNs;
}

}  // namespace qx::win::detail

namespace qx::win {

int readOutsideFile(const QString& path, QByteArray* bytes, qint64 maxBytes) {
  detail::FileSignature signature;
  return detail::readFile(path, bytes, &signature, maxBytes);
}

QString outsideFileRefusal(int error, qint64 maxBytes) {
  switch (error) {
    case EINVAL:
      return QStringLiteral("it is not a regular file");
    case EFBIG:
      // Whole megabytes read shorter: 16777216 gives "16 MB", while 1500 stays "1500 bytes".
      return maxBytes % (1024 * 1024) == 0 ? QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024))
                                           : QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    case ENOENT:
      return QStringLiteral("there is no such file");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

}  // namespace qx::win
