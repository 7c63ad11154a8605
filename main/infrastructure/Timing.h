#pragma once
// Timing and command trace. The process clock gives every log line the seconds since the
// first WriteLog of the run. The operation clock times one operation at a time (start-up, a
// timed opening), less the pauses bracketed by StartStopTimer, and reports either in status
// panel 1 (option -timing) or in the log. Seconds are fixed-point: ten-thousandths of a
// second in a 64-bit integer, from readings of the performance counter; while the counter's
// frequency has not been read (before the first WriteLog) every conversion gives 0.
//
// The command trace writes every menu, tool and browser command on entry and return to the
// log, to the engine library's trace (EngineCallbacks::WriteTraceLog) and to the rolling log that
// crash reports carry (the hook installed with setRollingLogHook).
#include <QString>

#include <functional>

namespace qx::main {

// Trace levels: 0x100 marks a start, 0x200 a return; the low bits give the kind.
enum TraceLevel : qint32 {
  TraceUnhandledException = 4,
  TraceMenuCommand = 257,
  TraceBrowserCommand = 258,
  TraceMenuCommandReturn = 513,
  TraceBrowserCommandReturn = 514,
};

// Reads the counter frequency once, then the counter into startCount.
void InitTiming(qint64& startCount);
// The seconds (ten-thousandths) from startCount to now into result; 0 without a frequency.
void GetElapsedSeconds(qint64& startCount, qint64& result);
// The process clock's seconds in the numeric pattern of string 55950.
QString GetElapsedTimeText();

void StartTiming();
// The message, the operation's seconds less the pauses (pattern of string 55951) and string
// 406: in status panel 1 with -timing, else a log line. The clock is not reset.
void ReportTiming(const QString& message);
// True: a pause begins; false: it ends and its length is added to the paused total.
void StartStopTimer(bool pauseBegins);

// The trace of one command: WriteLog, the engine's trace, then the rolling log ("date time
// message"). Failures reach the caller after the steps before them have run.
void TraceCommand(const QString& message, qint32 level);

// The rolling log's store (line, level); none installed: the step is left out.
using RollingLogHook = std::function<void(const QString& line, qint32 level)>;
void setRollingLogHook(RollingLogHook hook);

}  // namespace qx::main
