#pragma once
// The program's last-resort safety net: handlers for the fatal signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) and the rolling log of recent trace lines that every crash report
// carries.
//
// The main Application object installs the net when it is created and the Application class
// removes it when an instance terminates:
//   InstallExceptionHandling();   // reads the settings of section "ExceptionHandling"
//   ...
//   RemoveExceptionHandling();    // the signals get their default handling back
// Installing also hooks AddToRollingLog into TraceCommand (setRollingLogHook of Timing.h).
//
// When a fatal signal arrives, CrashFilter writes the crash report and the rolling log into two
// files of the program's temporary folder, using only async-signal-safe calls (everything it
// needs was prepared at installation), then starts a fresh process of the program,
//   <program> --crash-report <report file> --rolling-log <rolling-log file> [--quiet]
// (a file that could not be written is passed as ""), waits for it, and ends the process with
// the signal. The fresh process asks the user what to do with the report (CrashReport.h).
#include "main/infrastructure/RollingLog.h"

#include <QString>

#include <signal.h>

namespace qx::main {

// Reads the rolling-log size (key "RollingLogLines", default 100), the trace-level mask
// ("TraceMask", default 0xFFFFFFFF; "0x..." is hexadecimal) and the enabled flag ("Enabled",
// default TRUE), writing each default back when the key is missing or empty. When enabled,
// installs the signal handlers and a fresh rolling log of that size. Errors of the settings and
// the string table reach the caller.
void InstallExceptionHandling();
// The five signals get their default handling back. The rolling log stays and is still fed.
void RemoveExceptionHandling();
// Records the line when a rolling log exists (state().gRollingLog) and the level passes the
// mask (state().gTraceMask; -1: every level).
void AddToRollingLog(const QString& text, qint32 level);

// Whether CrashFilter is the handler of SIGSEGV now.
bool exceptionHandlingInstalled();

// The fatal-signal handler.
void CrashFilter(int signal, siginfo_t* info, void* context);

}  // namespace qx::main
