#include "platform/win/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <utility>

namespace qx::win {

bool isBareFileName(QStringView name) {
  return !name.contains(u'/') && !name.contains(u'\\');
}

bool endsWithSeparator(QStringView path) {
  return path.endsWith(u'/') || path.endsWith(u'\\');
}

QString toDiskPath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  // "C:" or "C:/..." : the drive is recognised and dropped; disk paths never carry one.
  if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && p.at(0).unicode() < 128 &&
      (p.size() == 2 || p.at(2) == u'/')) {
    p.remove(0, 2);
    if (p.isEmpty()) p = QStringLiteral("/");
  }
  return p;
}

namespace {

// Every name in the folder but "." and "..", in name order (compared as UTF-16 text, as
// QDir's name order without LocaleAware compares). A plain read of the folder: a folder that
// changes while a burst of look-ups runs is read again at each look-up, and QDir's iterator
// with its file information per entry cost several times more.
bool readNames(const QByteArray& folder, QStringList* names) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
    names->append(QFile::decodeName(e->d_name));
  }
  ::closedir(dir);
  std::sort(names->begin(), names->end());
  return true;
}

bool existsNoFollow(const QString& path) {
  // A name that is there, a link whose target is missing included.
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The names of folders, kept so that a lookup ignoring case reads a folder once rather than at
// every call: start-up alone asks for some thousand pictures that mostly do not exist. A
// listing is keyed by the folder's device and inode and holds while the folder's change time
// stays as it was; a listing read within the clock's grain of the folder's last change may
// miss a change made in the same grain, so it is used once and not kept.
class FolderListings {
 public:
  // From a kept listing of `folder` alone (one look at the folder, no read): false when there
  // is none or the folder changed since; otherwise whether `name` is there as written and,
  // when not, the names that equal it ignoring case.
  bool kept(const QString& folder, const QString& name, bool* exact, QStringList* found) {
    // Within a burst, a folder looked at once on this thread is taken as it was then.
    Seen seen;
    const auto burstIt = t_burstDepth > 0 ? t_burstSeen.constFind(folder) : t_burstSeen.cend();
    if (burstIt != t_burstSeen.cend()) {
      seen = *burstIt;
    } else {
      struct stat st;
      if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      seen = Seen{Key{st.st_dev, st.st_ino}, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    const Listing* listing = burstListing(seen.key, seen.changed);
    const QMutexLocker lock(&m_mutex);
    if (!listing) {
      const auto it = m_listings.constFind(seen.key);
      if (it == m_listings.cend() || it->changed != seen.changed) return false;
      listing = &*it;
    }
    if (t_burstDepth > 0 && burstIt == t_burstSeen.cend()) t_burstSeen.insert(folder, seen);
    *found = listing->names.value(name.toCaseFolded());
    *exact = found->contains(name);
    return true;
  }

  static void beginBurst() { ++t_burstDepth; }
  static void endBurst() {
    if (--t_burstDepth == 0) {
      t_burstSeen.clear();
      t_burstListings.clear();
    }
  }

  // The entries of `folder` (given as a path that exists) whose names equal `name` ignoring
  // case, in name order; false when the folder cannot be read.
  bool matches(const QString& folder, const QString& name, QStringList* found) {
    const QByteArray encoded = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    struct stat st;
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const Key key{st.st_dev, st.st_ino};
    const qint64 changed = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const QString folded = name.toCaseFolded();
    if (const Listing* listing = burstListing(key, changed)) {
      *found = listing->names.value(folded);
      return true;
    }
    {
      const QMutexLocker lock(&m_mutex);
      const auto it = m_listings.constFind(key);
      if (it != m_listings.cend() && it->changed == changed) {
        *found = it->names.value(folded);
        return true;
      }
    }
    Listing listing;
    listing.changed = changed;
    QStringList entries;
    if (!readNames(encoded, &entries)) return false;
    for (const QString& e : entries) listing.names[e.toCaseFolded()].append(e);
    *found = listing.names.value(folded);
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 listed = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    constexpr qint64 grain = 100 * 1000000;  // well above the file system clock's tick
    if (listed - changed > grain) {
      const QMutexLocker lock(&m_mutex);
      if (m_listings.size() >= kMaxFolders) m_listings.clear();
      m_listings.insert(key, std::move(listing));
    } else if (t_burstDepth > 0) {
      // Within a burst a change half-way may be missed anyway: the listing serves the rest of
      // this burst on this thread (a folder just written, as a fresh install's, is read once).
      if (t_burstListings.size() >= kMaxFolders) t_burstListings.clear();
      t_burstListings.insert(key, std::move(listing));
    }
    return true;
  }

 private:
  static constexpr qsizetype kMaxFolders = 256;
  struct Key {
    dev_t device;
    ino_t inode;
    bool operator==(const Key& o) const { return device == o.device && inode == o.inode; }
  };
  friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, quint64(k.device), quint64(k.inode)); }
  struct Listing {
    qint64 changed = 0;
    QHash<QString, QStringList> names;  // case-folded name -> names on disk, in name order
  };
  // A folder as a burst first saw it (its path as asked for -> its identity and change time).
  struct Seen {
    Key key{};
    qint64 changed = 0;
  };
  // The burst's own listing of a folder that changed within the clock's grain of its reading,
  // while the folder is as it was then; null otherwise.
  static const Listing* burstListing(const Key& key, qint64 changed) {
    if (t_burstDepth == 0) return nullptr;
    const auto it = t_burstListings.constFind(key);
    return it != t_burstListings.cend() && it->changed == changed ? &*it : nullptr;
  }
  static thread_local int t_burstDepth;
  static thread_local QHash<QString, Seen> t_burstSeen;
  static thread_local QHash<Key, Listing> t_burstListings;
  QMutex m_mutex;
  QHash<Key, Listing> m_listings;
};

thread_local int FolderListings::t_burstDepth = 0;
thread_local QHash<QString, FolderListings::Seen> FolderListings::t_burstSeen;
thread_local QHash<FolderListings::Key, FolderListings::Listing> FolderListings::t_burstListings;

FolderListings& folderListings() {
  static FolderListings listings;
  return listings;
}

// Resolves as resolvePathCase does; `ambiguous` is set when a component had no exact match
// and more than one match ignoring case (the first was taken). `listed`, when given, is set
// to 1 or 0 when a kept listing answered whether the resolved name is there, else to -1.
QString resolveCase(const QString& path, bool* ambiguous, int* listed = nullptr) {
  *ambiguous = false;
  if (listed) *listed = -1;
  const QString disk = toDiskPath(path);
  if (disk.isEmpty()) return disk;
  // A name in a folder whose names are kept is answered from them: one look at the folder.
  const qsizetype slash = disk.lastIndexOf(u'/');
  if (slash > 0 && slash + 1 < disk.size() && !disk.contains(u"//")) {
    const QString leaf = disk.mid(slash + 1);
    bool exact = false;
    QStringList found;
    if (leaf != u"." && leaf != u".." && folderListings().kept(disk.left(slash), leaf, &exact, &found)) {
      if (listed) *listed = found.isEmpty() ? 0 : 1;
      if (exact || found.isEmpty()) return disk;
      *ambiguous = found.size() > 1;
      return disk.left(slash + 1) + found.first();
    }
  }
  if (existsNoFollow(disk)) return disk;

  const bool absolute = disk.startsWith(u'/');
  const bool trailing = disk.size() > 1 && disk.endsWith(u'/');
  const QStringList parts = disk.split(u'/', Qt::SkipEmptyParts);
  const QString root = absolute ? QStringLiteral("/") : QString();
  auto prefix = [&](qsizetype n) {
    QString p = root;
    for (qsizetype k = 0; k < n; ++k) p += parts.at(k) + u'/';
    return p;
  };
  // The longest leading part that exists as written: every component of it exists as written
  // too, so the walk below starts after it.
  qsizetype i = parts.size() - 1;
  QString current;
  for (; i > 0; --i) {
    current = prefix(i);
    if (existsNoFollow(current)) break;
  }
  if (i <= 0) {
    i = 0;
    current = root;
  }
  for (; i < parts.size(); ++i) {
    const QString& part = parts.at(i);
    const QString candidate = current + part;
    if (part == u"." || part == u".." || existsNoFollow(candidate)) {
      current = candidate + u'/';
      continue;
    }
    QStringList found;
    if (!folderListings().matches(current, part, &found) || found.isEmpty()) break;
    if (found.size() > 1) *ambiguous = true;
    current += found.first() + u'/';
  }
  for (; i < parts.size(); ++i) current += parts.at(i) + u'/';
  if (!trailing && current.size() > 1) current.chop(1);
  return current;
}

}  // namespace

