#pragma once
// Which shell this process is: the main program, or the reduced shell qxmodelercd (the shell's
// command bars, docking panes and status bar alone, without engine). The reduced entry sets it
// once, before anything else runs; every other program keeps the default. The few shared
// routines that the reduced shell changes without a seam of their own read it: the log writers
// and the command trace write nothing, WriteIni stores nothing, the option pass keeps no
// planning-tool password and reads no Oracle switch from the settings, the instance check
// takes the reduced shell's own bus name, and the help command asks the keyboard for the keys
// held (the reduced shell installs no key hooks), keeps no tool caption and opens no help file.

namespace qx::main {

enum class ShellVariant { Main, Reduced };

ShellVariant shellVariant();
void setShellVariant(ShellVariant variant);

inline bool reducedShell() { return shellVariant() == ShellVariant::Reduced; }

}  // namespace qx::main
