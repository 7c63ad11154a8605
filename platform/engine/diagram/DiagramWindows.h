#pragma once
// Diagrams in the shell's windows. The shell makes the window (OpenDiagramWindowCallback
// writes the handle of the window's diagram control), and that handle becomes the diagram's
// handle. Every road that opens, creates, shows or closes a diagram in a window comes here,
// so the shell hears the same notifications whether the user or a macro asked:
//   QXIsBusy(1), OpenDiagramWindowCallback(hwnd&, type, flags), [listeners: diagramOpened],
//   ShowToolbox(True), DiagramOpen(h), DiagramViewChanged(h), QXIsBusy(2)
// and DiagramClose(h) / DiagramSave on close and save (EngineState).
// Diagrams of the external editor's types (vox in the metamodel) open in no diagram window:
// the shell's OpenExternalDiagram shows them, and their handle is their id; create stores
// such a diagram at once.
#include "platform/engine/EngineState.h"

namespace qx::engine {

class DiagramWindows {
 public:
  enum Mode : qint32 { kEditable = 0, kReadOnly = 1 };
  enum Flags : qint32 { kFloating = 2 };

  // Opens a stored diagram in a new window, locked for editing (Locked when another session
  // holds it: nothing is asked of the shell then). Read-only windows take no lock and refuse
  // changes. A diagram already open in a window is activated instead (FindWindowCallback).
  static qint32 open(qint32 ddId, qint32 mode = kEditable, qint32 flags = 0, Error* err = nullptr);
  // A new diagram (stored at its first save) in a new window.
  static qint32 create(const QString& name, qint32 type, qint32 flags = 0, Error* err = nullptr);
  // The window of an open diagram becomes the active one.
  static bool activate(qint32 handle, Error* err = nullptr);
  // Shows the diagram's window with a SHOWWINDOWCONSTANTS code (through its view).
  static bool show(qint32 handle, qint32 code, Error* err = nullptr);
  // Closes every diagram window (each reported with DiagramClose).
  static void closeAll();

 private:
  static qint32 intoWindow(qint32 engineHandle, qint32 type, qint32 flags, Error* err);
};

}  // namespace qx::engine
