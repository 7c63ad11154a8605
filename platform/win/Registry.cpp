/*
 * Keeps registry keys and values in three hive files and serves the Windows Reg calls from them. A
 * call takes the process-wide mutex, turns its HKEY into a root plus a key path, checks the access
 * stored with the handle, and then works on the hive in a read or write transaction. Handles hold
 * paths, not open keys, so each operation on a key's content looks the key up again. Errors thrown
 * by the hive layer come back as status codes. Small converters at the end translate strings and
 * DWORDs to and from stored bytes.
 */
#include "platform/win/Registry.h"

#include "platform/win/Folders.h"
#include "platform/win/RegistryStore.h"

#include "platform/com/HandleTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace qx::win {
namespace {

using detail::Hive;
using detail::HiveError;
using detail::StoredValue;
using KeyId = Hive::KeyId;

// What a handle stands for. The key is remembered by its names and not by a KeyId, so a handle
// outlives its key: once the key is deleted, lookups give ERROR_KEY_DELETED, and a key made again
// at the same path is reached through the old handle.
struct KeyRef {
  HKEY root = 0;       // the predefined root of the hive (HKEY_CLASSES_ROOT maps to HKLM)
  QStringList path;    // key names below the hive root
  // The rights granted when the handle was opened; later calls test these bits and do not work
  // them out again.
  REGSAM access = 0;
  // Set only for the built-in roots: closing one removes nothing, and a missing base path counts
  // as not found rather than deleted.
  bool predefined = false;
};

// The registry's process-wide state is never destroyed: teardowns that run from the exit
// handlers (a library writing its settings back) still read and write keys.
std::recursive_mutex& registryMutex() {
  // Recursive because RegCreateKeyEx calls RegCheckKeyPath while it holds the lock. The helpers in
  // this namespace do not lock by themselves, so their callers must hold it.
  static auto& m = *new std::recursive_mutex;
  return m;
}

qx::com::HandleTable<KeyRef>& handles() {
  static auto& table = *new qx::com::HandleTable<KeyRef>(qx::com::HandleRanges::RegistryKey);
  return table;
}

// Empty parts are skipped, so "\A\\B\" and "A\B" both give A, B, and an empty text gives an empty
// list, which means the handle's own key. Only the backslash separates; a '/' stays part of a
// name.
QStringList splitKeyPath(const QString& subKey) {
  return subKey.split(u'\\', Qt::SkipEmptyParts);
}

// Translates a handle without touching any hive: success says that the handle is known, not that
// its key still exists. Predefined roots get full access here; whether the hive file can really be
// written is tested later, in writeHive.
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

// The key at a path below `base`; a hive that does not exist yet has only its root.
std::optional<KeyId> findKey(Hive* hive, KeyId base, const QStringList& path) {
  if (!hive) return path.isEmpty() ? std::optional<KeyId>(base) : std::nullopt;
  return hive->findKey(base, path);
}

// The key a handle names: the base path of a predefined root is made when `create` is set
// (HKEY_CLASSES_ROOT's SOFTWARE\Classes), otherwise a missing base is a deleted key.
std::optional<KeyId> keyOf(Hive* hive, const KeyRef& ref, bool create, LSTATUS* status) {
  // Only a predefined root's base path is ever made here. An ordinary handle goes on to the plain
  // lookup even with `create` set, so writing through it cannot bring a deleted key back.
  if (ref.predefined && create && hive) return hive->createPath(Hive::kRoot, ref.path, nullptr);
  const auto key = findKey(hive, Hive::kRoot, ref.path);
  if (!key) *status = ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  return key;
}

// Climbs to the nearest folder that exists and asks whether entries can be made there, which is
// what creating the missing folders below it needs. The test for a parent equal to the folder
// itself ends the climb at the top.
bool isWritableFolderChain(const QString& dir) {
  QString d = dir;
  while (!QFileInfo::exists(d)) {
    const QString parent = QFileInfo(d).absolutePath();
    if (parent == d) return false;
    d = parent;
  }
  return ::access(QFile::encodeName(d).constData(), W_OK | X_OK) == 0;
}

// An existing hive needs its folder writable as well as its file, because log files are kept
// beside it. For a hive without a file, the answer is whether its folder chain could be made.
bool hiveWritable(HKEY root) {
  const QString file = registryHiveFile(root);
  const QString dir = QFileInfo(file).absolutePath();
  if (QFileInfo::exists(file))
    return ::access(QFile::encodeName(file).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
  return isWritableFolderChain(dir);
}

// Runs `f(hive)` in a read transaction of the root's hive; `hive` is null when the hive has no
// file yet (it reads as empty).
template <class F>
LSTATUS readHive(HKEY root, F f) {
  // Both the opening and the transaction lie inside the try, so a HiveError from either becomes
  // the call's status instead of leaving through the Reg functions.
  try {
    Hive* hive = Hive::open(registryHiveFile(root), false);
    if (!hive) return f(static_cast<Hive*>(nullptr));
    return hive->read([&] { return f(hive); });
  } catch (const HiveError& e) {
    return e.status;
  }
}

// A process that wrote a hive empties its write-ahead log into the file as it ends (a
// registration writes hundreds of transactions, which every later start would otherwise read
// back from the log at its first open). Skipped while another thread holds the registry.
void checkpointWrittenHivesAtExit() {
  // The initialiser of a local static runs once, so the exit handler is registered a single time
  // although every writeHive that opens its hive comes through here.
  static const bool registered = [] {
    std::atexit([] {
      // Waiting for the mutex here could hang the exit for good if its owner never lets go, hence
      // the single attempt.
      std::unique_lock<std::recursive_mutex> lock(registryMutex(), std::try_to_lock);
      if (lock.owns_lock()) Hive::checkpointWritten();
    });
    return true;
  }();
  (void)registered;
}

// Runs `f(hive)` in one write transaction of the root's hive, making its file as needed.
template <class F>
LSTATUS writeHive(HKEY root, F f) {
  // Tested before anything is made, so a refused write leaves no new folder or file behind.
  if (!hiveWritable(root)) return ERROR_ACCESS_DENIED;
  const QString file = registryHiveFile(root);
  const QString dir = QFileInfo(file).absolutePath();
  // Permissions are narrowed only when the folder is made here; one that exists already keeps
  // those it has.
  if (!QFileInfo::exists(dir)) {
    if (!QDir().mkpath(dir)) return ERROR_CANTWRITE;
    // The user's hive is private to the user, as on Windows.
    if (root == HKEY_CURRENT_USER)
      QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
  }
  try {
    Hive* hive = Hive::open(file, true);
    checkpointWrittenHivesAtExit();
    return hive->write([&] { return f(hive); });
  } catch (const HiveError& e) {
    return e.status;
  }
}

bool wantsWrite(REGSAM sam) { return sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE); }

// The access a new handle gets, or ERROR_ACCESS_DENIED.
LSTATUS grantAccess(HKEY root, REGSAM sam, REGSAM* granted) {
  // MAXIMUM_ALLOWED outweighs the other bits and never fails: the handle gets full access on a
  // writable hive and KEY_READ on any other. Without it the request is granted exactly as asked or
  // refused as a whole.
  if (sam & MAXIMUM_ALLOWED) {
    *granted = hiveWritable(root) ? KEY_ALL_ACCESS : KEY_READ;
    return ERROR_SUCCESS;
  }
  if (wantsWrite(sam) && !hiveWritable(root)) return ERROR_ACCESS_DENIED;
  *granted = sam;
  return ERROR_SUCCESS;
}

// Runs `f(hive, key)` on the key of a handle, for reading, with the access it needs; `hive`
// is null when the hive has no file yet.
template <class F>
LSTATUS readKey(HKEY key, REGSAM needed, F f) {
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  // Every needed bit must be present, not just one of them.
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return readHive(ref.root, [&](Hive* hive) {
    LSTATUS status = ERROR_SUCCESS;
    const auto id = keyOf(hive, ref, false, &status);
    return id ? f(hive, *id) : status;
  });
}

// Follows the Windows buffer protocol, where *dataSize is the room on entry and the value's size
// on return. A null `data` only asks for the size. A 4-byte value with *dataSize = 2 gives
// ERROR_MORE_DATA, sets *dataSize to 4 and leaves the buffer untouched, so the caller can retry
// with enough room.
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

// HKEY_CLASSES_ROOT shares the file of HKEY_LOCAL_MACHINE because it is a subtree of it. Any other
// handle, including one from RegOpenKeyEx, gives a null string, so callers must pass a root.
QString registryHiveFile(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
    case HKEY_LOCAL_MACHINE:
      return machineRoot() + QStringLiteral("/registry/HKEY_LOCAL_MACHINE.db");
    case HKEY_USERS:
      return machineRoot() + QStringLiteral("/registry/HKEY_USERS.db");
    case HKEY_CURRENT_USER:
      return specialFolderPath(CSIDL_APPDATA) +
             QStringLiteral("/qxmodeler/registry/HKEY_CURRENT_USER.db");
    default:
      return QString();
  }
}

