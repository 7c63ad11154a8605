#pragma once
// The command areas' seams onto the object model and the diagrams (the search, the Symbol Style
// band and the workspace tool states), filled with the program's Application, Encyclopedia and
// Diagram classes. Part of InstallProgramSeams (main/startup/ProgramSeams.h).
namespace qx::main {

void InstallCommandObjectCalls();

}  // namespace qx::main
