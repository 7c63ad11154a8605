/*
 * Brackets a run of outside code with two readings of the engine's lock count. The first goes back
 * to the caller, who hands it in again for the comparison, so no state is kept here between the
 * two calls. Both do nothing unless the setting is on, and both turn a ComError into a log line.
 */
#include "main/infrastructure/EncyLockCheck.h"

#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/StartupSettingsState.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

void logCheckError(const qx::com::ComError& e) {
  try {
    WriteLog(QStringLiteral("Error getting encyclopedia lock count: ") + QString::number(e.number()) +
             QStringLiteral(" - ") + e.description());
  } catch (const qx::com::ComError&) {
    // The check never stops its caller, not even when the log cannot be written.
  }
}

}  // namespace

qint32 RecordEncyLockCount() {
  if (!startupSettings().gCheckEncyLocks) return 0;
  try {
    return engineRequests().GetEncyLockCount();
  } catch (const qx::com::ComError& e) {
    logCheckError(e);
    return 0;
  }
}

void VerifyEncyLockCount(const QString&, qint32 countBefore) {
  if (!startupSettings().gCheckEncyLocks) return;
  try {
    if (engineRequests().GetEncyLockCount() == countBefore) return;
    // Both texts are loaded before anything is shown, so an error raised while loading them goes
    // to the log without a message box.
    const QString title = LocalString(229);
    const QString prompt = LocalString(143);
    ShowMessage(prompt, 48, title);
    WriteLogLine(title + QStringLiteral(" - ") + prompt);
  } catch (const qx::com::ComError& e) {
    logCheckError(e);
  }
}

}  // namespace qx::main
