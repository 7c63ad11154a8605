#include "platform/engine/imf/generated/ImfEngine.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

// Created by class id only, as callers make it; every instance is a view of the one engine
// state, so making or dropping one changes nothing.
QX_REGISTER_CLASS(ImfEngine, "", "{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}")

ImfEngine::ImfEngine() = default;
ImfEngine::~ImfEngine() = default;

}  // namespace qx::engine
