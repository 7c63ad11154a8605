#pragma once
// The engine objects as a whole: the IMF engine object, the services engine and the
// parameter bag over the one engine state, the menus, the login and the road to the shell.
//
//   auto imf = qx::com::createObject("{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}");      // ImfEngine
//   auto services = qx::com::createObject("{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}"); // ServicesEngine
//   auto bag = qx::com::createObject("{3E0506E4-4878-11D6-A190-005004618DB2}");      // ParamBag
namespace qx::engine {

// Closes everything and forgets the session, the login, the menus, the shell's callbacks
// and the seams (tests).
void resetEngineObjects();

}  // namespace qx::engine
