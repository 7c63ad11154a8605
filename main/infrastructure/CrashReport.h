#pragma once
// The crash report process: the fresh process of the program that the fatal-signal handler
// (EceptionHandling.h) starts with the two files it wrote,
//   qxmodeler --crash-report <report file> [--rolling-log <rolling-log file>] [--quiet]
// It traces the event, shows the crash dialog, mails the report through the desktop's mail
// handler and/or saves one combined crash log where the user chooses, and removes the two
// files. A failed send is a failure: the user is offered to save the report instead.
//
// Only files of the program's own temporary folder with the names the handler makes
// (prefix, hexadecimal number, ".tmp") are accepted, since the process deletes them.
#include <QString>
#include <QStringList>

#include <optional>

namespace qx::main {

struct CrashReportFiles {
  QString report;      // "" when the handler could not write it
  QString rollingLog;  // "" when there was no rolling log to write
};

// Steps after the dialog as well as the dialog itself; returns the process's exit code (0).
// The two files are removed at the end, except after a send the mail handler accepted: the
// mail program reads its attachments when the user sends, so they must stay.
int RunCrashReport(const CrashReportFiles& files);

// Saves the attachments as one crash log, each under a title box, cut at the size limit
// (key "CrashLogLimit", default 32768 characters), to a file the user picks in a save
// dialog. Failures are shown to the user (string 197), never raised.
void WriteCrashLog(const QStringList& attachments);

// The user's documents folder, where the save dialog opens.
QString GetCrashReportFolder();

// The process entry's part: whether the command line asks for the crash report process, and
// that process's main (it makes its own QApplication).
bool isCrashReportCommand(int argc, char** argv);
int crashReportMain(int argc, char** argv);

// The files named on the command line (after the program name), checked; nullopt with a
// reason when the line is malformed or names a file the process may not touch.
struct CrashReportCommand {
  CrashReportFiles files;
  bool quiet = false;
};
std::optional<CrashReportCommand> parseCrashReportCommand(const QStringList& arguments, QString* error);

}  // namespace qx::main
