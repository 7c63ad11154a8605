#pragma once
// SIGTERM and SIGHUP (a logout, `kill`) as a close request: the signal handler only writes a
// byte to a pipe; the main thread's event loop reads it and closes the program the way the
// user's close does (UnloadMainForm), so that the settings are saved and the shutdown runs.
// Dialogs waiting for the user are cancelled first. During start-up the request is kept and
// carried out once start-up is over; a start that has not asked the user to log in yet ends
// before it does. A signal that arrives once the process is ending changes
// nothing.
namespace qx::main {

// Installs the handlers and the pipe's reader; needs the application object. Once per process.
void InstallCloseSignals();

// The close request of a signal, as the pipe's reader carries it out. A macro that runs is
// ended first (as the macro host's break, but for good) and the close follows once it has
// returned (at the latest 2 s later); the close waits on automation clients 2 s at most.
void CloseRequested(int signal);

// Carries out a close requested by a signal that arrived and is still waiting for the event
// loop: start-up asks before it shows the user anything, so that it ends instead.
void TakePendingCloseSignals();

}  // namespace qx::main
