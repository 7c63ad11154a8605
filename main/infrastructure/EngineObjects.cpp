#include "main/infrastructure/EngineObjects.h"

#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/win/ComServers.h"

#include <QHash>
#include <QMutex>
#include <QUuid>

namespace qx::main {
namespace {

// Whether the class is served by a shared library already loaded in the process. The answer
// stands while the registrations do, and engine objects are made by the hundred (one a
// metamodel type), so it is kept per class for the registrations' generation instead of
// copying the whole registry for every object.
bool servedByLoadedLibrary(const QUuid& clsid) {
  struct Answer {
    quint64 generation = 0;
    bool served = false;
  };
  static QMutex lock;
  static QHash<QUuid, Answer> answers;
  const quint64 generation = qx::com::registrationGeneration();
  {
    QMutexLocker locked(&lock);
    const auto it = answers.constFind(clsid);
    if (it != answers.constEnd() && it->generation == generation) return it->served;
  }
  bool served = false;
  for (const qx::com::ClassInfo& c : qx::com::registeredClasses())
    if (c.clsid == clsid && !c.libraryPath.isEmpty()) {
      served = true;
      break;
    }
  QMutexLocker locked(&lock);
  answers.insert(clsid, Answer{generation, served});
  return served;
}

// An engine object by class id, as the installation registered it. Its library may already be
// loaded (the design library links the engine), but a class whose registration is gone still
// cannot be created: the start fails with 429 and the repair tool registers it again.
qx::com::Ptr<qx::com::Object> createRegistered(const char* classId) {
  const QString id = QString::fromLatin1(classId);
  if (servedByLoadedLibrary(QUuid::fromString(id)) && qx::win::registeredComServer(id).isEmpty())
    throw qx::com::ComError(qx::com::CantCreateObject, {}, id);
  return qx::com::createObject(id);
}

}  // namespace

qx::com::Ptr<qx::com::Object> NewImfEngine() { return createRegistered(kImfEngineClassId); }

qx::com::Ptr<qx::com::Object> NewServicesEngine() { return createRegistered(kServicesEngineClassId); }

qx::com::Ptr<qx::com::Object> EnsureServicesEngine() {
  ProgramState& s = state();
  if (!s.gServicesEngine) s.gServicesEngine = NewServicesEngine();
  return s.gServicesEngine;
}

}  // namespace qx::main
