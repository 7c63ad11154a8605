// Test programs and benchmarks run the program's code without its start-up: the program's
// fillers of the seams are installed as the code loads, as the start-up installs them first
// (main/startup/ProgramSeams.h). A case that installs a stand-in of its own puts back the one it
// replaced.
#include "main/startup/ProgramSeams.h"

namespace {

[[maybe_unused]] const bool g_programSeamsInstalled = (qx::main::InstallProgramSeams(), true);

}  // namespace