FolderLookupBurst::FolderLookupBurst() { FolderListings::beginBurst(); }
FolderLookupBurst::~FolderLookupBurst() { FolderListings::endBurst(); }

QString resolvePathCase(const QString& path) {
  bool ambiguous = false;
  return resolveCase(path, &ambiguous);
}

QString findExistingPath(const QString& path) {
  if (path.isEmpty()) return QString();
  bool ambiguous = false;
  int listed = -1;
  const QString resolved = resolveCase(path, &ambiguous, &listed);
  // A kept listing of an unchanged folder already says whether the name is there.
  if (listed >= 0) return listed ? resolved : QString();
  return existsNoFollow(resolved) ? resolved : QString();
}

QString resolvePathCaseForChange(const QString& path, bool* ambiguous) {
  bool several = false;
  const QString resolved = resolveCase(path, &several);
  if (ambiguous) *ambiguous = several;
  return several ? QString() : resolved;
}

QString findExistingPathForChange(const QString& path, bool* ambiguous) {
  if (ambiguous) *ambiguous = false;
  if (path.isEmpty()) return QString();
  const QString resolved = resolvePathCaseForChange(path, ambiguous);
  return !resolved.isEmpty() && existsNoFollow(resolved) ? resolved : QString();
}

DWORD GetShortPathName(const QString& longPath, QString* shortPath) {
  if (findExistingPath(longPath).isEmpty()) return 0;
  if (shortPath) *shortPath = longPath;
  return static_cast<DWORD>(longPath.size());
}

