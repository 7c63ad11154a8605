#include "platform/engine/imf/generated/ServicesEngine.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

// Created by class id only; one services engine serves the process, and every instance is a
// view of the one engine state.
QX_REGISTER_CLASS(ServicesEngine, "", "{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}")

ServicesEngine::ServicesEngine() = default;
ServicesEngine::~ServicesEngine() = default;

}  // namespace qx::engine
