#pragma once
// The windows: the engine library's own windows closed, the floating diagram window maximised
// or moved, the main window's active diagram form and work-reference combo, and the main
// window's handle. Until the engine plugs in (EngineCalls.h) the engine library's calls raise
// 53 (the library file is missing); the main window's raise 91 while there is none.
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

class WindowCalls {
 public:
  virtual ~WindowCalls() = default;

  // Engine library: closes the engine's own windows (bCloseAllWindowsInner with force); False
  // when one of them refused.
  virtual bool bCloseAllWindowsInner(bool force);
  // Engine library: the floating diagram window is maximised (True) or back to normal
  // (RegisterDiagramMaximized); its move or resize was handled (SaveUndoStateInINIFile).
  virtual void RegisterDiagramMaximized(bool maximised);
  virtual void SaveUndoStateInINIFile();

  // The main window's work-reference combo lost the keyboard (OSLCCR2_Change; 91 always, until
  // the work-reference handling takes it over), and its ActiveDiagramForm set to a diagram
  // window (a workspace tab was chosen; through the shell, ShellCalls.h).
  virtual void OSLCCR2_Change();
  virtual void SetActiveDiagramForm(QWidget* form);
  // The main window's handle (hWnd).
  virtual qint32 MainWindowHandle();
};

// The installed window calls, or the failing stand-in when none is installed.
WindowCalls& windowCalls();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<WindowCalls> setWindowCalls(std::shared_ptr<WindowCalls> calls);

}  // namespace qx::main
