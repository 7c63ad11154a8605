#pragma once
// The open encyclopedia's diagrams as the menus' MenuDiagramCalls seam
// (main/menus/MenuDiagramCalls.h).

namespace qx::main {

// Installs them. Part of InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallEncyclopediaMenuDiagrams();

}  // namespace qx::main