// Returns a message for the user when a damaged hive was found, whether or not it could be moved,
// and an empty string when there was nothing to do.
QString setAsideDamagedHive(HKEY root) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  const QString file = registryHiveFile(root);
  if (file.isEmpty() || !QFileInfo::exists(file)) return {};
  // The probe's function always succeeds, so any other status comes from opening the hive or from
  // its transaction. Only ERROR_BADDB counts as damage; a hive that fails for another reason stays
  // where it is.
  if (readHive(root, [](Hive*) { return ERROR_SUCCESS; }) != ERROR_BADDB) return {};
  const QString aside =
      file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  // rename would silently replace a file of the same name, so a hive set aside earlier in the same
  // second is protected by this check.
  if (QFileInfo::exists(aside) || std::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) != 0)
    return QStringLiteral("The registry hive %1 is damaged and could not be moved aside.").arg(file);
  // The logs follow the hive under its new name, so that "-wal" still ends the name of the file it
  // belongs to and is not left beside a new hive with the old name.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const QString log = file + QLatin1String(suffix);
    if (QFileInfo::exists(log)) std::rename(QFile::encodeName(log).constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData());
  }
  return QStringLiteral("The registry hive %1 is damaged: it was kept as %2 and a fresh hive was started.")
      .arg(file, aside);
}

