#include "platform/win/ComServers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/remote/Activation.h"
#include "platform/win/Registry.h"

#include <QFileInfo>
#include <QLibrary>
#include <QUuid>

namespace qx::win {
namespace {

const QString kClsidKey = QStringLiteral("CLSID\\");
const QString kServerKey = QStringLiteral("\\InprocServer32");
const QString kLocalServerKey = QStringLiteral("\\LocalServer32");
// The bus name a local server's process owns (a value of the LocalServer32 key; the ProgID when
// there is none).
const QString kBusNameValue = QStringLiteral("BusName");

// A stable CLSID for a class registered without one (name-based, so every registration of
// the same ProgID agrees).
QUuid clsidFor(const QString& progId, const QUuid& clsid) {
  static const QUuid ns = QUuid::fromString(QStringLiteral("{4f2b0a9e-6c1d-4e57-9a0b-5d3c2e1f7a68}"));
  return clsid.isNull() ? QUuid::createUuidV5(ns, progId.toLower()) : clsid;
}

QString braced(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

LSTATUS writeDefault(const QString& keyPath, const QString& value) {
  HKEY key = 0;
  LSTATUS st = RegCreateKey(HKEY_CLASSES_ROOT, keyPath, &key);
  if (st != ERROR_SUCCESS) return st;
  st = RegSetValueEx(key, QString(), REG_SZ, regStringData(value));
  RegCloseKey(key);
  return st;
}

QString readDefault(const QString& keyPath, const QString& valueName = QString()) {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  QByteArray data;
  const LSTATUS st = RegQueryValueEx(key, valueName, &type, &data);
  RegCloseKey(key);
  return st == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? regStringFromData(data) : QString();
}

// The CLSID key text of a ProgID or "{clsid}" name.
QString clsidOf(const QString& progIdOrClsid) {
  const QString name = progIdOrClsid.trimmed();
  const QUuid id = QUuid::fromString(name);
  if (!id.isNull()) return braced(id);
  // A ProgID may not carry a key separator; anything else is not a name we look up.
  if (name.isEmpty() || name.contains(QLatin1Char('\\'))) return {};
  return readDefault(name + QStringLiteral("\\CLSID"));
}

// The keys of one class: ProgID -> CLSID, CLSID -> ProgID, and the server key.
LSTATUS writeClass(const QString& progId, const QString& clsid, const QString& serverKey, const QString& server) {
  for (const auto& [key, value] : {std::pair{progId + QStringLiteral("\\CLSID"), clsid},
                                   std::pair{kClsidKey + clsid, progId},
                                   std::pair{kClsidKey + clsid + QStringLiteral("\\ProgID"), progId},
                                   std::pair{kClsidKey + clsid + serverKey, server}}) {
    // A class without a ProgID is registered by its CLSID alone.
    if (progId.isEmpty() && key != kClsidKey + clsid + serverKey) continue;
    if (const LSTATUS st = writeDefault(key, value); st != ERROR_SUCCESS) return st;
  }
  return ERROR_SUCCESS;
}

// A registration at library load, so every program and library that links this layer
// resolves registered classes.
const bool g_resolverInstalled = (installRegistryClassResolver(), true);

}  // namespace

QStringList registerComServer(const QString& libraryPath, LSTATUS* error) {
  auto fail = [&](LSTATUS st) {
    if (error) *error = st;
    return QStringList();
  };
  QLibrary library(libraryPath);
  if (!library.load()) return fail(ERROR_MOD_NOT_FOUND);  // stays loaded: its classes are in use
  const QString file = QFileInfo(libraryPath).canonicalFilePath();
  qx::com::libraryLoaded(file);
  QStringList written;
  for (const qx::com::ClassInfo& c : qx::com::registeredClasses()) {
    if (c.libraryPath != file) continue;
    const QString clsid = braced(clsidFor(c.progId, c.clsid));
    if (const LSTATUS st = writeClass(c.progId, clsid, kServerKey, file); st != ERROR_SUCCESS) return fail(st);
    written.append(c.progId);
  }
  if (error) *error = ERROR_SUCCESS;
  return written;
}

LSTATUS registerLocalServer(const QString& progId, const QString& commandLine, const QUuid& clsid,
                            const QString& busName) {
  const QString id = braced(clsidFor(progId, clsid));
  LSTATUS st = writeClass(progId, id, kLocalServerKey, commandLine);
  if (st != ERROR_SUCCESS || busName.isEmpty()) return st;
  HKEY key = 0;
  st = RegCreateKey(HKEY_CLASSES_ROOT, kClsidKey + id + kLocalServerKey, &key);
  if (st != ERROR_SUCCESS) return st;
  st = RegSetValueEx(key, kBusNameValue, REG_SZ, regStringData(busName));
  RegCloseKey(key);
  return st;
}

QString registeredLocalServer(const QString& progIdOrClsid, QString* busName, QString* progId) {
  const QString clsid = clsidOf(progIdOrClsid);
  if (clsid.isEmpty()) return {};
  const QString command = readDefault(kClsidKey + clsid + kLocalServerKey);
  if (command.isEmpty()) return {};
  QString id = readDefault(kClsidKey + clsid + QStringLiteral("\\ProgID"));
  if (id.isEmpty()) id = progIdOrClsid.trimmed();
  if (progId) *progId = id;
  if (busName) {
    *busName = readDefault(kClsidKey + clsid + kLocalServerKey, kBusNameValue);
    if (busName->isEmpty()) *busName = id;
  }
  return command;
}

LSTATUS unregisterComServer(const QString& libraryPath) {
  const QString file = QFileInfo(libraryPath).canonicalFilePath();
  for (const qx::com::ClassInfo& c : qx::com::registeredClasses()) {
    if (c.libraryPath != file) continue;
    const QString clsid = braced(clsidFor(c.progId, c.clsid));
    for (const QString& key : {c.progId, kClsidKey + clsid}) {
      if (key.isEmpty()) continue;
      const LSTATUS st = RegDeleteTree(HKEY_CLASSES_ROOT, key);
      if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND) return st;
      RegDeleteKey(HKEY_CLASSES_ROOT, key);
    }
  }
  return ERROR_SUCCESS;
}

QString registeredComServer(const QString& progIdOrClsid) {
  const QString clsid = clsidOf(progIdOrClsid);
  return clsid.isEmpty() ? QString() : readDefault(kClsidKey + clsid + kServerKey);
}

void installRegistryClassResolver() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto previous = std::make_shared<qx::com::Resolver>();
  *previous = qx::com::setResolver([previous](const QString& name) {
    const QString server = registeredComServer(name);
    if (!server.isEmpty()) {
      qx::com::registerServer(name, server);
      return true;
    }
    // A class a program serves: created in that program's process, which is started when needed.
    QString busName, progId;
    const QString command = registeredLocalServer(name, &busName, &progId);
    if (!command.isEmpty()) {
      qx::com::registerClass(name, [progId, command, busName] {
        return qx::com::remote::createLocalServerObject(progId, command, busName);
      });
      return true;
    }
    return *previous && (*previous)(name);
  });
}

}  // namespace qx::win
