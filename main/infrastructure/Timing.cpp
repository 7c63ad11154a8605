/*
 * Measures elapsed time with the performance counter and keeps durations as whole ten-thousandths
 * of a second in the program state. InitTiming has to run first, because it fetches the frequency
 * without which durations come out as 0. An operation runs from StartTiming to ReportTiming, with
 * StartStopTimer marking pauses to be deducted. TraceCommand stands apart and sends one message to
 * the log, the engine's trace and an optional hook.
 */
#include "main/infrastructure/Timing.h"
#include "main/infrastructure/ShellVariant.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineCallbacks.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Statline.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"
#include "platform/win/PerformanceCounter.h"

#include <cmath>

namespace qx::main {
namespace {

RollingLogHook& rollingLogHook() {
  static RollingLogHook hook;
  return hook;
}

qint64 counterNow() {
  qint64 count = 0;
  qx::win::QueryPerformanceCounter(&count);
  return count;
}

// Counts to seconds (ten-thousandths), rounded to four decimal places; 0 without a frequency.
qint64 countsToSeconds(qint64 counts, qint64 frequency) {
  if (frequency == 0) return 0;
  // 25000 counts at 10000000 counts per second are 0.0025 seconds, stored as 25. Whole numbers let
  // pauses add up without drift.
  return std::llround(double(counts) / double(frequency) * 10000.0);
}

QString formatSeconds(qint64 seconds, qint32 patternId) {
  return qx::vb::Format(double(seconds) / 10000.0, LocalString(patternId));
}

}  // namespace

void InitTiming(qint64& startCount) {
  TimingState& t = state().timing;
  // The frequency is fixed while the system runs, so one query is enough.
  if (t.frequency == 0) qx::win::QueryPerformanceFrequency(&t.frequency);
  startCount = counterNow();
}

void GetElapsedSeconds(qint64& startCount, qint64& result) {
  result = countsToSeconds(counterNow() - startCount, state().timing.frequency);
}

QString GetElapsedTimeText() {
  TimingState& t = state().timing;
  // Depends on processStartCount having been set earlier; with 0 there the result would be the
  // counter's whole value.
  GetElapsedSeconds(t.processStartCount, t.processSeconds);
  return formatSeconds(t.processSeconds, 55950);
}

void StartTiming() {
  TimingState& t = state().timing;
  t.operationStartCount = counterNow();
  t.pausedTotal = 0;
}

void StartStopTimer(bool pauseBegins) {
  TimingState& t = state().timing;
  // Calls have to come in pairs, true and then false. Pauses do not nest: a second true moves the
  // start, and a second false adds the time since the same start again.
  if (pauseBegins) {
    t.pauseStartCount = counterNow();
  } else {
    t.pauseSeconds = countsToSeconds(counterNow() - t.pauseStartCount, t.frequency);
    t.pausedTotal += t.pauseSeconds;
  }
}

void ReportTiming(const QString& message) {
  TimingState& t = state().timing;
  // With 50000 elapsed and 12000 paused, 38000 remains, or 3.8 seconds. A pause still open is not
  // deducted, and since nothing is reset, a later report covers the time from the same start.
  t.operationSeconds = countsToSeconds(counterNow() - t.operationStartCount, t.frequency) - t.pausedTotal;
  const QString text = message + formatSeconds(t.operationSeconds, 55951) + LocalString(406);
  if (commandLineOptions().gTiming)
    SetStatusPanelText(1, text);
  else
    WriteLog(text);
}

void TraceCommand(const QString& message, qint32 level) {
  // The reduced shell traces nothing.
  if (reducedShell()) return;
  WriteLog(message);
  engineCallbacks().WriteTraceLog(message.toUtf8(), level);
  // Only the hook's text gets the current date and time in front; the log and the engine receive
  // the bare message.
  if (const RollingLogHook& hook = rollingLogHook())
    hook(qx::vb::CStr(QVariant(qx::vb::Now())) + u' ' + message, level);
}

void setRollingLogHook(RollingLogHook hook) { rollingLogHook() = std::move(hook); }

}  // namespace qx::main
