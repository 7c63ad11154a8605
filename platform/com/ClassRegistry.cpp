#include "platform/com/ClassRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QRecursiveMutex>
#include <QSet>
#include <QtDebug>

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <optional>

namespace qx::com {
namespace {

struct ClassEntry {
  QString progId;
  QUuid clsid;
  Factory factory;
  Instancing instancing = Instancing::MultiUse;
  QString libraryPath;  // the shared object whose static registration made the entry
  Ptr<Object> globalInstance;
};

struct Registry {
  // Recursive: a factory or a library's registrations may come back into the registry.
  QRecursiveMutex lock;
  QHash<QString, std::shared_ptr<ClassEntry>> byProgId;  // key: lower-case ProgID
  QHash<QUuid, std::shared_ptr<ClassEntry>> byClsid;
  QHash<QString, QString> servers;  // key: lower-case ProgID or "{clsid}" -> library path
  QHash<QString, bool> loaded;      // library paths loaded
  Resolver resolver;
  std::atomic<quint64> generation{0};
  // Entries found by the name exactly as callers gave it, valid for one generation: hot
  // callers (the string table's global instance) skip the trimming and lower-casing.
  QHash<QString, std::shared_ptr<ClassEntry>> byGivenName;
  quint64 byGivenNameGeneration = 0;
  // The shared object of the last static registration (where it is loaded, its loader name)
  // and its canonical path.
  const void* lastServerBase = nullptr;
  QByteArray lastServerName;
  QString lastServerPath;
  // Static registrations in the order they came, and the saved registrations
  // (saveRegistrations): what restoreRegistrations() puts back.
  QList<std::shared_ptr<ClassEntry>> statics;
  struct Saved {
    QHash<QString, std::shared_ptr<ClassEntry>> byProgId;
    QHash<QUuid, std::shared_ptr<ClassEntry>> byClsid;
    QHash<QString, QString> servers;
    Resolver resolver;
    qsizetype statics = 0;
  };
  std::optional<Saved> saved;
  // Classes of server libraries that this registry loaded after the registrations were saved,
  // put away by restoreRegistrations() (key: the library's canonical path): the library stays
  // loaded, so they come back when a server mapping asks for it again, as a new load would
  // register them.
  QHash<QString, QList<std::shared_ptr<ClassEntry>>> dormant;
};

// Never destroyed: registrations of libraries and objects may outlive static destruction.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

QString keyOf(const QString& name) {
  const QString trimmed = name.trimmed();
  const QUuid id = QUuid::fromString(trimmed);
  return id.isNull() ? trimmed.toLower() : id.toString(QUuid::WithBraces).toLower();
}

std::shared_ptr<ClassEntry> find(Registry& r, const QString& key) {
  if (key.startsWith(QLatin1Char('{'))) return r.byClsid.value(QUuid::fromString(key));
  return r.byProgId.value(key);
}

QString libraryFile(QString path) {
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QFileInfo(path).isRelative() && QCoreApplication::instance())
    path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
  return QDir::cleanPath(path);
}

// Puts an entry under its ProgID and CLSID. Called with the lock held.
void insertEntry(Registry& r, const std::shared_ptr<ClassEntry>& e) {
  if (!e->progId.isEmpty()) r.byProgId.insert(keyOf(e->progId), e);
  if (!e->clsid.isNull()) r.byClsid.insert(e->clsid, e);
}

// Puts back the classes of a library that restoreRegistrations() put away; true if it had any.
// Called with the lock held.
bool wakeLibrary(Registry& r, const QString& canonicalPath) {
  const auto classes = r.dormant.take(canonicalPath);
  for (const auto& e : classes) insertEntry(r, e);
  if (!classes.isEmpty()) ++r.generation;
  return !classes.isEmpty();
}

// Loads the server library mapped to key once; true when it was loaded by this call.
bool loadServer(Registry& r, const QString& key) {
  QString file;
  {
    QMutexLocker lock(&r.lock);
    const auto it = r.servers.constFind(key);
    if (it == r.servers.constEnd()) return false;
    file = libraryFile(*it);
    if (r.loaded.value(file)) return wakeLibrary(r, QFileInfo(file).canonicalFilePath());
  }
  // Loading runs the library's static registrations; the library stays loaded for good.
  QLibrary library(file);
  if (!library.load()) {
    qWarning("Cannot load the server library of %s: %s", qPrintable(key), qPrintable(library.errorString()));
    return false;
  }
  QMutexLocker lock(&r.lock);
  r.loaded[file] = true;
  wakeLibrary(r, QFileInfo(file).canonicalFilePath());
  return true;
}

std::shared_ptr<ClassEntry> resolve(const QString& name) {
  Registry& r = registry();
  {
    QMutexLocker lock(&r.lock);
    if (r.byGivenNameGeneration != r.generation.load()) {
      r.byGivenName.clear();
      r.byGivenNameGeneration = r.generation.load();
    }
    if (auto e = r.byGivenName.value(name)) return e;
  }
  const QString key = keyOf(name);
  {
    QMutexLocker lock(&r.lock);
    if (auto e = find(r, key)) {
      if (r.byGivenNameGeneration == r.generation.load()) r.byGivenName.insert(name, e);
      return e;
    }
  }
  if (loadServer(r, key)) {
    QMutexLocker lock(&r.lock);
    if (auto e = find(r, key)) return e;
  }
  Resolver resolver;
  {
    QMutexLocker lock(&r.lock);
    resolver = r.resolver;
  }
  if (resolver && resolver(name)) {
    {
      QMutexLocker lock(&r.lock);
      if (auto e = find(r, key)) return e;
    }
    if (loadServer(r, key)) {
      QMutexLocker lock(&r.lock);
      return find(r, key);
    }
  }
  return nullptr;
}

Ptr<Object> create(const std::shared_ptr<ClassEntry>& e, const QString& name) {
  Ptr<Object> obj = e->factory ? e->factory() : Ptr<Object>();
  if (!obj) throw ComError(CantCreateObject, {}, name);
  return obj;
}

}  // namespace

