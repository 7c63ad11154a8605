#pragma once
// What a later start of the program asks for, carried out by the running instance that took
// its command line (PreviousInstance.h): the encyclopedia of "-Encyclopedia" (a file, a
// data-link file or a connection, with the workspace of "-WorkspaceID") is opened by the open
// road, and the macro of "-ExecuteMacroOnStart" is run with the argument of
// "-ExecuteMacroOnStartArg", as start-up does for its own command line. The running instance
// stays open after the macro: its user works in it.
//
// A later start without such options still brings the running instance's main window to the
// front, as every hand-over does before its work.
//
// The work is done on an event of its own once the instance has fully started, one request
// after the other: the later start gets its answer first, and the dialogs of an open never
// hold up the bus. An instance without user interface (the quiet mode) carries out nothing.
#include <QString>
#include <QtGlobal>

namespace qx::main {

struct HandOverRequest {
  QString encyclopedia;
  qint16 workspaceId = 0;
  QString macro;
  QString macroArgument;

  bool isEmpty() const { return encyclopedia.isEmpty() && macro.isEmpty(); }
};

// The request of a handed-over command line, its options read as the working command line's.
HandOverRequest ReadHandOverRequest(const QString& commandLine);

// The handler of the hand-over: queues the request of the command line and has it carried out.
void CarryOutHandOver(const QString& commandLine);

}  // namespace qx::main
