/*
 * Maps Windows folder numbers and temporary file requests onto Unix paths. Machine-wide folders
 * hang below machineRoot, personal ones come from Qt's standard locations or the XDG variables,
 * and the two shell calls add creation or an existence check to specialFolderPath. The environment
 * is read again on each call, so a changed variable takes effect at once. Only the temporary
 * folder keeps state: a per-process fallback path guarded by a mutex.
 */
#include "platform/win/Folders.h"

#include "platform/win/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::win {
namespace {

// An XDG variable, or the default below $HOME when it is unset, empty or relative
// (the XDG rules ignore relative values).
QString xdgFolder(const char* var, const char* homeRelative) {
  const QString value = qEnvironmentVariable(var);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::cleanPath(QDir::homePath() + u'/' + QLatin1String(homeRelative));
}

QString standardFolder(QStandardPaths::StandardLocation location, const char* fallback) {
  const QString path = QStandardPaths::writableLocation(location);
  return path.isEmpty() ? QDir::homePath() + u'/' + QLatin1String(fallback) : path;
}

}  // namespace

QString machineRoot() {
  const QString root = qEnvironmentVariable("QX_MACHINE_ROOT");
  // A relative root is resolved against the current directory, so the result then moves with it.
  if (!root.isEmpty()) return QDir::cleanPath(QDir(root).absolutePath());
  return xdgFolder("XDG_STATE_HOME", ".local/state") + QStringLiteral("/qxmodeler/machine");
}

QString specialFolderPath(int csidl) {
  // Clears the flag bits only: 0x801A (CSIDL_FLAG_CREATE with 26) becomes 26. A negative csidl
  // keeps its sign and is refused by the range check below.
  const int number = csidl & ~CSIDL_FLAG_MASK;
  const QString m = machineRoot();
  switch (number) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return standardFolder(QStandardPaths::DesktopLocation, "Desktop");
    case CSIDL_PERSONAL:
      return standardFolder(QStandardPaths::DocumentsLocation, "Documents");
    case CSIDL_MYPICTURES:
      return standardFolder(QStandardPaths::PicturesLocation, "Pictures");
    case CSIDL_PROFILE:
      return QDir::cleanPath(QDir::homePath());
    case CSIDL_APPDATA:
      return xdgFolder("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA:
      return xdgFolder("XDG_DATA_HOME", ".local/share");
    case CSIDL_INTERNET_CACHE:
      return xdgFolder("XDG_CACHE_HOME", ".cache");
    case CSIDL_COMMON_APPDATA:
      return m + QStringLiteral("/ProgramData");
    case CSIDL_COMMON_DOCUMENTS:
      return m + QStringLiteral("/Users/Public/Documents");
    case CSIDL_WINDOWS:
      return m + QStringLiteral("/Windows");
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86:
      return m + QStringLiteral("/Windows/System32");
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86:
      return m + QStringLiteral("/Program Files");
    case CSIDL_PROGRAM_FILES_COMMON:
    case CSIDL_PROGRAM_FILES_COMMONX86:
      return m + QStringLiteral("/Program Files/Common Files");
    default:
      break;
  }
  // Numbers in range without a case get a folder of their own, so 20 ends in /qxmodeler/shell/20.
  if (number < 0 || number > CSIDL_LAST) return QString();
  return xdgFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/qxmodeler/shell/") +
         QString::number(number);
}

// On failure *path keeps its old value, whereas SHGetFolderPath clears it first.
BOOL SHGetSpecialFolderPath(HWND, QString* path, int csidl, BOOL create) {
  const QString folder = specialFolderPath(csidl);
  if (folder.isEmpty()) return 0;
  if (create && !QDir().mkpath(folder)) return 0;
  if (path) *path = folder;
  return 1;
}

HRESULT SHGetFolderPath(HWND, int csidl, void*, DWORD, QString* path) {
  if (path) path->clear();
  const QString folder = specialFolderPath(csidl);
  if (folder.isEmpty()) return E_INVALIDARG;
  // The create flag is tested first, so it wins when CSIDL_FLAG_DONT_VERIFY is set too.
  if (csidl & CSIDL_FLAG_CREATE) {
    if (!QDir().mkpath(folder)) return E_FAIL;
  } else if (!(csidl & CSIDL_FLAG_DONT_VERIFY) && !QFileInfo(folder).isDir()) {
    return E_FAIL;
  }
  if (path) *path = folder;
  return S_OK;
}

