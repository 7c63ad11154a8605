#pragma once
// The floors below reach the floors above through seams: an interface on the lower floor that a
// class of the higher one fills. InstallProgramSeams installs the program's own fillers of those
// seams, the same in the program and in the reduced shell: what answers each one is named here
// (main/startup/ProgramSeams.cpp). The program's start-up (InstallProgramServices), the reduced
// shell's (InstallReducedServices) and, for the test programs and benchmarks that link the
// program's code, its test support as it loads (main/tests/ProgramSeamsAtLoad.cpp) call it before
// anything else of the program runs.

namespace qx::main {

void InstallProgramSeams();

}  // namespace qx::main
