#pragma once
// Mail of the crash report through the desktop's mail handler, xdg-email: it opens the user's
// mail composer with the recipients, subject, body and attachments filled in, for the user to
// send. The handler is started as an argument vector (never through a shell) and each
// recipient is passed with --to, so a recipient text can only ever be an address.
//
// Success means the handler ran and reported success (exit code 0). A handler that is
// missing, cannot be started, crashes or exits with any other code is a failed send.
#include <QString>
#include <QStringList>

namespace qx::main {

// Whether a mail handler is there: xdg-email is found on the PATH.
bool IsMapiAvailable();

// Hands one message to the mail handler and waits for it. Empty recipients and attachments
// are skipped. The body is followed by CR LF and one blank per attachment plus one (the places
// the message keeps for its attachments). The composer is the mail program's own window in
// every case: showMailWindow asks for it, and the handler offers no way to send without it.
// False when no handler is there or the send failed.
bool SendReportMail(const QStringList& recipients, const QString& subject, const QString& body,
                    const QStringList& attachments, bool showMailWindow);

// The handler's argument vector for such a message.
QStringList reportMailArguments(const QStringList& recipients, const QString& subject, const QString& body,
                                const QStringList& attachments);

}  // namespace qx::main
