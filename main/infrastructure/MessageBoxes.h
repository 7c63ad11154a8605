#pragma once
// The main program's message boxes. The caption is always the product title (string 55023),
// followed by " - " and the caller's title when there is one. Every message is logged. In the
// quiet mode nothing is shown and 0 comes back, unless the message is forced. Boxes go
// through the one message-box service (platform/win MessageBox.h).
#include <QString>

namespace qx::main {

// Button code pressed (1 OK ... 7 No), or 0 when nothing was shown. The help file and
// context reach the box only when the help file is not empty.
qint32 ShowMessage(const QString& prompt, qint32 buttons = 0, const QString& title = QString(),
                   const QString& helpFile = QString(), qint32 helpContext = 0);
// The same, shown in the quiet mode too.
qint32 ShowMessageForced(const QString& prompt, qint32 buttons = 0, const QString& title = QString(),
                         const QString& helpFile = QString(), qint32 helpContext = 0);
qint32 ShowMessageCore(bool forced, const QString& prompt, qint32 buttons = 0, const QString& title = QString(),
                       const QString& helpFile = QString(), qint32 helpContext = 0);

}  // namespace qx::main
