#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/ObjectModelAccess.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

void resetObjectModelState() { objectModelState() = ObjectModelState{}; }

// The floors below see the open encyclopedia as an automation object.
class StateAccess final : public ObjectModelAccess {
 public:
  qx::com::Ptr<qx::com::Object> OpenEncyclopedia() override { return objectModelState().gEncyclopedia; }
};

StateAccess g_access;
const bool g_installed = (setObjectModelAccess(&g_access), true);

}  // namespace

ObjectModelState& objectModelState() {
  // The program state is made first so that it outlives this one: the objects' ends read it.
  static ObjectModelState& s = []() -> ObjectModelState& {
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
  if (handed.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  Encyclopedia* encyclopedia = handed.as<Encyclopedia>();
  if (!encyclopedia) qx::com::raiseError(qx::com::TypeMismatch);
  return *encyclopedia;
}

}  // namespace qx::main

// Named in qxmain's link options, so that every program that links the main program's code has
// the seam filled.
extern "C" void qx_main_object_model_state_anchor() {}
