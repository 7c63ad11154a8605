#pragma once
// The commands' program-wide state: the kind of the active child window and its editors, which
// the commands' tool states follow, and the browser commands' switches. One instance per
// process, reached through commandsState(); it is put back to empty with the program state
// (resetProgramState).
#include <QObject>
#include <QPointer>
#include <QtGlobal>

namespace qx::main {

struct CommandsState {
  // ---- the active child window (the main window's child activation)
  qint32 gActivatedChildKind = 0;  // 0 none, 1 diagram, 2 matrix, 3 other child with commands
  QPointer<QObject> gActiveMatrixForm;   // matrix editor of the active generic child
  QPointer<QObject> gActiveEditorChild;  // Vox editor of the active generic child

  // ---- browser commands (BrowserCommands.h)
  bool gOpenReadOnly = false;           // browsers open items read-only
  bool gShowNodeEvents = false;         // browser command 19: the browsers raise ShowNode
  bool gBrowserCommand39State = false;  // browser command 39: its check mark
};

// The one instance.
CommandsState& commandsState();

}  // namespace qx::main