// Opening never creates a key. The new path is the handle's path plus the split subKey:
// HKEY_CLASSES_ROOT with ".abc\shell" becomes SOFTWARE, Classes, .abc, shell below
// HKEY_LOCAL_MACHINE. An empty subKey gives a second, ordinary handle to the same key. *result is
// 0 after any failure.
LSTATUS RegOpenKeyEx(HKEY key, const QString& subKey, DWORD, REGSAM samDesired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  KeyRef opened{ref.root, ref.path + splitKeyPath(subKey), 0, false};
  const LSTATUS found = readHive(ref.root, [&](Hive* hive) {
    // The handle's own key is checked first, to tell a deleted parent from a subkey that was never
    // there.
    if (!findKey(hive, Hive::kRoot, ref.path)) return ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    return findKey(hive, Hive::kRoot, opened.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (found != ERROR_SUCCESS) return found;
  if (const LSTATUS st = grantAccess(ref.root, samDesired, &opened.access); st != ERROR_SUCCESS)
    return st;
  *result = handles().add(opened);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY key, const QString& subKey, HKEY* result) {
  return RegOpenKeyEx(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

LSTATUS RegCheckKeyPath(HKEY key, const QString& subKey) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  const QStringList parts = splitKeyPath(subKey);
  // Depth counts from the hive root and includes the handle's path. Below HKEY_CLASSES_ROOT, which
  // already stands for two names, "a\b" has depth 4.
  if (ref.path.size() + parts.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  for (const QString& name : parts)
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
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
  // Limits are checked before the hive is read or written, so a path that breaks them leaves no
  // partly made chain of keys.
  if (const LSTATUS st = RegCheckKeyPath(key, subKey); st != ERROR_SUCCESS) return st;

  // An existing key is opened without writing, so a read-only hive still opens it.
  bool exists = false;
  const LSTATUS looked = readHive(ref.root, [&](Hive* hive) {
    exists = findKey(hive, Hive::kRoot, opened.path).has_value();
    if (!exists && !ref.predefined && !findKey(hive, Hive::kRoot, ref.path)) return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
  });
  if (looked != ERROR_SUCCESS) return looked;
  bool created = false;
  if (!exists) {
    // The parent handle needs this right only when a key must really be made; opening an existing
    // one passes without it.
    if (!(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    const LSTATUS st = writeHive(ref.root, [&](Hive* hive) {
      LSTATUS status = ERROR_SUCCESS;
      // A predefined root's base is made along with the key, while an ordinary handle's key must
      // still exist. It is looked up again because another process may have deleted it since the
      // read transaction.
      const auto base = ref.predefined ? std::optional<KeyId>(hive->createPath(Hive::kRoot, ref.path, &created))
                                       : hive->findKey(Hive::kRoot, ref.path);
      if (!base) return status = ERROR_KEY_DELETED;
      hive->createPath(*base, parts, &created);
      return status;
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

// The key itself is not looked up, so a handle whose key has been deleted can still be closed.
// Closing a predefined root succeeds and does nothing.
LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  if (!ref.predefined) handles().remove(key);
  return ERROR_SUCCESS;
}

// Only validates the handle: each change has already run in its own write transaction before its
// call returned.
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
  return readKey(key, KEY_QUERY_VALUE, [&](Hive* hive, KeyId id) {
    // `hive` is null here when the root of a hive without a file is asked; that root exists but
    // has no values.
    const std::optional<StoredValue> v = hive ? hive->value(id, valueName) : std::nullopt;
    if (!v) return ERROR_FILE_NOT_FOUND;
    // Set before the data is copied, so the caller learns the type even from a size query or an
    // ERROR_MORE_DATA result.
    if (type) *type = v->type;
    return takeData(v->data);
  });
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
  // Null data is accepted only with size 0, which stores an empty value.
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  const QByteArray bytes(reinterpret_cast<const char*>(data), data ? qsizetype(dataSize) : 0);
  return RegSetValueEx(key, valueName, type, bytes);
}

LSTATUS RegSetValueEx(HKEY key, const QString& valueName, DWORD type, const QByteArray& data) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return writeHive(ref.root, [&](Hive* hive) {
    LSTATUS status = ERROR_SUCCESS;
    // Creation is asked for so that a value can be set directly on HKEY_CLASSES_ROOT before
    // SOFTWARE\Classes exists.
    const auto id = keyOf(hive, ref, true, &status);
    if (!id) return status;
    hive->setValue(*id, valueName, type, data);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, QString* name) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return readKey(key, KEY_ENUMERATE_SUB_KEYS, [&](Hive* hive, KeyId id) {
    // Callers count `index` up from 0 until ERROR_NO_MORE_ITEMS. No position is kept between
    // calls.
    const std::optional<QString> found = hive ? hive->subkeyAt(id, index) : std::nullopt;
    if (!found) return ERROR_NO_MORE_ITEMS;
    if (name) *name = *found;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKey(HKEY key, DWORD index, QString* name) { return RegEnumKeyEx(key, index, name); }

namespace {
// Value number `index` of a key: its name and type go to the caller, its data to `takeData`.
template <class TakeData>
LSTATUS enumValue(HKEY key, DWORD index, QString* valueName, DWORD* type, TakeData takeData) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return readKey(key, KEY_QUERY_VALUE, [&](Hive* hive, KeyId id) {
    const std::optional<StoredValue> v = hive ? hive->valueAt(id, index) : std::nullopt;
    if (!v) return ERROR_NO_MORE_ITEMS;
    if (valueName) *valueName = v->name;
    if (type) *type = v->type;
    return takeData(v->data);
  });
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
  return writeHive(ref.root, [&](Hive* hive) {
    LSTATUS status = ERROR_SUCCESS;
    // Nothing is created here: deleting a value must not bring a missing base path into being.
    const auto id = keyOf(hive, ref, false, &status);
    if (!id) return status;
    return hive->removeValue(*id, valueName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

// Deletes one key without subkeys; RegDeleteTree is the call for a whole branch. With an empty
// subKey, an ordinary handle's own key is the target.
LSTATUS RegDeleteKey(HKEY key, const QString& subKey) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  const QStringList target = ref.path + splitKeyPath(subKey);
  // An empty target also arises from an ordinary handle that was opened on a hive root with an
  // empty subKey, so testing `predefined` alone would not protect the root.
  if (target.isEmpty() || (ref.predefined && target.size() == ref.path.size()))
    return ERROR_ACCESS_DENIED;  // a hive's root (or a predefined key) is not deleted
  // This look lets a missing key or one with subkeys be reported without a write transaction, and
  // so also on a hive that cannot be written.
  const LSTATUS looked = readHive(ref.root, [&](Hive* hive) {
    const auto existing = findKey(hive, Hive::kRoot, target);
    if (!existing)
      return findKey(hive, Hive::kRoot, ref.path) || ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    return hive && hive->hasSubkeys(*existing) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
  });
  if (looked != ERROR_SUCCESS) return looked;
  return writeHive(ref.root, [&](Hive* hive) {
    // Both conditions are tested again inside the write transaction, since another process may
    // have removed the key or given it a subkey after the look.
    const auto existing = hive->findKey(Hive::kRoot, target);
    if (!existing) return ERROR_FILE_NOT_FOUND;
    if (hive->hasSubkeys(*existing)) return ERROR_ACCESS_DENIED;
    hive->removeKey(*existing);
    return ERROR_SUCCESS;
  });
}

// With a subKey, that key goes together with everything below it; with an empty one, the handle's
// key is emptied. As in RegDeleteKey, a read pass settles the refusals before any write.
LSTATUS RegDeleteTree(HKEY key, const QString& subKey) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  KeyRef ref;
  if (const LSTATUS st = resolveHandle(key, &ref); st != ERROR_SUCCESS) return st;
  constexpr REGSAM needed = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  const QStringList parts = splitKeyPath(subKey);
  const LSTATUS looked = readHive(ref.root, [&](Hive* hive) {
    LSTATUS status = ERROR_SUCCESS;
    const auto base = keyOf(hive, ref, false, &status);
    if (!base) return status;
    const auto existing = findKey(hive, *base, parts);
    if (!existing) return ERROR_FILE_NOT_FOUND;
    // Emptying a key that is empty already writes nothing.
    if (parts.isEmpty() && (!hive || (!hive->hasValues(*existing) && !hive->hasSubkeys(*existing))))
      return ERROR_NO_MORE_ITEMS;
    return ERROR_SUCCESS;
  });
  // ERROR_NO_MORE_ITEMS is only the read pass's private signal for "nothing to empty", so the
  // caller sees success.
  if (looked == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
  if (looked != ERROR_SUCCESS) return looked;
  return writeHive(ref.root, [&](Hive* hive) {
    LSTATUS status = ERROR_SUCCESS;
    const auto base = keyOf(hive, ref, false, &status);
    if (!base) return status;
    const auto existing = hive->findKey(*base, parts);
    if (!existing) return ERROR_FILE_NOT_FOUND;
    hive->removeTree(*existing, parts.isEmpty());
    return ERROR_SUCCESS;
  });
}

// Strings are stored as UTF-8 with one closing NUL, unlike the UTF-16 of Windows: "ab" gives the
// bytes 61 62 00.
QByteArray regStringData(const QString& text) {
  QByteArray data = text.toUtf8();
  data.append('\0');
  return data;
}

// Reads up to the first NUL, or to the end when there is none, so data stored without a terminator
// is still read whole and anything after a NUL is dropped.
QString regStringFromData(const QByteArray& data) {
  const qsizetype end = data.indexOf('\0');
  return QString::fromUtf8(end < 0 ? data : data.left(end));
}

// Lowest byte first whatever the machine's byte order: 0x12345678 is stored as 78 56 34 12.
QByteArray regDwordData(quint32 value) {
  QByteArray data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = char((value >> (8 * i)) & 0xFF);
  return data;
}

// Data shorter than four bytes reads as 0, which the caller cannot tell from a stored 0; bytes
// after the fourth are ignored.
quint32 regDwordFromData(const QByteArray& data) {
  if (data.size() < 4) return 0;
  quint32 v = 0;
  // Without the cast to uchar, a byte such as 0xFF would be negative where char is signed and
  // would set all the higher bits of the result.
  for (int i = 0; i < 4; ++i) v |= quint32(uchar(data.at(i))) << (8 * i);
  return v;
}

}  // namespace qx::win
