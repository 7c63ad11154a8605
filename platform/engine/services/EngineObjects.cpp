#include "EngineObjects.h"

#include "EncyclopediaOpening.h"
#include "EngineDialogs.h"
#include "EngineMenus.h"
#include "EngineSession.h"
#include "Login.h"
#include "ServicesSupport.h"
#include "ShellHost.h"

namespace qx::engine {

void resetEngineObjects() {
  EngineState& state = EngineState::instance();
  state.reset();
  EngineSession::instance().reset();
  EngineMenus::instance().reset();
  Login::instance().reset();
  ShellHost::instance().release();
  services::servicesState() = services::ServicesState();
  forgetKnownEncyclopedias();
  setEngineDialogs(nullptr);
  // The state forgot its listeners: the session and the menus follow it again.
  state.addListener(&EngineSession::instance());
  state.addListener(&EngineMenus::instance());
}

}  // namespace qx::engine
