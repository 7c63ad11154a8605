#pragma once
// Calls of the object model's wrappers on the program's IMF engine object (gImfEngine), by
// member name with every argument by reference, as the engine's members take them.
#include "main/infrastructure/ProgramState.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/ImfInterface.h"

#include <QVariantList>

#include <cstring>

namespace qx::main {

// The engine's result code; outputs land in args. Raises 91 while there is no engine object.
inline qint32 ImfCall(const char* member, QVariantList& args) {
  return qx::com::call(state().gImfEngine, member, args).toInt();
}

// The engine interface of an engine object, for early-bound calls; null for another object.
// The program does not link the engine, so the interface's meta-object is not at hand for
// qobject_cast: the class is recognised by name.
inline qx::engine::ImfInterface* imfInterfaceOf(QObject* object) {
  for (const QMetaObject* m = object ? object->metaObject() : nullptr; m; m = m->superClass())
    if (std::strcmp(m->className(), "qx::engine::ImfInterface") == 0) return static_cast<qx::engine::ImfInterface*>(object);
  return nullptr;
}

}  // namespace qx::main
