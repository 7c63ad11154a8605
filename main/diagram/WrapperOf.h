#pragma once
// An object-model wrapper (Diagram, Symbol, Encyclopedia, ...) held as an automation reference,
// by its class: Nothing raises 91 and any other object 438, as calling its members by name did.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QVariant>

namespace qx::main {

template <class T>
T& wrapperOf(const qx::com::ObjectRef& ref) {
  if (ref.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  T* typed = ref.as<T>();
  if (!typed) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *typed;
}

// The same for an item of a collection walked with For Each (a variant that holds no object is
// Nothing).
template <class T>
T& wrapperOf(const QVariant& item) {
  return wrapperOf<T>(qx::com::toObjectRef(item));
}

}  // namespace qx::main
