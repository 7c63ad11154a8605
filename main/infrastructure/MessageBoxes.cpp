/*
 * Builds the caption, logs the message and only then decides whether a box appears; ShowMessage
 * and ShowMessageForced differ just in the flag they pass to ShowMessageCore. Because logging
 * comes before the quiet-mode return, a message that is not shown is still handed to the log.
 */
#include "main/infrastructure/MessageBoxes.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/win/MessageBox.h"

namespace qx::main {

qint32 ShowMessage(const QString& prompt, qint32 buttons, const QString& title, const QString& helpFile,
                   qint32 helpContext) {
  return ShowMessageCore(false, prompt, buttons, title, helpFile, helpContext);
}

qint32 ShowMessageForced(const QString& prompt, qint32 buttons, const QString& title, const QString& helpFile,
                         qint32 helpContext) {
  return ShowMessageCore(true, prompt, buttons, title, helpFile, helpContext);
}

qint32 ShowMessageCore(bool forced, const QString& prompt, qint32 buttons, const QString& title,
                       const QString& helpFile, qint32 helpContext) {
  QString caption = ProductTitle();
  if (!title.isEmpty()) caption += QStringLiteral(" - ") + title;
  WriteLog(caption + QStringLiteral(" - ") + prompt);
  const ProgramState& s = state();
  // With quiet mode on and gAppLogging off, a second line headed by string 350 goes out through
  // WriteLogLine, for forced messages as well.
  if (s.gQuietMode && !s.gAppLogging) WriteLogLine(LocalString(350) + caption + QStringLiteral(" - ") + prompt);
  if (!forced && s.gQuietMode) return 0;
  if (helpFile.isEmpty()) return qx::win::MsgBox(prompt, buttons, caption);
  return qx::win::MsgBox(prompt, buttons, caption, helpFile, helpContext);
}

}  // namespace qx::main
