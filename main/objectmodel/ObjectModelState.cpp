/*
 * Holds the main Application and the open Encyclopedia for the whole process and gives checked
 * access to them. The require functions turn an empty slot into error 91, so their callers always
 * get a usable reference. The state registers its own reset with the program state on first use,
 * and the floors below see the open encyclopedia through the installed access object.
 */
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/ObjectModelAccess.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// Only the contents are replaced, so references obtained from objectModelState() stay valid after
// a reset.
void resetObjectModelState() { objectModelState() = ObjectModelState{}; }

// The floors below see the open encyclopedia as an automation object.
class OpenEncyclopediaAccess final : public ObjectModelAccess {
 public:
  qx::com::Ptr<qx::com::Object> OpenEncyclopedia() override { return objectModelState().gEncyclopedia; }
};

}  // namespace

void InstallOpenEncyclopediaAccess() {
  // The seam receives a plain pointer, so the object is static and outlives the call.
  static OpenEncyclopediaAccess access;
  setObjectModelAccess(&access);
}

ObjectModelState& objectModelState() {
  // The program state is made first so that it outlives this one: the objects' ends read it.
  static ObjectModelState& s = []() -> ObjectModelState& {
    // Statics are destroyed in reverse order of construction, which is why this call must stay
    // ahead of made. The enclosing initialiser runs once, so the reset is registered once too.
    state();
    addStateReset(&resetObjectModelState);
    static ObjectModelState made;
    return made;
  }();
  return s;
}

Application& requireMainApplication() {
  Application* application = objectModelState().gApplication.get();
  if (!application) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *application;
}

Encyclopedia& requireOpenEncyclopedia() {
  Encyclopedia* encyclopedia = objectModelState().gEncyclopedia.get();
  if (!encyclopedia) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *encyclopedia;
}

Encyclopedia& requireApplicationEncyclopedia() {
  const qx::com::ObjectRef handed = requireMainApplication().encyclopedia();
  // Tested before the cast, so that a failed cast can only mean an object of another class and is
  // reported as 13 rather than 91.
  if (handed.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  Encyclopedia* encyclopedia = handed.as<Encyclopedia>();
  if (!encyclopedia) qx::com::raiseError(qx::com::TypeMismatch);
  return *encyclopedia;
}

}  // namespace qx::main
