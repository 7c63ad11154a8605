#pragma once
// The object model as the floors below it reach it. The object model (main/objectmodel) keeps
// the open Encyclopedia by its type; the ground floor and the areas under the object model
// cannot name that class, so they see here whether one is open. The object model fills this
// seam (InstallOpenEncyclopediaAccess, main/objectmodel/ObjectModelState.h, installed by the
// program's start-up); until then it answers null.
#include "platform/com/Object.h"

namespace qx::main {

class ObjectModelAccess {
 public:
  virtual ~ObjectModelAccess() = default;
  // The open Encyclopedia object (null while none is open).
  virtual qx::com::Ptr<qx::com::Object> OpenEncyclopedia() = 0;
};

// The installed access (null: none).
ObjectModelAccess* objectModelAccess();
// Installs it (null: none); returns the one installed before.
ObjectModelAccess* setObjectModelAccess(ObjectModelAccess* access);

// Shorthand: null when nothing is installed.
qx::com::Ptr<qx::com::Object> openEncyclopediaObject();

}  // namespace qx::main
