#pragma once
// The two engine objects of the main module, created by class id through the class registry
// (the program does not link the engine; the registry finds its library through the
// registration step): the IMF engine (gImfEngine) and the services engine (gServicesEngine).
// Creation that fails raises 429, as for any class that cannot be created.
#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

// Class ids of the engine objects.
inline constexpr const char* kImfEngineClassId = "{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}";
inline constexpr const char* kServicesEngineClassId = "{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}";

// A new IMF engine object (the main module's, and one for each IQXImf object).
qx::com::Ptr<qx::com::Object> NewImfEngine();
// A new services engine object.
qx::com::Ptr<qx::com::Object> NewServicesEngine();
// gServicesEngine, created first when it holds none (the Application members that need the
// services engine before start-up made it).
qx::com::Ptr<qx::com::Object> EnsureServicesEngine();

}  // namespace qx::main