void registerClass(const QString& progId, Factory factory, const QUuid& clsid, Instancing instancing) {
  auto e = std::make_shared<ClassEntry>();
  e->progId = progId;
  e->clsid = clsid;
  e->factory = std::move(factory);
  e->instancing = instancing;
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  ++r.generation;
  if (!progId.isEmpty()) r.byProgId.insert(progId.trimmed().toLower(), e);
  if (!clsid.isNull()) r.byClsid.insert(clsid, e);
}

void unregisterClass(const QString& progId) {
  Registry& r = registry();
  std::shared_ptr<ClassEntry> e;
  {
    QMutexLocker lock(&r.lock);
    ++r.generation;
    e = r.byProgId.take(keyOf(progId));
    if (e && !e->clsid.isNull() && r.byClsid.value(e->clsid) == e) r.byClsid.remove(e->clsid);
  }
  // The default instance goes outside the lock: its destructor may use the registry.
  if (e) e->globalInstance.reset();
}

void registerServer(const QString& progIdOrClsid, const QString& libraryPath) {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  ++r.generation;
  r.servers.insert(keyOf(progIdOrClsid), libraryPath);
}

quint64 registrationGeneration() { return registry().generation.load(); }

Resolver setResolver(Resolver resolver) {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  ++r.generation;
  return std::exchange(r.resolver, std::move(resolver));
}

bool isRegistered(const QString& progIdOrClsid) {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  return find(r, keyOf(progIdOrClsid)) != nullptr;
}

QUuid clsidFromProgId(const QString& progId) {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  const auto e = find(r, keyOf(progId));
  return e ? e->clsid : QUuid();
}

QString progIdFromClsid(const QUuid& clsid) {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  const auto e = r.byClsid.value(clsid);
  return e ? e->progId : QString();
}

Ptr<Object> createObject(const QString& progIdOrClsid) {
  const auto e = resolve(progIdOrClsid);
  if (!e) throw ComError(CantCreateObject, {}, progIdOrClsid);
  return create(e, progIdOrClsid);
}

Ptr<Object> createObject(const QUuid& clsid) { return createObject(clsid.toString(QUuid::WithBraces)); }

Ptr<Object> tryCreateObject(const QString& progIdOrClsid) {
  const auto e = resolve(progIdOrClsid);
  if (!e || !e->factory) return nullptr;
  return e->factory();
}

Ptr<Object> globalInstance(const QString& progIdOrClsid) {
  const auto e = resolve(progIdOrClsid);
  if (!e || e->instancing != Instancing::GlobalMultiUse) throw ComError(CantCreateObject, {}, progIdOrClsid);
  Registry& r = registry();
  QMutexLocker lock(&r.lock);  // recursive: the factory may ask for other default instances
  if (!e->globalInstance) e->globalInstance = create(e, progIdOrClsid);
  return e->globalInstance;
}

