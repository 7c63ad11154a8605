#pragma once
// The main program's log: one plain-text file, qxmodeler.log (string 55030), appended to one
// line at a time. Logging is on when the value of "Log" in the main section begins with "y"
// (any case) or when logging is forced (gAppLogging); text after the first comma of that value
// is the log folder, else the registered program folder is used. The switch is read afresh for
// every line, and the file is opened and closed for every line.
#include <QString>

#include <type_traits>
#include <utility>

namespace qx::main {

// The common writer: the line is string 405 with {0} date and time, {1} the seconds since the
// first WriteLog of the run, {2} the version text and {3} the message (braces in the message
// are kept). Its first call starts the process clock, whether logging is on or not. In the
// quiet mode the line goes to the system's event log instead of the file. A failure to read
// the switch reaches the caller; a line that cannot be written is lost without a word.
void WriteLog(const QString& message);

// The same for a message that costs to build: `make` (a callable giving the QString) is called
// only when the line is written, after the switch has been read.
void WriteLog(QString (*make)(void* context), void* context);
template <typename Make, typename = std::enable_if_t<std::is_invocable_r_v<QString, Make&>>>
void WriteLog(Make&& make) {
  WriteLog([](void* m) -> QString { return (*static_cast<std::remove_reference_t<Make>*>(m))(); },
           const_cast<void*>(static_cast<const void*>(&make)));
}

// The short form: date and time, the version text and the message, separated by blanks;
// always to the file (the quiet mode too); never fails towards the caller.
void WriteLogLine(const QString& message);

}  // namespace qx::main
