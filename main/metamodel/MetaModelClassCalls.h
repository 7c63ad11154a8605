#pragma once
// The metamodel classes as the object model's MetaModelCalls and MetaModelReads seams
// (main/objectmodel/MetaModelCalls.h, MetaModelReads.h).

namespace qx::main {

// Installs them. Part of InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallMetaModelClassCalls();

}  // namespace qx::main