void releaseGlobalInstances() {
  Registry& r = registry();
  QList<Ptr<Object>> instances;
  {
    QMutexLocker lock(&r.lock);
    for (const auto& e : std::as_const(r.byProgId))
      if (e->globalInstance) instances << std::move(e->globalInstance);
    for (const auto& e : std::as_const(r.byClsid))
      if (e->globalInstance) instances << std::move(e->globalInstance);
  }
  instances.clear();  // released outside the lock
}

ClassRegistration::ClassRegistration(const char* progId, Factory factory, const char* clsid,
                                     Instancing instancing) {
  const QString name = QString::fromUtf8(progId);
  registerClass(name, std::move(factory), clsid ? QUuid::fromString(QLatin1String(clsid)) : QUuid(), instancing);
  // This object lives in the data of the program or library that registers the class, so
  // the shared object that holds it is the class's server.
  Dl_info info{};
  if (dladdr(this, &info) && info.dli_fname) {
    Registry& r = registry();
    QMutexLocker lock(&r.lock);
    // A class without a ProgID is known by its CLSID alone.
    const auto e = name.isEmpty() ? r.byClsid.value(QUuid::fromString(QLatin1String(clsid))) : r.byProgId.value(keyOf(name));
    if (e) {
      // A library registers all its classes at once, while it loads: its file's canonical
      // path is resolved for the first and taken again for the others of the same load.
      if (r.lastServerBase != info.dli_fbase || r.lastServerName != info.dli_fname) {
        r.lastServerBase = info.dli_fbase;
        r.lastServerName = info.dli_fname;
        r.lastServerPath = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
      }
      e->libraryPath = r.lastServerPath;
      r.statics.append(e);
      ++r.generation;  // what the registry knows of the class changed: its server
    }
  }
}

void libraryLoaded(const QString& libraryPath) {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  r.loaded[libraryFile(libraryPath)] = true;
  wakeLibrary(r, QFileInfo(libraryPath).canonicalFilePath());
}

void saveRegistrations() {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  r.saved = Registry::Saved{r.byProgId, r.byClsid, r.servers, r.resolver, r.statics.size()};
}

void restoreRegistrations() {
  Registry& r = registry();
  QList<Ptr<Object>> instances;
  Resolver dropped;
  {
    QMutexLocker lock(&r.lock);
    if (!r.saved) return;
    ++r.generation;
    for (const auto& e : std::as_const(r.byProgId))
      if (e->globalInstance) instances << std::move(e->globalInstance);
    for (const auto& e : std::as_const(r.byClsid))
      if (e->globalInstance) instances << std::move(e->globalInstance);
    r.byProgId = r.saved->byProgId;
    r.byClsid = r.saved->byClsid;
    for (const auto& e : std::as_const(r.byProgId))
      if (e->globalInstance) instances << std::move(e->globalInstance);
    // The classes of libraries loaded since the registrations were saved: the libraries stay
    // loaded and never register them again. Those of server libraries this registry loaded
    // wait until a server mapping names the library again; those of libraries loaded otherwise
    // (linked, or opened by their caller) stay, as that caller's load would register them.
    QSet<QString> loadedHere;
    for (auto it = r.loaded.constBegin(); it != r.loaded.constEnd(); ++it)
      loadedHere.insert(QFileInfo(it.key()).canonicalFilePath());
    for (qsizetype i = r.saved->statics; i < r.statics.size(); ++i) {
      const auto& e = r.statics.at(i);
      if (loadedHere.contains(e->libraryPath)) {
        auto& classes = r.dormant[e->libraryPath];
        if (!classes.contains(e)) classes.append(e);
        continue;
      }
      insertEntry(r, e);
    }
    r.servers = r.saved->servers;
    dropped = std::exchange(r.resolver, r.saved->resolver);
  }
  instances.clear();  // released outside the lock: their destructors may use the registry
}

QList<ClassInfo> registeredClasses() {
  Registry& r = registry();
  QMutexLocker lock(&r.lock);
  QList<ClassInfo> out;
  for (const auto& e : std::as_const(r.byProgId))
    out.append({e->progId, e->clsid, e->libraryPath, e->instancing});
  for (const auto& e : std::as_const(r.byClsid))
    if (e->progId.isEmpty()) out.append({e->progId, e->clsid, e->libraryPath, e->instancing});
  return out;
}

}  // namespace qx::com
