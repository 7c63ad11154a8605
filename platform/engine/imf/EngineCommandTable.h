#pragma once
// The engine commands of fixed ids, each run by the function of its row. Each concern keeps its
// own table in its own file (the session, editing the active diagram, arranging, viewing and
// printing diagrams); EngineMenus runs a command through them. Adding such a command is one row
// in its concern's table, with its state rule there or in the metamodel's menus.
#include <QString>
#include <QtGlobal>

#include <span>

namespace qx::engine {

struct EngineCommandRow {
  qint32 command;
  // Runs the command (given its id, for rows that share a function): an IME_ code.
  qint32 (*run)(qint32 command);
  // The needs of its state rule, as the metamodel's menus write them ("diagram writable
  // selection"), for a command the menus do not name; the menus' rule holds where they do.
  const char* rule = nullptr;
  // Beyond the rule: why the command cannot run now ("" when it can), e.g. Ungroup without a
  // group among the selection.
  QString (*offReason)(qint32 command) = nullptr;
  // A toggle: whether it is on now (the menus and bars show it checked).
  bool (*checked)(qint32 command) = nullptr;
};

using EngineCommandTable = std::span<const EngineCommandRow>;

// The encyclopedia and its diagrams as a whole: About, open and close the encyclopedia, save the
// current or every diagram, lay out, draw again (EngineSessionCommands.cpp).
EngineCommandTable engineSessionCommands();
// Undo, redo, cut, copy, paste, delete and select all in the active diagram's window
// (EngineEditCommands.cpp).
EngineCommandTable diagramEditCommands();
// Aligning, distributing, restacking and sizing the selection, the zoom, selecting, the grid,
// printing, deleting the diagram and renaming a symbol (EngineDiagramCommands.cpp).
EngineCommandTable diagramCommands();

}  // namespace qx::engine
