/*
 * Puts the shared engine objects back to their starting state in one call. The engine state goes
 * first, and the session and the menus are added as its listeners again only once their own resets
 * are done.
 */
#include "platform/engine/services/EngineObjects.h"

#include "platform/engine/imf/EncyclopediaOpening.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/services/ServicesSupport.h"
#include "platform/engine/services/ShellHost.h"

namespace qx::engine {

void resetEngineObjects() {
  EngineState& state = EngineState::instance();
  state.reset();
  EngineSession::instance().reset();
  EngineMenus::instance().reset();
  Login::instance().reset();
  ShellHost::instance().release();
  // Assigning a freshly built value drops whatever the services had stored.
  services::servicesState() = services::ServicesState();
  forgetKnownEncyclopedias();
  setEngineDialogs(nullptr);
  // The state forgot its listeners: the session and the menus follow it again.
  state.addListener(&EngineSession::instance());
  state.addListener(&EngineMenus::instance());
}

}  // namespace qx::engine
