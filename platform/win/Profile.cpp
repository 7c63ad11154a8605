#include "platform/win/Profile.h"

#include "platform/win/EventLog.h"
#include "platform/win/FileCache.h"
#include "platform/win/Folders.h"
#include "platform/win/IniDocument.h"
#include "platform/win/Paths.h"

#include <QFile>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qx::win {
namespace {

// Never destroyed: teardowns that run from the exit handlers (a library writing its settings
// back) still read and write profile files.
detail::ParsedFileCache<IniDocument>& cache() {
  static auto& c = *new detail::ParsedFileCache<IniDocument>(
      [](const QByteArray& bytes) { return std::make_shared<IniDocument>(IniDocument::parse(bytes)); });
  return c;
}

// Why a settings file is refused, for the user; "" when it is read or simply missing.
QString refusal(const QString& path, int error) {
  switch (error) {
    case EINVAL:
      return QStringLiteral("The settings file \"%1\" is not a regular file (a device, a pipe or a link to one); "
                            "it is not read and its settings take their defaults.").arg(path);
    case EFBIG:
      return QStringLiteral("The settings file \"%1\" is larger than %2 MB; it is not read and its settings take "
                            "their defaults.").arg(path).arg(detail::kMaxSettingsFileBytes / (1024 * 1024));
    default:
      return {};
  }
}

// Says once per file and process that a settings file is refused.
void reportRefusal(const QString& path, int error) {
  const QString text = refusal(path, error);
  if (text.isEmpty()) return;
  static QMutex mutex;
  static auto& reported = *new QSet<QString>;
  {
    QMutexLocker lock(&mutex);
    if (reported.contains(path)) return;
    reported.insert(path);
  }
  LogEvent(text, EventType::Warning);
}

std::shared_ptr<const IniDocument> readDocument(const QString& path) {
  auto result = cache().get(path);
  if (result.value) return result.value;
  reportRefusal(path, result.error);
  // A missing or unreadable file reads as an empty one: every key gives its default.
  static const auto& empty = *new std::shared_ptr<const IniDocument>(std::make_shared<const IniDocument>());
  return empty;
}

// The file a write replaces: as for reading, but a name that matches several files only
// ignoring case gives "" (the write is refused rather than overwriting one of them).
QString profileFilePathForChange(const NullableString& fileName) {
  const QString name = fileName.text().isEmpty() ? QStringLiteral("win.ini") : fileName.text();
  const QString disk = isBareFileName(name) ? GetWindowsDirectory() + u'/' + name : toDiskPath(name);
  return resolvePathCaseForChange(disk, nullptr);
}

struct ReadResult {
  bool list = false;
  QString text;       // value mode
  QStringList items;  // list mode
};

ReadResult readProfile(const NullableString& section, const NullableString& key,
                       const NullableString& defaultValue, const NullableString& fileName) {
  const auto doc = readDocument(profileFilePath(fileName));
  ReadResult r;
  if (section.isNull()) {
    r.list = true;
    r.items = doc->sectionNames();
  } else if (key.isNull()) {
    r.list = true;
    r.items = doc->keyNames(section.text());
  } else if (auto v = doc->value(section.text(), key.text())) {
    r.text = *v;
  } else {
    r.text = defaultValue.text();
    while (r.text.endsWith(u' ')) r.text.chop(1);
  }
  return r;
}

// The longest prefix of at most `max` units that does not end inside a character.
qsizetype boundaryCut(const QByteArray& s, qsizetype max) {
  if (max >= s.size()) return s.size();
  qsizetype cut = max;
  while (cut > 0 && (uchar(s.at(cut)) & 0xC0) == 0x80) --cut;
  return cut;
}
qsizetype boundaryCut(const QString& s, qsizetype max) {
  if (max >= s.size()) return s.size();
  return (max > 0 && s.at(max).isLowSurrogate()) ? max - 1 : max;
}

// What a buffer of `size` units holds of `content` (a value, or a list whose items each
// end in '\0'), up to the count returned: the whole content when it fits with its final
// terminator; otherwise size - 1 (value) or size - 2 (list) units, cut at a character
// boundary and padded with '\0'.
template <class S>
DWORD fitIntoBuffer(const S& content, DWORD size, bool list, S* out) {
  out->clear();
  if (size == 0) return 0;
  if (content.size() + 1 <= qsizetype(size)) {
    *out = content;
    return DWORD(content.size());
  }
  const qsizetype room = qsizetype(size) - (list ? 2 : 1);
  if (room <= 0) return 0;
  *out = content.left(boundaryCut(content, room));
  while (out->size() < room) out->append(typename S::value_type(0));
  return DWORD(room);
}

QString joinList(const QStringList& items) {
  QString all;
  for (const QString& item : items) {
    all += item;
    all += QChar(0);
  }
  return all;
}

DWORD toByteBuffer(const ReadResult& r, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const QByteArray content = (r.list ? joinList(r.items) : r.text).toUtf8();
  QByteArray fitted;
  const DWORD count = fitIntoBuffer(content, size, r.list, &fitted);
  // The text and its NUL (a list: its last entry's NUL and one more); the caller's bytes after
  // them stay as they were, as Windows leaves them.
  fitted.append('\0');
  if (r.list && (content.isEmpty() || fitted.size() - 1 != content.size())) fitted.append('\0');
  std::memcpy(buffer, fitted.constData(), std::min(size_t(fitted.size()), size_t(size)));
  return count;
}

DWORD toStringBuffer(const ReadResult& r, QString& returned, DWORD size) {
  return fitIntoBuffer(r.list ? joinList(r.items) : r.text, size, r.list, &returned);
}

bool hasLineBreak(const QString& s) {
  return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0));
}
bool hasLineBreak(const QStringList& items) {
  for (const QString& s : items)
    if (hasLineBreak(s)) return true;
  return false;
}

