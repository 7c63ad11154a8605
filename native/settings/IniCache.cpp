#include "native/settings/IniCache.h"

#include "native/settings/FileLocationList.h"
#include "native/settings/RegistryValues.h"
#include "native/settings/SettingsStore.h"

#include "platform/win/EventLog.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::native {

using namespace qx::win;

namespace {

constexpr int kLockTimeoutMs = 10000;
const QByteArray kMissing("missing");

// Who uses a copy and what the real file held when the copy was made.
struct RefState {
  QList<QPair<QByteArray, int>> users;  // "<pid>.<start time>" -> uses by that process
  QByteArray sourceHash;                // hash of the real file at copy time, or "missing"

  int total() const {
    int n = 0;
    for (const auto& u : users) n += u.second;
    return n;
  }
};

QByteArray hashOf(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The hash of a file's content, "missing" when it cannot be read.
QByteArray fileHash(const QString& path) {
  QByteArray bytes;
  return qx::win::ReadSettingsFile(path, &bytes) ? hashOf(bytes) : kMissing;
}

// The start time of a process (clock ticks after boot), "" when it does not run.
QByteArray processStartTime(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    // Without /proc only the process's existence can be checked.
    return (::kill(pid_t(pid), 0) == 0 || errno == EPERM) ? QByteArray("0") : QByteArray();
  }
  const QByteArray line = stat.readAll();
  // The command name (field 2) may hold blanks; the fields after it follow its ')'.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return QByteArray();
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  // Field 22 (start time) is the 20th after the command name.
  return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// Never destroyed: the copies are released by the library's teardown, which may run from the
// exit handlers after function-local statics made later than the library's state are gone.
QByteArray thisProcess() {
  static const QByteArray* const id =
      new QByteArray(QByteArray::number(qint64(::getpid())) + '.' + processStartTime(::getpid()));
  return *id;
}

bool processAlive(const QByteArray& id) {
  const qsizetype dot = id.indexOf('.');
  if (dot <= 0) return false;
  bool ok = false;
  const qint64 pid = id.left(dot).toLongLong(&ok);
  if (!ok || pid <= 0) return false;
  const QByteArray start = processStartTime(pid);
  return !start.isEmpty() && (start == id.mid(dot + 1) || start == "0");
}

QByteArray refFile(const QString& copy) { return (copy + QStringLiteral(".ref")).toUtf8(); }

RefState readRef(const QString& copy) {
  RefState state;
  const QByteArray ref = refFile(copy);
  char users[8192] = {};
  const DWORD n = GetPrivateProfileSectionA("Users", users, sizeof users, ref.constData());
  for (const char* p = users; p < users + n && *p; p += qstrlen(p) + 1) {
    const QByteArray entry(p);
    const qsizetype eq = entry.indexOf('=');
    if (eq <= 0) continue;  // a malformed line is skipped
    const int uses = entry.mid(eq + 1).toInt();
    if (uses > 0) state.users.append({entry.left(eq), uses});
  }
  char hash[128] = {};
  GetPrivateProfileStringA("Source", "Hash", "", hash, sizeof hash, ref.constData());
  state.sourceHash = hash;
  return state;
}

void pruneEndedProcesses(RefState& state) {
  for (qsizetype i = state.users.size() - 1; i >= 0; --i)
    if (!processAlive(state.users.at(i).first)) state.users.removeAt(i);
}

bool writeRef(const QString& copy, const RefState& state) {
  const QByteArray ref = refFile(copy);
  QByteArray users;
  for (const auto& u : state.users) users += u.first + '=' + QByteArray::number(u.second) + '\0';
  users += '\0';
  return WritePrivateProfileStringA("RefCount", copy.toUtf8().constData(),
                                    QByteArray::number(state.total()).constData(),
                                    ref.constData()) &&
         WritePrivateProfileSectionA("Users", users.constData(), ref.constData()) &&
         WritePrivateProfileStringA("Source", "Hash", state.sourceHash.constData(),
                                    ref.constData());
}

// Makes the copy: a new file that no one else may have made (exclusive, no links).
bool createCopy(const QString& copy, const QByteArray& bytes) {
  const QByteArray path = QFile::encodeName(copy);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += n;
  }
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(path.constData());
  return ok;
}

// True when `copy` is a regular file of this user (never a link planted in its place).
bool isOwnRegularFile(const QString& copy) {
  struct stat st {};
  return ::lstat(QFile::encodeName(copy).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == ::geteuid();
}

// Replaces the real file by the copy's bytes, under the profile layer's lock of that file,
// unless the real file no longer holds what the copy was made from.
void writeBack(const QString& real, const QString& copy, const QByteArray& sourceHash) {
  QByteArray bytes;
  if (!qx::win::ReadSettingsFile(copy, &bytes)) return;
  if (hashOf(bytes) == sourceHash) return;  // the copy was not changed: nothing to write

  QLockFile lock(real + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockTimeoutMs)) {
    LogEvent(QStringLiteral("Settings file \"%1\" is locked; the changes kept in its temporary "
                            "copy \"%2\" were not written back.")
                 .arg(real, copy),
             EventType::Warning);
    return;
  }
  if (fileHash(real) != sourceHash) {
    LogEvent(QStringLiteral("Settings file \"%1\" was changed by another program while this "
                            "process used a temporary copy of it; the newer file was kept and "
                            "the changes made to the copy \"%2\" were not written back.")
                 .arg(real, copy),
             EventType::Warning);
    return;
  }
  QSaveFile out(real);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    LogEvent(QStringLiteral("Settings file \"%1\" could not be written back from its temporary "
                            "copy \"%2\".")
                 .arg(real, copy),
             EventType::Error);
  }
}

}  // namespace

