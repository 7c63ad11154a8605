#pragma once
// What the process entry installs before the start-up runs: the window system, the message
// boxes and the program's own fillings of every seam of the floors below. The program and the
// end-to-end test of the program's road both install them, so that both run the same program.

namespace qx::main {

// Without a display (a server, a scripted run) windows are made offscreen. Call before the
// application object exists.
void ChooseWindowSystem();

// The message boxes of the window system in use (offscreen: their text on the standard error
// stream, the default button answering). Part of InstallProgramServices.
void InstallMessageBoxes();

// After the application object exists and before Main: the program's fillers of the seams
// (InstallProgramSeams, main/startup/ProgramSeams.h), the message boxes of the window system in
// use and the program's services, handlers and neighbours.
void InstallProgramServices();

}  // namespace qx::main
