#pragma once
// The start-up settings the main program keeps in memory for the whole run (StartupSettings.h
// reads and writes them). One instance per process, reached through startupSettings(); it is
// put back to empty with the program state (resetProgramState).
#include <QString>
#include <QtGlobal>

namespace qx::main {

// Left, top, width, height and window state (0 normal, 1 minimised, 2 maximised) of the
// main window, as the settings keep them.
struct WindowPlacement {
  qint32 left = 0;
  qint32 top = 0;
  qint32 width = 0;
  qint32 height = 0;
  qint32 windowState = 0;
};

struct StartupSettingsState {
  QString gIconBase;
  bool gBrowserUserFilters = false;
  bool gEnableClassicExplorer = false;
  bool gShowPicturesInOpenDialog = false;
  bool gCheckEncyLocks = false;
  qint16 gSystemResourcesExit = 0;
  qint16 gSystemResourcesCritical = 0;
  qint16 gSystemResourcesLow = 0;
  WindowPlacement gInitialWindowPos;
  QString gLastMacroPath;
  bool gOpenMacrosReadOnly = false;
  bool gQTEnabled = false;
  qint32 gQTNextLine = 0;
  bool gIncludeJPEGinKestor = false;
  QString gBPMNTempFolder;
  bool gOSLCHoverEnabled = false;
  // Symbol Style commands: selections of this many symbols or more are not inspected.
  qint32 gMaxSymbolSelectStyle = 0;
};

// The one instance.
StartupSettingsState& startupSettings();

}  // namespace qx::main