void ReleaseIniCaches(FileLocationList& list) {
  for (qsizetype i = 0; i < list.Count(); ++i) {
    FileEntry& entry = *list.ValueAt(i);
    for (auto* locations : {&entry.Previous, &entry.Current})
      for (const auto& location : *locations) ReleaseIniCache(*location);
  }
}

QString IniCacheCopyPath(const QString& realFile) {
  const QString folder = GetTempPath();
  if (folder.isEmpty()) return QString();
  QString name = realFile;
  for (const QString& part : {QStringLiteral(" "), QStringLiteral(":"), QStringLiteral("\\"),
                              QStringLiteral("//"), QStringLiteral("?"), QStringLiteral("/")})
    name.remove(part);
  // Removing separators can make two paths one name; the hash of the path keeps them apart.
  name = name.right(160) + u'-' +
         QString::fromLatin1(
             QCryptographicHash::hash(realFile.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  return folder + name;
}

bool AcquireIniCache(LocationRecord& location) {
  if (location.CacheState != 0) return location.CacheState == 2;
  location.CacheState = 1;
  if (!ReadSwitch(QStringLiteral("INICache"))) return false;
  if (!CheckFileExistsSetting(location, false)) return false;

  const QString real = findExistingPath(location.fullPath);
  if (real.isEmpty()) return false;
  const QString copy = IniCacheCopyPath(real);
  if (copy.isEmpty()) return false;

  QLockFile lock(copy + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockTimeoutMs)) return false;

  RefState state = readRef(copy);
  pruneEndedProcesses(state);
  bool haveCopy = isOwnRegularFile(copy);
  if (haveCopy && state.users.isEmpty() && fileHash(real) != state.sourceHash) {
    // Left by a process that ended without releasing it, and the real file has moved on
    // since: the copy is out of date and must not be written back over the newer file.
    LogEvent(QStringLiteral("A temporary copy \"%1\" of settings file \"%2\" was left by an "
                            "ended process and is older than the file; it was discarded.")
                 .arg(copy, real),
             EventType::Warning);
    QFile::remove(copy);
    haveCopy = false;
  }
  if (!haveCopy) {
    QFile::remove(copy);  // whatever else holds the name (a link, another user's file)
    QByteArray bytes;
    if (!qx::win::ReadSettingsFile(real, &bytes) || !createCopy(copy, bytes)) return false;
    state.users.clear();
    state.sourceHash = hashOf(bytes);
  }

  bool found = false;
  for (auto& user : state.users) {
    if (user.first == thisProcess()) {
      ++user.second;
      found = true;
    }
  }
  if (!found) state.users.append({thisProcess(), 1});
  if (!writeRef(copy, state)) {
    if (!haveCopy) QFile::remove(copy);
    return false;
  }

  location.CacheState = 2;
  location.CachedCopy = copy;
  location.cachedCopyUtf8 = copy.toUtf8();
  location.cacheSourceHash = state.sourceHash;
  return true;
}

void ReleaseIniCache(LocationRecord& location) {
  if (location.CacheState == 2) {
    const QString copy = location.CachedCopy;
    const QString real = findExistingPath(location.fullPath).isEmpty()
                             ? location.fullPath
                             : findExistingPath(location.fullPath);
    QLockFile lock(copy + QStringLiteral(".lock"));
    if (lock.tryLock(kLockTimeoutMs)) {
      RefState state = readRef(copy);
      for (qsizetype i = 0; i < state.users.size(); ++i) {
        if (state.users.at(i).first != thisProcess()) continue;
        if (--state.users[i].second <= 0) state.users.removeAt(i);
        break;
      }
      pruneEndedProcesses(state);
      if (state.users.isEmpty()) {
        writeBack(real, copy, state.sourceHash.isEmpty() ? location.cacheSourceHash
                                                         : state.sourceHash);
        QFile::remove(copy);
        QFile::remove(QString::fromUtf8(refFile(copy)));
      } else {
        writeRef(copy, state);
      }
    } else {
      LogEvent(QStringLiteral("The temporary copy \"%1\" of settings file \"%2\" could not be "
                              "locked and was left for its other users.")
                   .arg(copy, real),
               EventType::Warning);
    }
  }
  location.CachedCopy.clear();
  location.cachedCopyUtf8.clear();
  location.cacheSourceHash.clear();
  location.CacheState = 0;
}

}  // namespace qx::native
