#pragma once
// The class registry: ProgIDs (any case) and CLSIDs mapped to factories, server libraries
// loaded on first use, and the default instances of "global multi-use" classes.
//
// Registering a class (in its .cpp, at namespace scope; runs when the program or library loads):
//   QX_REGISTER_CLASS(Utils, "QXDUtils.Utils")
//   QX_REGISTER_CLASS(QXUtilities, "QXUtils.QXUtilities", "{5c3d...}", qx::com::Instancing::GlobalMultiUse)
// Server libraries: the shared libraries of the system reach each other's classes by ProgID,
// never by linking. registerServer("QXDUtils.Utils", "/path/libQXDUtils.so") maps a ProgID
// (or "{clsid}") to a library file; the first creation loads it (once), its
// QX_REGISTER_CLASS lines register the factories, and creation goes on. A relative path is
// taken from the program's folder; '\' and '/' both separate.
// Unknown names go to the resolver hook, which may register the class or server (e.g. from
// the file-backed registry) and answer true; creation then tries again once.
// Creating:
//   Ptr<Object> o = createObject("qxdutils.utils");     // throws 429 when it cannot
//   Ptr<Utils> u = createObject<Utils>("QXDUtils.Utils");
//   Ptr<Object> app = globalInstance("QXUtils.QXUtilities"); // one per process, made on first use
// Errors a factory raises pass through; every other failure raises 429 "ActiveX component
// can't create object" with the ProgID as the source.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QString>
#include <QUuid>

#include <functional>

namespace qx::com {

enum class Instancing {
  MultiUse,        // created by whoever asks
  GlobalMultiUse,  // also has an application-wide default instance (globalInstance)
};

using Factory = std::function<Ptr<Object>()>;

// Registers (or replaces) a class. clsid may be null.
void registerClass(const QString& progId, Factory factory, const QUuid& clsid = {},
                   Instancing instancing = Instancing::MultiUse);
template <class T>
void registerClass(const QString& progId, const QUuid& clsid = {}, Instancing instancing = Instancing::MultiUse) {
  registerClass(progId, [] { return Ptr<Object>(new T); }, clsid, instancing);
}
// Forgets a class (its default instance is released).
void unregisterClass(const QString& progId);

// Maps a ProgID or "{clsid}" to a shared library that registers the class when loaded.
void registerServer(const QString& progIdOrClsid, const QString& libraryPath);

// Consulted for a name that is neither registered nor mapped to a server; returns true when
// it registered something for it.
using Resolver = std::function<bool(const QString& progIdOrClsid)>;
Resolver setResolver(Resolver resolver);  // returns the previous one

// A number that changes whenever a class, a server or a resolver is registered or a class
// forgotten: a caller that failed to create a class need not try again while it stays.
quint64 registrationGeneration();

// True when a factory is registered now (no loading, no resolver).
bool isRegistered(const QString& progIdOrClsid);
QUuid clsidFromProgId(const QString& progId);
QString progIdFromClsid(const QUuid& clsid);

// VB's CreateObject: by ProgID (any case) or "{clsid}". Raises 429 when it cannot.
Ptr<Object> createObject(const QString& progIdOrClsid);
Ptr<Object> createObject(const QUuid& clsid);
// The same, or null instead of error 429 (errors raised by the factory still pass through).
Ptr<Object> tryCreateObject(const QString& progIdOrClsid);
// Creation as a given class; 13 (type mismatch) when the object is of another class.
template <class T>
Ptr<T> createObject(const QString& progIdOrClsid) {
  Ptr<T> p = ptrCast<T>(createObject(progIdOrClsid));
  if (!p) throw ComError(TypeMismatch, {}, progIdOrClsid);
  return p;
}

// The default instance of a global multi-use class, created on first use; 429 for a class
// that is unknown or not global multi-use.
Ptr<Object> globalInstance(const QString& progIdOrClsid);
template <class T>
Ptr<T> globalInstance(const QString& progIdOrClsid) {
  Ptr<T> p = ptrCast<T>(globalInstance(progIdOrClsid));
  if (!p) throw ComError(TypeMismatch, {}, progIdOrClsid);
  return p;
}
// What the registry knows of a class; libraryPath is the canonical path of the program or
// shared library whose QX_REGISTER_CLASS made it ("" for classes registered at run time).
struct ClassInfo {
  QString progId;
  QUuid clsid;
  QString libraryPath;
  Instancing instancing = Instancing::MultiUse;
};
QList<ClassInfo> registeredClasses();

// Releases every default instance (at shutdown, before the application object goes).
void releaseGlobalInstances();

// Saves the registrations as they stand (classes, server libraries, the resolver);
// restoreRegistrations() puts them back as saved, keeping the classes of libraries loaded since
// (which stay loaded), and releases every default instance, as a fresh process would start. A
// test program that runs several cases in one process brackets each case with them.
void saveRegistrations();
void restoreRegistrations();
// Tells the registry that a server library was loaded outside it (it may have been loaded
// before and stayed): classes of it that restoreRegistrations() put away come back, as a first
// load's static registrations would make them, and are put away again at the next restore.
void libraryLoaded(const QString& libraryPath);

// Static registration helper behind QX_REGISTER_CLASS.
struct ClassRegistration {
  ClassRegistration(const char* progId, Factory factory, const char* clsid = nullptr,
                    Instancing instancing = Instancing::MultiUse);
  ClassRegistration(const char* progId, Factory factory, Instancing instancing)
      : ClassRegistration(progId, std::move(factory), nullptr, instancing) {}
};

}  // namespace qx::com

#define QX_COM_CONCAT2(a, b) a##b
#define QX_COM_CONCAT(a, b) QX_COM_CONCAT2(a, b)
// QX_REGISTER_CLASS(Class, "Prog.Id" [, "{clsid}"] [, qx::com::Instancing::GlobalMultiUse])
#define QX_REGISTER_CLASS(Class, ...)                                                                      \
  static const ::qx::com::ClassRegistration QX_COM_CONCAT(qx_com_registration_, __COUNTER__)(              \
      QX_COM_REGISTER_ARGS(Class, __VA_ARGS__));
#define QX_COM_REGISTER_ARGS(Class, progId, ...) \
  progId, [] { return ::qx::com::Ptr<::qx::com::Object>(new Class); } __VA_OPT__(, ) __VA_ARGS__
