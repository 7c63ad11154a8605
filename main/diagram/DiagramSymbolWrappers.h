#pragma once
// The Diagram and Symbol classes as the object model's DiagramWrappers seam
// (main/objectmodel/DiagramWrappers.h).

namespace qx::main {

// Installs them. Part of InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallDiagramSymbolWrappers();

}  // namespace qx::main
