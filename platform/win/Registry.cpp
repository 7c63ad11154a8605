#include "Registry.h"

#include "FileCache.h"
#include "Folders.h"
#include <HandleTable.h>
#include "RegistryHive.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace qx::win {
namespace {

using detail::RegKeyNode;
using detail::RegValueNode;

// Deeper keys could not be read back by the hive file's parser.
constexpr int kMaxKeyDepth = 256;

struct KeyRef {
  HKEY root = 0;       // the predefined root of the hive (HKEY_CLASSES_ROOT maps to HKLM)
  QStringList path;    // key names below the hive root
  REGSAM access = 0;
  bool predefined = false;
};

// The registry's process-wide state is never destroyed: teardowns that run from the exit
// handlers (a library writing its settings back) still read and write keys.
std::recursive_mutex& registryMutex() {
  static auto& m = *new std::recursive_mutex;
  return m;
}

qx::com::HandleTable<KeyRef>& handles() {
  static auto& table = *new qx::com::HandleTable<KeyRef>(qx::com::HandleRanges::RegistryKey);
  return table;
}

detail::ParsedFileCache<RegKeyNode>& hiveCache() {
  static auto& cache = *new detail::ParsedFileCache<RegKeyNode>(detail::parseHive, 8);
  return cache;
}

QStringList splitKeyPath(const QString& subKey) {
  return subKey.split(u'\\', Qt::SkipEmptyParts);
}

LSTATUS resolveHandle(HKEY key, KeyRef* ref) {
  switch (key) {
    case HKEY_CLASSES_ROOT:
      *ref = KeyRef{HKEY_LOCAL_MACHINE, {QStringLiteral("SOFTWARE"), QStringLiteral("Classes")},
                    KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    case HKEY_CURRENT_USER:
    case HKEY_LOCAL_MACHINE:
    case HKEY_USERS:
      *ref = KeyRef{key, {}, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    default:
      break;
  }
  if (const KeyRef* found = handles().find(key)) {
    *ref = *found;
    return ERROR_SUCCESS;
  }
  return ERROR_INVALID_HANDLE;
}

const RegKeyNode* walk(const RegKeyNode* node, const QStringList& path) {
  for (const QString& name : path) {
    if (!node) return nullptr;
    node = node->findSubkey(name);
  }
  return node;
}

RegKeyNode* walk(RegKeyNode* node, const QStringList& path) {
  return const_cast<RegKeyNode*>(walk(static_cast<const RegKeyNode*>(node), path));
}

RegKeyNode* createPath(RegKeyNode* node, const QStringList& path, bool* created) {
  for (const QString& name : path) {
    bool c = false;
    node = node->subkey(name, &c);
    if (c && created) *created = true;
  }
  return node;
}

// The key a handle names, in a tree: the base path of a predefined root is made when
// `create` is set (HKEY_CLASSES_ROOT's SOFTWARE\Classes), otherwise a missing base is a
// deleted key.
RegKeyNode* keyOf(RegKeyNode* root, const KeyRef& ref, bool create, LSTATUS* status) {
  RegKeyNode* node = (ref.predefined && create) ? createPath(root, ref.path, nullptr)
                                                 : walk(root, ref.path);
  if (!node) *status = ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  return node;
}

bool isWritableFolderChain(const QString& dir) {
  QString d = dir;
  while (!QFileInfo::exists(d)) {
    const QString parent = QFileInfo(d).absolutePath();
    if (parent == d) return false;
    d = parent;
  }
  return ::access(QFile::encodeName(d).constData(), W_OK | X_OK) == 0;
}

bool hiveWritable(HKEY root) {
  const QString file = registryHiveFile(root);
  const QString dir = QFileInfo(file).absolutePath();
  if (QFileInfo::exists(file))
    return ::access(QFile::encodeName(file).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
  return isWritableFolderChain(dir);
}

LSTATUS loadHive(HKEY root, std::shared_ptr<const RegKeyNode>* tree) {
  const auto result = hiveCache().get(registryHiveFile(root));
  if (result.value) {
    *tree = result.value;
    return ERROR_SUCCESS;
  }
  if (result.error == ENOENT) {
    static const auto& empty = *new std::shared_ptr<const RegKeyNode>(std::make_shared<const RegKeyNode>());
    *tree = empty;
    return ERROR_SUCCESS;
  }
  return result.error == -1 ? ERROR_BADDB : ERROR_CANTREAD;
}

// Read-modify-write of one hive under its lock file. `edit` changes the tree and says
// whether it changed anything; only a changed tree is written.
template <class Edit>
LSTATUS modifyHive(HKEY root, Edit edit) {
  if (!hiveWritable(root)) return ERROR_ACCESS_DENIED;
  const QString file = registryHiveFile(root);
  const QString dir = QFileInfo(file).absolutePath();
  if (!QFileInfo::exists(dir)) {
    if (!QDir().mkpath(dir)) return ERROR_CANTWRITE;
    // The user's hive is private to the user, as on Windows.
    if (root == HKEY_CURRENT_USER)
      QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
  }
  QLockFile lock(file + QStringLiteral(".lock"));
  if (!lock.tryLock(10000)) return ERROR_CANTWRITE;

  std::shared_ptr<const RegKeyNode> current;
  if (const LSTATUS st = loadHive(root, &current); st != ERROR_SUCCESS) return st;
  RegKeyNode tree = *current;
  bool changed = false;
  if (const LSTATUS st = edit(tree, &changed); st != ERROR_SUCCESS || !changed) return st;

  const QByteArray bytes = detail::serializeHive(tree);
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return ERROR_CANTWRITE;
  if (out.write(bytes) != bytes.size()) {
    out.cancelWriting();
    return ERROR_CANTWRITE;
  }
  if (!out.commit()) return ERROR_CANTWRITE;
  hiveCache().put(file, bytes, std::make_shared<const RegKeyNode>(std::move(tree)));
  return ERROR_SUCCESS;
}

bool wantsWrite(REGSAM sam) { return sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE); }

// The access a new handle gets, or ERROR_ACCESS_DENIED.
LSTATUS grantAccess(HKEY root, REGSAM sam, REGSAM* granted) {
  if (sam & MAXIMUM_ALLOWED) {
    *granted = hiveWritable(root) ? KEY_ALL_ACCESS : KEY_READ;
    return ERROR_SUCCESS;
  }
  if (wantsWrite(sam) && !hiveWritable(root)) return ERROR_ACCESS_DENIED;
  *granted = sam;
  return ERROR_SUCCESS;
}

// The key of a handle, for reading, with the access it needs.
LSTATUS readKey(HKEY key, REGSAM needed, std::shared_ptr<const RegKeyNode>* tree,
                const RegKeyNode** node) {
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  if (const LSTATUS st = loadHive(ref.root, tree); st != ERROR_SUCCESS) return st;
  *node = walk(tree->get(), ref.path);
  if (!*node) return ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  return ERROR_SUCCESS;
}

LSTATUS copyData(const QByteArray& value, quint8* data, DWORD* dataSize) {
  if (!dataSize) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD needed = DWORD(value.size());
  if (!data) {
    *dataSize = needed;
    return ERROR_SUCCESS;
  }
  if (*dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, value.constData(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

}  // namespace

QString registryHiveFile(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
    case HKEY_LOCAL_MACHINE:
      return machineRoot() + QStringLiteral("/registry/HKEY_LOCAL_MACHINE.json");
    case HKEY_USERS:
      return machineRoot() + QStringLiteral("/registry/HKEY_USERS.json");
    case HKEY_CURRENT_USER:
      return specialFolderPath(CSIDL_APPDATA) +
             QStringLiteral("/qxmodeler/registry/HKEY_CURRENT_USER.json");
    default:
      return QString();
  }
}

LSTATUS RegOpenKeyEx(HKEY key, const QString& subKey, DWORD, REGSAM samDesired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  std::shared_ptr<const RegKeyNode> tree;
  if (const LSTATUS st = loadHive(ref.root, &tree); st != ERROR_SUCCESS) return st;
  if (!walk(tree.get(), ref.path)) return ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  KeyRef opened{ref.root, ref.path + splitKeyPath(subKey), 0, false};
  if (!walk(tree.get(), opened.path)) return ERROR_FILE_NOT_FOUND;
  if (const LSTATUS st = grantAccess(ref.root, samDesired, &opened.access); st != ERROR_SUCCESS)
    return st;
  *result = handles().add(opened);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY key, const QString& subKey, HKEY* result) {
  return RegOpenKeyEx(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

LSTATUS RegCreateKeyEx(HKEY key, const QString& subKey, DWORD, const QString&, DWORD,
                       REGSAM samDesired, const void*, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  const QStringList parts = splitKeyPath(subKey);
  KeyRef opened{ref.root, ref.path + parts, 0, false};
  if (opened.path.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;

  std::shared_ptr<const RegKeyNode> tree;
  if (const LSTATUS st = loadHive(ref.root, &tree); st != ERROR_SUCCESS) return st;
  bool created = false;
  if (!walk(tree.get(), opened.path)) {
    if (!ref.predefined && !walk(tree.get(), ref.path)) return ERROR_KEY_DELETED;
    if (!(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    const LSTATUS st = modifyHive(ref.root, [&](RegKeyNode& root, bool* changed) {
      RegKeyNode* base =
          ref.predefined ? createPath(&root, ref.path, &created) : walk(&root, ref.path);
      if (!base) return ERROR_KEY_DELETED;
      createPath(base, parts, &created);
      *changed = created;
      return ERROR_SUCCESS;
    });
    if (st != ERROR_SUCCESS) return st;
  }
  if (const LSTATUS st = grantAccess(ref.root, samDesired, &opened.access); st != ERROR_SUCCESS)
    return st;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = handles().add(opened);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY key, const QString& subKey, HKEY* result) {
  return RegCreateKeyEx(key, subKey, 0, QString(), REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED,
                        nullptr, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  if (!ref.predefined) handles().remove(key);
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  return resolveHandle(key, &ref);
}

namespace {
// The named value of a key: its type goes to the caller, its data to `takeData`.
template <class TakeData>
LSTATUS queryValue(HKEY key, const QString& valueName, DWORD* type, TakeData takeData) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  std::shared_ptr<const RegKeyNode> tree;
  const RegKeyNode* node = nullptr;
  if (const LSTATUS st = readKey(key, KEY_QUERY_VALUE, &tree, &node); st != ERROR_SUCCESS)
    return st;
  const RegValueNode* v = node->findValue(valueName);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  return takeData(v->data);
}
}  // namespace

LSTATUS RegQueryValueEx(HKEY key, const QString& valueName, DWORD*, DWORD* type, quint8* data,
                        DWORD* dataSize) {
  return queryValue(key, valueName, type, [&](const QByteArray& bytes) { return copyData(bytes, data, dataSize); });
}

LSTATUS RegQueryValueEx(HKEY key, const QString& valueName, DWORD* type, QByteArray* data) {
  return queryValue(key, valueName, type, [&](const QByteArray& bytes) {
    if (data) *data = bytes;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegSetValueEx(HKEY key, const QString& valueName, DWORD, DWORD type, const quint8* data,
                      DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  const QByteArray bytes(reinterpret_cast<const char*>(data), data ? qsizetype(dataSize) : 0);
  return RegSetValueEx(key, valueName, type, bytes);
}

LSTATUS RegSetValueEx(HKEY key, const QString& valueName, DWORD type, const QByteArray& data) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return modifyHive(ref.root, [&](RegKeyNode& root, bool* changed) {
    LSTATUS status = ERROR_SUCCESS;
    RegKeyNode* node = keyOf(&root, ref, true, &status);
    if (!node) return status;
    const RegValueNode* old = node->findValue(valueName);
    *changed = !old || old->type != type || old->data != data;
    node->setValue(valueName, type, data);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, QString* name) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  std::shared_ptr<const RegKeyNode> tree;
  const RegKeyNode* node = nullptr;
  if (const LSTATUS st = readKey(key, KEY_ENUMERATE_SUB_KEYS, &tree, &node); st != ERROR_SUCCESS)
    return st;
  if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  if (name) *name = node->subkeys.at(index).name;
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKey(HKEY key, DWORD index, QString* name) { return RegEnumKeyEx(key, index, name); }

namespace {
// Value number `index` of a key: its name and type go to the caller, its data to `takeData`.
template <class TakeData>
LSTATUS enumValue(HKEY key, DWORD index, QString* valueName, DWORD* type, TakeData takeData) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  std::shared_ptr<const RegKeyNode> tree;
  const RegKeyNode* node = nullptr;
  if (const LSTATUS st = readKey(key, KEY_QUERY_VALUE, &tree, &node); st != ERROR_SUCCESS)
    return st;
  if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValueNode& v = node->values.at(index);
  if (valueName) *valueName = v.name;
  if (type) *type = v.type;
  return takeData(v.data);
}
}  // namespace

LSTATUS RegEnumValue(HKEY key, DWORD index, QString* valueName, DWORD*, DWORD* type, quint8* data,
                     DWORD* dataSize) {
  return enumValue(key, index, valueName, type,
                   [&](const QByteArray& bytes) { return copyData(bytes, data, dataSize); });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, QString* valueName, DWORD* type, QByteArray* data) {
  return enumValue(key, index, valueName, type, [&](const QByteArray& bytes) {
    if (data) *data = bytes;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValue(HKEY key, const QString& valueName) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return modifyHive(ref.root, [&](RegKeyNode& root, bool* changed) {
    LSTATUS status = ERROR_SUCCESS;
    RegKeyNode* node = keyOf(&root, ref, false, &status);
    if (!node) return status;
    *changed = node->removeValue(valueName);
    return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegDeleteKey(HKEY key, const QString& subKey) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  const QStringList target = ref.path + splitKeyPath(subKey);
  if (target.isEmpty() || (ref.predefined && target.size() == ref.path.size()))
    return ERROR_ACCESS_DENIED;  // a hive's root (or a predefined key) is not deleted
  std::shared_ptr<const RegKeyNode> tree;
  if (const LSTATUS st = loadHive(ref.root, &tree); st != ERROR_SUCCESS) return st;
  const RegKeyNode* existing = walk(tree.get(), target);
  if (!existing) return walk(tree.get(), ref.path) || ref.predefined ? ERROR_FILE_NOT_FOUND
                                                                      : ERROR_KEY_DELETED;
  if (!existing->subkeys.empty()) return ERROR_ACCESS_DENIED;
  return modifyHive(ref.root, [&](RegKeyNode& root, bool* changed) {
    RegKeyNode* parent = walk(&root, target.mid(0, target.size() - 1));
    const RegKeyNode* node = parent ? parent->findSubkey(target.last()) : nullptr;
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (!node->subkeys.empty()) return ERROR_ACCESS_DENIED;
    *changed = parent->removeSubkey(target.last());
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteTree(HKEY key, const QString& subKey) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  constexpr REGSAM needed = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  const QStringList parts = splitKeyPath(subKey);
  std::shared_ptr<const RegKeyNode> tree;
  if (const LSTATUS st = loadHive(ref.root, &tree); st != ERROR_SUCCESS) return st;
  LSTATUS status = ERROR_SUCCESS;
  const RegKeyNode* base = keyOf(const_cast<RegKeyNode*>(tree.get()), ref, false, &status);
  if (!base) return status;
  const RegKeyNode* existing = walk(base, parts);
  if (!existing) return ERROR_FILE_NOT_FOUND;
  if (parts.isEmpty() && existing->values.empty() && existing->subkeys.empty())
    return ERROR_SUCCESS;
  return modifyHive(ref.root, [&](RegKeyNode& root, bool* changed) {
    LSTATUS st = ERROR_SUCCESS;
    RegKeyNode* node = keyOf(&root, ref, false, &st);
    if (!node) return st;
    if (parts.isEmpty()) {
      *changed = !node->values.empty() || !node->subkeys.empty();
      node->values.clear();
      node->subkeys.clear();
      return ERROR_SUCCESS;
    }
    RegKeyNode* parent = walk(node, parts.mid(0, parts.size() - 1));
    *changed = parent && parent->removeSubkey(parts.last());
    return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

QByteArray regStringData(const QString& text) {
  QByteArray data = text.toUtf8();
  data.append('\0');
  return data;
}

QString regStringFromData(const QByteArray& data) {
  const qsizetype end = data.indexOf('\0');
  return QString::fromUtf8(end < 0 ? data : data.left(end));
}

QByteArray regDwordData(quint32 value) {
  QByteArray data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = char((value >> (8 * i)) & 0xFF);
  return data;
}

quint32 regDwordFromData(const QByteArray& data) {
  if (data.size() < 4) return 0;
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v |= quint32(uchar(data.at(i))) << (8 * i);
  return v;
}

}  // namespace qx::win
