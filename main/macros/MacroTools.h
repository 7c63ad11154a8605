#pragma once
// The macro tools of the command bars: every public procedure of an active macro project, and
// every macro item or popup an automation client places in a menu, is a tool of the main
// window's toolbar with a name derived from the macro's name and an id from the macro tool-id
// pool.
//
// Names: "MAC_" + the upper case of the normalised macro name (project.module.procedure), with
// ":" + the normalised tag for an item offered under a caption of its own; popups are
// "MAC_POPUP_" + the upper-case normalised popup name. The command key of a tool (the state the
// services engine is asked for, kind 4) is the name without its first four characters.
//
// Ids: 31000 to 38999 are counted out (gNextMacroToolId); released ids from 31000 to 39000 are
// kept in the pool, once each, and handed out again oldest first before any counted one.
#include "platform/com/Object.h"

#include <QList>
#include <QString>

namespace qx::main::macros {

// Tool and popup names.
QString MacroToolName(const QString& macroName, const QString& tag);
QString MacroToolNameForProc(const QString& project, const QString& module, const QString& procedure,
                             const QString& tag);
QString MacroPopupName(const QString& popupName);

// Splits a tool name into project, module and procedure; `unused` is never filled. Fields the
// parse does not reach keep the values they had. commandKey: the name from its fifth
// character on, tag included.
void ParseMacroToolName(const QString& toolName, QString& project, QString& module, QString& procedure,
                        QString& unused, QString& commandKey);

// ---- the id pool
// A released id, else the next counted one. With every id counted out and the pool empty the
// user is told, the tool holding the highest counted id is removed and its id handed out
// again; 0 when that fails.
qint32 AllocateMacroToolId();
// Returns an id from 31000 to 39000 to the pool (once; others are ignored).
void ReleaseMacroToolId(qint32 toolId);
// Removes the main window's tool of that id and releases the id: the removal's result (0), or
// -1 for an id outside 31000 to 39000 or a failed removal.
qint32 ReleaseMacroToolIdIfUnused(qint32 toolId);
// gNextMacroToolId becomes one more than the highest id of the main tools named "MAC_..."
// (at least 31001). The pool is left alone.
void RecomputeNextMacroToolId();
// The pool's ids, oldest first; emptying it (a new run of the program starts with none).
QList<qint32> MacroToolIdPoolContents();
void ClearMacroToolIdPool();

// ---- the tools of procedures
// The tools of a project's procedures made as one batch (while the outermost guard lives): a
// procedure that needs a new id when every id is in use gets no tool and no message of its
// own, and no other tool gives up its id; the guard's end tells the user once how many of the
// project's procedures got no tool.
class MacroToolBatch {
 public:
  explicit MacroToolBatch(const QString& project);
  ~MacroToolBatch();
  MacroToolBatch(const MacroToolBatch&) = delete;
  MacroToolBatch& operator=(const MacroToolBatch&) = delete;
  qint32 m_missed = 0;

 private:
  QString m_project;
};

// Makes (or refreshes) the tool of a public procedure of the host (an object with Name and
// Parent: the module, whose Parent is the project): enabled when the services engine allows
// the macro (bit 0x80 of the kind-4 state), hidden while it carries the menu mark 0x40. The
// tool name; empty for the project's start-up macro, which gets no tool.
QString AddMacroTool(const qx::com::ObjectRef& procedure);
// Takes the tool out of every band. For good (also a popup never placed in a menu, and a tool in
// no band): its sub-band and the band's tools go, the tool leaves the toolbar and its id returns
// to the pool.
// Otherwise the tool stays defined and leaves the macro category. 0, or -1 when an error was
// raised (the main window's menu-change flag is cleared on every way out).
qint32 DeleteMacroTool(const QString& toolName, bool removeForGood);
// Resets the macro tools to those of the default toolbar definition file in the program
// folder: run-time macro tools leave the bands, run-time macro popups the toolbar and their
// bands go. Ids are not released. A file that does not load changes nothing.
void ClearMacroMenus();

}  // namespace qx::main::macros
