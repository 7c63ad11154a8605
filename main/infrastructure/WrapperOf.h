#pragma once
// One of the program's objects (Diagram, Symbol, Encyclopedia, a metamodel object, ...) held as an
// automation reference, by its class: Nothing raises 91 and any other object 438, as calling its
// members by name did.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QVariant>

namespace qx::main {

// The same for an object at hand: 438 when it is of another class.
template <class T>
T& wrapperOf(QObject& object) {
  T* typed = qobject_cast<T*>(&object);
  if (!typed) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *typed;
}

template <class T>
T& wrapperOf(const qx::com::ObjectRef& ref) {
  if (ref.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return wrapperOf<T>(*ref.get());
}

// The same for an item of a collection walked with For Each (a variant that holds no object is
// Nothing).
template <class T>
T& wrapperOf(const QVariant& item) {
  return wrapperOf<T>(qx::com::toObjectRef(item));
}

}  // namespace qx::main
