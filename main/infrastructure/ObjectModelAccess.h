#pragma once
// The object model as the floors below it reach it. The object model (main/objectmodel) keeps
// the main Application object and the open Encyclopedia by their types; the ground floor and the
// areas under the object model cannot name those classes, so they see them here as the
// automation objects they also are (members reached by name, as a client's are). The object
// model fills this seam when it is loaded; until then both answer null.
#include "platform/com/Object.h"

namespace qx::main {

class ObjectModelAccess {
 public:
  virtual ~ObjectModelAccess() = default;
  // The main Application object (null before start-up made it and after the end released it).
  virtual qx::com::Ptr<qx::com::Object> MainApplication() = 0;
  // The open Encyclopedia object (null while none is open).
  virtual qx::com::Ptr<qx::com::Object> OpenEncyclopedia() = 0;
};

// The installed access (null: none).
ObjectModelAccess* objectModelAccess();
// Installs it (null: none); returns the one installed before.
ObjectModelAccess* setObjectModelAccess(ObjectModelAccess* access);

// Shorthands: null when nothing is installed.
qx::com::Ptr<qx::com::Object> mainApplicationObject();
qx::com::Ptr<qx::com::Object> openEncyclopediaObject();

}  // namespace qx::main