// Whether this user may replace the existing file at `path` and make its lock file beside it.
bool canReplace(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QStringLiteral(".");
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0 &&
         ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// Read-modify-write of one file under its lock file. `edit` returns whether it changed the
// document; an unchanged document is not written (and a missing file not created).
template <class Edit>
BOOL editProfile(const QString& path, Edit edit) {
  // A write that the file as it stands already holds (most writes of a start) succeeds without
  // the lock: taking it makes and syncs a lock file and changes the folder, which costs more
  // than the read. Whatever a concurrent writer does, the file as read was the result. Only
  // where the locked road would get past its checks (a readable file that this user may
  // replace, in a folder where the lock file can be made).
  if (const auto current = cache().get(path); current.value && canReplace(path)) {
    IniDocument doc = *current.value;
    if (!edit(doc)) return 1;
  }
  QLockFile lock(path + QStringLiteral(".lock"));
  if (!lock.tryLock(10000)) return 0;
  const auto current = cache().get(path);
  // A file that exists but cannot be read is never replaced: its content would be lost.
  if (current.error != 0 && current.error != ENOENT) return 0;
  if (current.value && ::access(QFile::encodeName(path).constData(), W_OK) != 0) return 0;
  IniDocument doc = current.value ? *current.value : IniDocument();
  if (!edit(doc)) return 1;
  const QByteArray bytes = doc.toBytes();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 0;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return 0;
  }
  if (!file.commit()) return 0;
  cache().put(path, bytes, std::make_shared<const IniDocument>(std::move(doc)));
  return 1;
}

BOOL writeString(const NullableString& section, const NullableString& key,
                 const NullableString& value, const NullableString& fileName) {
  if (section.isNull()) {
    // All three NULL: Windows flushes its cache; here the cached copy is dropped.
    if (key.isNull() && value.isNull()) cache().drop(profileFilePath(fileName));
    return 0;
  }
  if (hasLineBreak(section.text()) || hasLineBreak(key.text()) || hasLineBreak(value.text()))
    return 0;
  const QString path = profileFilePathForChange(fileName);
  if (path.isEmpty()) return 0;
  if (key.isNull())
    return editProfile(path, [&](IniDocument& d) { return d.removeSection(section.text()); });
  if (value.isNull())
    return editProfile(path,
                       [&](IniDocument& d) { return d.removeKey(section.text(), key.text()); });
  // A key that would read back as another key, a header or a comment is refused.
  if (!IniDocument::isWritableKey(key.text())) return 0;
  return editProfile(path, [&](IniDocument& d) {
    return d.setValue(section.text(), key.text(), value.text());
  });
}

BOOL writeSection(const QString& section, const std::optional<QStringList>& items,
                  const NullableString& fileName) {
  if (hasLineBreak(section) || (items && hasLineBreak(*items))) return 0;
  if (items && !std::all_of(items->begin(), items->end(), IniDocument::isWritableSectionLine))
    return 0;
  const QString path = profileFilePathForChange(fileName);
  if (path.isEmpty()) return 0;
  if (!items) return editProfile(path, [&](IniDocument& d) { return d.removeSection(section); });
  return editProfile(path, [&](IniDocument& d) { return d.replaceSection(section, *items); });
}

int digitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return 99;
}

// Leading integer with optional blanks and sign, decimal or hex after "0x"; wraps at 32 bits.
UINT leadingInteger(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && (s.at(i) == u' ' || s.at(i) == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+')) negative = s.at(i++) == u'-';
  UINT base = 10;
  if (i + 1 < s.size() && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
    base = 16;
    i += 2;
  }
  UINT v = 0;
  for (; i < s.size(); ++i) {
    const int d = digitValue(s.at(i));
    if (d >= int(base)) break;
    v = v * base + UINT(d);
  }
  return negative ? UINT(0) - v : v;
}

}  // namespace

QString profileFilePath(const NullableString& fileName) {
  const QString name =
      fileName.text().isEmpty() ? QStringLiteral("win.ini") : fileName.text();
  if (isBareFileName(name)) return resolvePathCase(GetWindowsDirectory() + u'/' + name);
  return resolvePathCase(toDiskPath(name));
}

bool sameProfileName(const QString& a, const QString& b) {
  return IniDocument::nameKey(a) == IniDocument::nameKey(b);
}

QStringList splitNullSeparated(const QString& list) {
  QStringList items;
  for (const QString& item : list.split(QChar(0))) {
    if (item.isEmpty()) break;
    items.append(item);
  }
  return items;
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName) {
  return toByteBuffer(readProfile(section, key, defaultValue, fileName), buffer, size);
}

DWORD GetPrivateProfileString(const NullableString& section, const NullableString& key,
                              const NullableString& defaultValue, QString& returned, DWORD size,
                              const NullableString& fileName) {
  return toStringBuffer(readProfile(section, key, defaultValue, fileName), returned, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName) {
  if (!section || !key) return UINT(defaultValue);
  return GetPrivateProfileInt(QString::fromUtf8(section), QString::fromUtf8(key), defaultValue,
                              fileName);
}

UINT GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                          const NullableString& fileName) {
  const auto doc = readDocument(profileFilePath(fileName));
  const auto v = doc->value(section, key);
  if (!v || v->isEmpty()) return UINT(defaultValue);
  return leadingInteger(*v);
}

DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size,
                                const char* fileName) {
  ReadResult r;
  r.list = true;
  if (section)
    r.items = readDocument(profileFilePath(fileName))->sectionEntries(QString::fromUtf8(section));
  return toByteBuffer(r, buffer, size);
}

DWORD GetPrivateProfileSection(const QString& section, QString& returned, DWORD size,
                               const NullableString& fileName) {
  ReadResult r;
  r.list = true;
  r.items = readDocument(profileFilePath(fileName))->sectionEntries(section);
  return toStringBuffer(r, returned, size);
}

DWORD GetPrivateProfileSectionNamesA(char* buffer, DWORD size, const char* fileName) {
  return toByteBuffer(readProfile(nullptr, nullptr, nullptr, fileName), buffer, size);
}

DWORD GetPrivateProfileSectionNames(QString& returned, DWORD size,
                                    const NullableString& fileName) {
  return toStringBuffer(readProfile(nullptr, nullptr, nullptr, fileName), returned, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
  return writeString(section, key, value, fileName);
}

BOOL WritePrivateProfileString(const NullableString& section, const NullableString& key,
                               const NullableString& value, const NullableString& fileName) {
  return writeString(section, key, value, fileName);
}

BOOL WritePrivateProfileSectionA(const char* section, const char* data, const char* fileName) {
  if (!section) return 0;
  std::optional<QStringList> items;
  if (data) {
    items.emplace();
    for (const char* p = data; *p; p += std::strlen(p) + 1) items->append(QString::fromUtf8(p));
  }
  return writeSection(QString::fromUtf8(section), items, fileName);
}

BOOL WritePrivateProfileSection(const QString& section, const NullableString& data,
                                const NullableString& fileName) {
  std::optional<QStringList> items;
  if (!data.isNull()) items = splitNullSeparated(data.text());
  return writeSection(section, items, fileName);
}

bool ReadSettingsFile(const QString& path, QByteArray* bytes, QString* why) {
  detail::FileSignature signature;
  const int error = detail::readFile(path, bytes, &signature);
  if (error == 0) return true;
  reportRefusal(path, error);
  if (why) {
    *why = refusal(path, error);
    if (why->isEmpty()) *why = QStringLiteral("The settings file \"%1\" cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
  }
  return false;
}

}  // namespace qx::win