DWORD GetLongPathName(const QString& shortPath, QString* longPath) {
  return GetShortPathName(shortPath, longPath);
}

DWORD GetFileAttributes(const QString& path) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return INVALID_FILE_ATTRIBUTES;
  const QFileInfo fi(found);
  DWORD attrs = fi.isDir() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(fi.permissions() & QFileDevice::WriteOwner)) attrs |= FILE_ATTRIBUTE_READONLY;
  if (fi.fileName().startsWith(u'.')) attrs |= FILE_ATTRIBUTE_HIDDEN;
  return attrs;
}

BOOL SetFileAttributes(const QString& path, DWORD attributes) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return 0;
  QFileDevice::Permissions perms = QFileInfo(found).permissions();
  constexpr QFileDevice::Permissions writeBits = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    perms &= ~writeBits;
  else
    perms |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  return QFile::setPermissions(found, perms) ? 1 : 0;
}

bool GetFileTimes(const QString& path, FileTimes* times) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return false;
  const QFileInfo fi(found);
  if (times) {
    times->lastWrite = fi.lastModified();
    times->lastAccess = fi.lastRead();
    times->creation = fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified();
  }
  return true;
}

BOOL PathCompactPathEx(QString* out, const QString& path, UINT cchMax, DWORD flags) {
  if (out) out->clear();
  if (!out || cchMax == 0 || flags != 0) return 0;
  const qsizetype room = qsizetype(cchMax) - 1;
  if (path.size() <= room) {
    *out = path;
    return 1;
  }
  static const QString ellipsis = QStringLiteral("...");
  // Never cut between the two halves of a surrogate pair.
  auto cutAt = [](const QString& text, qsizetype n) {
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(qMax<qsizetype>(0, n));
  };
  const qsizetype sep = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString tail = sep >= 0 ? path.mid(sep) : path;  // the separator and the last component
  if (sep < 0 || tail.size() + ellipsis.size() > room) {
    const QString name = sep >= 0 ? path.mid(sep + 1) : path;
    *out = room <= ellipsis.size() ? ellipsis.left(room) : cutAt(name, room - ellipsis.size()) + ellipsis;
    return 1;
  }
  *out = cutAt(path, room - ellipsis.size() - tail.size()) + ellipsis + tail;
  return 1;
}

}  // namespace qx::win
