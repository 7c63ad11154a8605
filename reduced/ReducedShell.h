#pragma once
// The reduced shell qxmodelercd: the main program's shell (main window, command bars, docking
// panes, status bar, automation root) without engine, encyclopedia or macro host. Its entry
// sets the shell variant, fills the shell's seams with the reduced variants and runs the
// reduced start-up; every routine it does not replace is the main program's own.
#include <QString>
#include <QStringList>

namespace qx::main::reduced {

// The tool-caption table of the reduced shell: the main program's table with "QXIDM_231"
// (string 46270 of the shipped table) after "QXIDM_187"; the other rows keep their texts.
// An empty name, or one no row holds (names compare exactly), gives "" without a string call.
QString GetToolCaption(const QString& toolName, bool usEnglish);

// The tools whose state follows the (never open) encyclopedia: enabled, then disabled, the
// pending tool updates marked for the next tick.
void UpdateEncyclopediaToolStates();

// Installs the program's fillers of the seams (InstallProgramSeams, main/startup/ProgramSeams.h),
// sets the shell variant and installs the reduced variants of the shell's seams: engine calls
// (no engine; the reduced caption table), main window and its host, command handlers and dock
// services. Call once, after the application object exists and before Main.
void InstallReducedServices();

// Start-up: 0 started, 1 stopped after its failure message, 2 another instance is running.
qint32 StartApplication();

// The end routine: the settings handed to WriteIni (which stores nothing here), the main
// Application released, the bus name given up and the process ended with code 0.
void EndMain();

// The registration step (`qxmodelercd -regserver`): the Application's class id as a local
// server, started by `executable` and reached on the reduced shell's own bus name, where it
// creates "QXModeler.Application"; and the reduced shell's own ProgID (kReducedProgId) for that
// class id, by which clients create it. The key of the ProgID "QXModeler.Application" and the
// server libraries stay registered as the main program's registration left them. Returns the
// messages of what failed.
inline constexpr const char* kReducedProgId = "QXModelerCD.Application";
QStringList RegisterServer(const QString& executable);

// What the process does once Main has returned.
struct EntryOutcome {
  bool endNow = true;
  int exitCode = 0;
};

// The entry, given the arguments after the program's name (their credentials already out):
// the working command line and version text, then StartApplication. 2 ends the process with 2;
// a start that stopped without a loaded main window ends with 1; otherwise the process runs
// while its main window is loaded.
EntryOutcome Main(const QStringList& arguments);

}  // namespace qx::main::reduced
