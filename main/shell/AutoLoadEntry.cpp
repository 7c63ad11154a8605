/*
 * Turns the text of an auto-load setting into an entry, decides how the entry's project is opened,
 * and turns a project back into such text. ParseAutoLoadEntry fills the fields, and opening()
 * works from those fields and its two pass arguments alone. TemporaryEntryFor writes the same
 * option words that the parser reads, so the two must change together. Nothing here keeps state or
 * touches the disk: paths are handled purely as text, with both slashes as separators.
 */
#include "main/shell/AutoLoadEntry.h"

#include <QStringList>

namespace qx::main {

namespace {

// Each value is a single bit, so options can be or-ed in any order and a repeated one changes
// nothing: 1 | 2 | 16 gives the 19 below, 8 | 128 the 136.
constexpr qint16 kTransacted = 1;
constexpr qint16 kRead = 2;
constexpr qint16 kReadWrite = 8;
constexpr qint16 kShared = 16;
constexpr qint16 kExclusive = 128;

constexpr qint16 kDefaultStorage = 19;       // read, shared, transacted
constexpr qint16 kReadWriteExclusive = 136;  // -RWQXMacros: read-write, exclusive
constexpr qint16 kProjectFlags = 8;
constexpr qint16 kHiddenProjectFlags = 9;

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

bool hasSeparator(const QString& path) {
  return path.contains(u'\\') || path.contains(u'/');
}

// "C:\..." or "\..." or "/...".
bool isAbsolute(const QString& path) {
  if (!path.isEmpty() && isSeparator(path.front())) return true;
  // The length is tested first because at(2) needs three characters. "C:a.x", with no separator
  // after the colon, is not absolute.
  return path.size() >= 3 && path.at(1) == u':' && isSeparator(path.at(2));
}

QString inFolder(const QString& folder, const QString& name) {
  // An empty folder must add no slash, or the bare name would turn into a path from the root.
  if (folder.isEmpty() || isSeparator(folder.back())) return folder + name;
  return folder + u'/' + name;
}

}  // namespace

AutoLoadEntry ParseAutoLoadEntry(const QString& value, bool permanent, const QString& programFolder) {
  AutoLoadEntry entry;
  entry.permanent = permanent;
  if (permanent) {
    // A permanent value is taken whole: a "|" in it stays part of the path, and no options are
    // read.
    entry.file = hasSeparator(value) ? value : inFolder(programFolder, value);
    return entry;
  }
  const QStringList parts = value.split(u'|');
  entry.file = parts.value(0);
  int comParts = -1;  // name parts read after "COM"
  for (int i = 1; i < parts.size(); ++i) {
    const QString& option = parts.at(i);
    // Once COM is seen, every further part is a name, even "vxRead". In "a.x|COM|Lib|Cls", Lib
    // arrives at count 0 and becomes the library, Cls at count 1 the class name.
    if (comParts >= 0) {
      if (comParts++ == 0)
        entry.library = option;
      else
        entry.className = option;
      continue;
    }
    qint16 flag = 0;
    if (option == u"vxReadWrite") flag = kReadWrite;
    else if (option == u"vxRead") flag = kRead;
    else if (option == u"vxShared") flag = kShared;
    else if (option == u"vxTransacted") flag = kTransacted;
    else if (option == u"vxExclusive") flag = kExclusive;
    else if (option == u"bProjectActive") entry.activeOption = true;
    else if (option == u"COM") {
      entry.isCom = true;
      comParts = 0;
    }
    // Only storage words set a flag, so "a.x|bProjectActive" still counts as having no storage
    // options and is opened with the default 19.
    if (flag) {
      entry.hasStorageOptions = true;
      entry.storageFlags = qint16(entry.storageFlags | flag);
    }
  }
  return entry;
}

AutoLoadEntry::Opening AutoLoadEntry::opening(bool hiddenProceduresPass, bool readWriteMacros) const {
  Opening o;
  if (permanent) {
    o.active = true;
    // The read-write run is tested first and so wins over the hidden-procedures pass. Neither
    // argument affects a temporary entry.
    if (readWriteMacros) {
      o = {kReadWriteExclusive, kProjectFlags, true, QStringLiteral("VBA - Open Hidden Project : ")};
    } else if (hiddenProceduresPass) {
      o = {kDefaultStorage, kProjectFlags, true, QStringLiteral("VBA - Get Hidden Procedures for : ")};
    } else {
      o = {kDefaultStorage, kHiddenProjectFlags, true, QStringLiteral("VBA - Open Hidden Project : ")};
    }
  } else if (!hasStorageOptions) {
    o = {kDefaultStorage, kProjectFlags, true, QStringLiteral("VBA - Open Project (Default Settings): ")};
  } else {
    // "a.x|vxRead|vxShared" is opened with 2 | 16 = 18 and stays inactive, since bProjectActive is
    // not given.
    o = {storageFlags, kProjectFlags, activeOption, QStringLiteral("VBA - Open Project (Ini Settings): ")};
  }
  return o;
}

QString AutoLoadProjectName(const QString& file) {
  qsizetype last = -1;
  for (qsizetype i = 0; i < file.size(); ++i)
    if (isSeparator(file.at(i))) last = i;
  // Without a separator last is still -1, so mid(0) keeps the whole text. "C:\Sub\Tools.old.x"
  // gives "Tools".
  const QString name = file.mid(last + 1);
  const qsizetype dot = name.indexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

QString TemporaryEntryFor(const QString& storageName, qint16 storageFlags, bool active) {
  QString entry = storageName;
  // One word of each pair is always written, so 19 becomes "|vxRead|vxShared|vxTransacted", which
  // parses back to 19, while 0 comes back as 2 | 1 = 3.
  entry += (storageFlags & kReadWrite) ? QStringLiteral("|vxReadWrite") : QStringLiteral("|vxRead");
  if (storageFlags & kShared) entry += QStringLiteral("|vxShared");
  entry += (storageFlags & kExclusive) ? QStringLiteral("|vxExclusive") : QStringLiteral("|vxTransacted");
  if (active) entry += QStringLiteral("|bProjectActive");
  return entry;
}

bool IsPermanentProjectFile(const QString& storageName, const QStringList& permanentEntries,
                            const QString& programFolder) {
  for (const QString& value : permanentEntries) {
    const QString path = isAbsolute(value) ? value : inFolder(programFolder, value);
    if (path.compare(storageName, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace qx::main
