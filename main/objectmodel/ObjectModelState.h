#pragma once
// The object model's program-wide objects, by their types: the main Application object and the
// open Encyclopedia. One instance per process, reached through objectModelState(); it is put
// back to empty with the program state (resetProgramState). The floors below see the open one
// through the ObjectModelAccess seam (main/infrastructure/ObjectModelAccess.h), which this floor fills
// (InstallOpenEncyclopediaAccess).
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/Object.h"

namespace qx::main {

struct ObjectModelState {
  qx::com::Ptr<Application> gApplication;    // the main Application object (start-up, end routine)
  qx::com::Ptr<Encyclopedia> gEncyclopedia;  // the open Encyclopedia object; set by Application
};

// The one instance.
ObjectModelState& objectModelState();

// The main Application and the open Encyclopedia; both raise 91 when there is none, as a call on
// an empty object variable does.
Application& requireMainApplication();
Encyclopedia& requireOpenEncyclopedia();
// Application.Encyclopedia of the main Application (the delayed open included): 91 without an
// application or while no encyclopedia is open, 13 when what it hands out is no Encyclopedia.
Encyclopedia& requireApplicationEncyclopedia();

// The open Encyclopedia as the ObjectModelAccess seam of the floors below. Part of
// InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallOpenEncyclopediaAccess();

}  // namespace qx::main
