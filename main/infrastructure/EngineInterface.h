#pragma once
// The engine interface of the IMF engine object, for early-bound calls where the call by
// member name costs too much (a list reading every item's name). Units that call through it
// leave out the sanitizer's dynamic-type check: the interface's type information lives in the
// engine library, which the program does not link.
#include "platform/engine/imf/generated/ImfInterface.h"

#include <cstring>

namespace qx::main {

// The engine interface of an engine object; null for another object. The interface's
// meta-object is not at hand for qobject_cast either: the class is recognised by name.
inline qx::engine::ImfInterface* imfInterfaceOf(QObject* object) {
  for (const QMetaObject* m = object ? object->metaObject() : nullptr; m; m = m->superClass())
    if (std::strcmp(m->className(), "qx::engine::ImfInterface") == 0) return static_cast<qx::engine::ImfInterface*>(object);
  return nullptr;
}

}  // namespace qx::main