QString GetWindowsDirectory() { return machineRoot() + QStringLiteral("/Windows"); }

QString GetSystemDirectory() { return machineRoot() + QStringLiteral("/Windows/System32"); }

namespace {

// Makes `dir` (mode 0700) or accepts an existing one only when it is a real folder owned by
// this user; wider permissions are narrowed. Another user's folder is never used, since its
// owner could read or replace what we put there.
bool ensurePrivateFolder(const QByteArray& dir) {
  // The umask can take bits away from the mode given to mkdir, so chmod sets it exactly.
  if (::mkdir(dir.constData(), 0700) == 0) return ::chmod(dir.constData(), 0700) == 0;
  if (errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow a symbolic link, so a link planted under this name fails the folder test
  // instead of leading elsewhere.
  if (::lstat(dir.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // The mask includes the setuid, setgid and sticky bits, so both 0755 and 01700 are reset to
  // 0700.
  if ((st.st_mode & 07777) != 0700) return ::chmod(dir.constData(), 0700) == 0;
  return true;
}

}  // namespace

QString GetTempPath() {
  // Never destroyed: teardowns that run from the exit handlers still reach the folder.
  static QMutex& mutex = *new QMutex;
  static QByteArray& fallback = *new QByteArray;  // the per-process folder used when the shared name is taken

  QString base = qEnvironmentVariable("TMPDIR");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QStringLiteral("/tmp");
  base = QDir::cleanPath(base);
  const QString uid = QString::number(::geteuid());
  const QByteArray dir = QFile::encodeName(base + QStringLiteral("/qxmodeler-") + uid);
  if (ensurePrivateFolder(dir)) return QFile::decodeName(dir) + u'/';

  // Held until return, so threads that need the fallback at the same time share one folder instead
  // of each making their own.
  QMutexLocker lock(&mutex);
  // TMPDIR may have changed since the fallback was made; it is reused only while it belongs to the
  // current base. For dir /tmp/qxmodeler-1000, a fallback such as /tmp/qxmodeler-1000-AbC123
  // matches. The lstat below notices one that was deleted or replaced in the meantime.
  if (!fallback.isEmpty() && fallback.startsWith(dir + '-')) {
    struct stat st {};
    if (::lstat(fallback.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid())
      return QFile::decodeName(fallback) + u'/';
  }
  QByteArray pattern = dir + "-XXXXXX";
  // mkdtemp fills in the X characters in place and creates the folder with mode 0700, so pattern
  // holds the real path afterwards.
  if (!::mkdtemp(pattern.data())) return QString();
  fallback = pattern;
  qWarning("qx::win: temporary folder %s is not private to this user; using %s",
           dir.constData(), pattern.constData());
  return QFile::decodeName(fallback) + u'/';
}

UINT GetTempFileName(const QString& pathName, const QString& prefix, UINT unique,
                     QString* tempFileName) {
  QString dir = resolvePathCase(pathName.isEmpty() ? QStringLiteral(".") : pathName);
  while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
  const QString stem = dir + u'/' + prefix.left(3);
  auto nameFor = [&](UINT number) {
    // Only the low 16 bits appear, in upper-case hex: prefix "qxmodel" with number 0x1ABCD gives
    // qxmABCD.tmp.
    return stem + QString::number(number & 0xFFFF, 16).toUpper() + QStringLiteral(".tmp");
  };

  if (unique != 0) {
    if (tempFileName) *tempFileName = nameFor(unique);
    return unique;
  }

  // Start from the clock, as Windows does, and take the first free number.
  const UINT start = static_cast<UINT>(QDateTime::currentMSecsSinceEpoch()) & 0xFFFF;
  for (UINT i = 0; i < 0xFFFF; ++i) {
    UINT number = (start + i) & 0xFFFF;
    // Zero is the failure result, so it cannot serve as a file number; the search wraps from
    // 0xFFFF past it to 1.
    if (number == 0) continue;
    const QString name = nameFor(number);
    // O_EXCL makes the check and the creation one step, so two processes cannot both take the same
    // name.
    const int fd = ::open(QFile::encodeName(name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      if (tempFileName) *tempFileName = name;
      return number;
    }
    // Only a taken name is worth another number; a missing folder or denied access would fail the
    // same way each time.
    if (errno != EEXIST) break;
  }
  if (tempFileName) tempFileName->clear();
  return 0;
}

}  // namespace qx::win
