#pragma once
// Starting programs from Windows command lines and opening documents or addresses with
// the desktop's handler. A command line is split by the Windows rules into an argument
// vector and the program is started directly: no shell ever sees the text.
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

namespace qx::win {

// The argument vector of a Windows command line (the rules of CommandLineToArgvW and the C
// run time): the program name runs to the next blank, or from a '"' to the next '"'; in
// the arguments, blanks separate unless quoted, 2n backslashes before '"' give n
// backslashes and a quote that opens or closes quoting, 2n+1 give n backslashes and a
// literal '"', other backslashes are literal, and '""' inside quotes is a literal '"'.
QStringList CommandLineToArgv(const QString& commandLine);

// The program file a command line's first argument names: a path (either separator,
// name matched ignoring case) or a bare name found in the program's own folder or on PATH;
// a ".exe" or ".com" ending is dropped when only the name without it exists. The text as
// given when nothing is found.
QString resolveProgram(const QString& program);

// Starts the command line without waiting. Returns false (with the system's description
// in `error`) when the program cannot be started.
bool startCommandLine(const QString& commandLine, qint64* pid = nullptr, QString* error = nullptr);

struct ProcessOutcome {
  enum Status { Finished, TimedOut, FailedToStart };
  Status status = FailedToStart;
  int exitCode = 0;  // for Finished
  QString error;     // the system's description for FailedToStart
  qint64 pid = 0;
};

// Starts the command line and waits for the program to end. While waiting, pending events
// of the calling thread run every 100 ms (when an application object exists), so a GUI
// stays responsive. A `timeoutMs` of 0 or less waits for ever; on a time-out the program is
// left running (and collected by a thread of this process when it ends).
ProcessOutcome runCommandLineAndWait(const QString& commandLine, int timeoutMs);

// ShellExecute results: above 32 is success.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int SE_SUCCESS = 33;

// Opens a document, folder or address ("http:", "mailto:", ...) with the desktop's handler
// (xdg-open, given the target as one argument). `operation` NULL, "open" or "explore";
// other verbs give SE_ERR_NOASSOC. `parameters` and `showCommand` have no use for a
// document or address; `directory` is where a relative file name is looked for. A local file that does not exist gives SE_ERR_FNF;
// no handler (xdg-open missing or not startable) gives SE_ERR_NOASSOC.
int ShellExecute(HWND owner, const NullableString& operation, const QString& file,
                 const QString& parameters = QString(), const QString& directory = QString(),
                 int showCommand = 1);

}  // namespace qx::win
