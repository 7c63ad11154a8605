#pragma once
// The metamodel objects' calls on the main module's engine objects: the IMF engine (ImfCall
// of the object model) and the services engine, by member name with every argument by
// reference; outputs land in args. Beside them the way to the open encyclopedia's metamodel by
// type, for this floor and the floors above it.
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QVariantList>

namespace qx::main {

class Encyclopedia;
class MetaModel;
class MetaItem;

// The services engine's result; raises 91 while there is no services engine object.
inline qint32 ServicesCall(const char* member, QVariantList& args) {
  return qx::com::call(state().gServicesEngine, member, args).toInt();
}

// An object one of the program's objects answered, as the class T it is: raises 91 for Nothing
// (as a call on it by name did) and 13 for an object of another class.
template <class T>
T& objectAs(const QVariant& value) {
  QObject* object = qx::com::toObjectRef(value).get();
  if (!object) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  auto* typed = qobject_cast<T*>(object);
  if (!typed) qx::com::raiseError(qx::com::TypeMismatch);
  return *typed;
}
template <class T>
T& objectAs(const qx::com::ObjectRef& object) {
  return objectAs<T>(qx::com::toVariant(object));
}

// Application.Encyclopedia.MetaModel (requireApplicationEncyclopedia of the object model);
// raises 91 as that does and while the encyclopedia has none.
MetaModel& requireApplicationMetaModel();
// Type t of class c of that metamodel (MetaClasses(c).MetaItems(t)): the collections' errors
// for numbers out of range.
MetaItem& requireApplicationMetaItem(qint32 c, qint32 t);

}  // namespace qx::main
