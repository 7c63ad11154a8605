#pragma once
// The command-line options of this run, one field per option, as the option pass of
// CommandLine.h sets them (and start-up, for the few it decides itself). One instance per
// process, reached through commandLineOptions(); it is put back to empty with the program
// state (resetProgramState).
#include <QString>
#include <QtGlobal>

namespace qx::main {

// The credentials taken out of the working command line as soon as it is made (see
// CommandLine.h); kept in memory only until the option pass copies them.
struct CommandLineCredentials {
  bool userGiven = false;
  QString user;
  bool passwordGiven = false;
  QString password;
  // The first "-Encyclopedia" value as given, and as the working command line holds it (without
  // the password items of its connection string).
  bool encyclopediaGiven = false;
  QString encyclopedia;
  QString encyclopediaInLine;
};

struct CommandLineOptions {
  bool gNoOMStatusChecks = false;
  bool gToolCheck = false;
  bool gExportMacro = false;
  bool gQAReporting = false;
  bool gWorkspacesOn = false;
  bool gRWQXMacros = false;
  bool gVTQTesting = false;
  QString gEncyclopediaOption;
  qint16 gWorkspaceIDOption = 0;
  bool gNoEngineMessages = false;
  bool gTiming = false;
  bool gRunBatchFile = false;
  QString gBatchFile;
  bool gMacroGen = false;
  bool gDDLGen = false;
  bool gAllowDBase = false;
  bool gOracle2 = false;
  bool gOracle2Version = false;
  bool gMenuTest = false;
  bool gAutoLoadGen = false;
  bool gPermMapGen = false;
  bool gLSExport = false;
  bool gLSImport = false;
  QString gLSProfile;
  bool gLSAutomation = false;
  QString gLSUser;
  QString gLSPassword;  // memory only: never logged, stored or put back into a command line
  bool gUniformSelection = false;
  bool gOldPropertyGrid = false;
  bool gMinimalStart = false;
  bool gNoVBA = false;
  bool gNoExtProjects = false;
  QString gStartupMacro;
  QString gStartupMacroArg;
  CommandLineCredentials commandLineCredentials;
};

// The one instance.
CommandLineOptions& commandLineOptions();

}  // namespace qx::main
