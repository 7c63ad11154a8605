/*
 * Sends a report by running the desktop's xdg-email command. The handler is looked up on PATH, the
 * message becomes an argument list, and the call blocks until the command exits.
 */
#include "main/infrastructure/MailSender.h"

#include <QProcess>
#include <QStandardPaths>

namespace qx::main {
namespace {

QString mailHandler() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }

}  // namespace

bool IsMapiAvailable() { return !mailHandler().isEmpty(); }

QStringList reportMailArguments(const QStringList& recipients, const QString& subject, const QString& body,
                                const QStringList& attachments) {
  // Empty paths are dropped first because the body's padding depends on the number of files kept.
  QStringList files;
  for (const QString& a : attachments)
    if (!a.isEmpty()) files << a;
  // The body ends with a line break and one blank more than there are files: two attachments give
  // three blanks, none gives one.
  QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
                   body + QStringLiteral("\r\n") + QString(files.size() + 1, u' ')};
  for (const QString& f : files) args << QStringLiteral("--attach") << f;
  for (const QString& r : recipients)
    if (!r.isEmpty()) args << QStringLiteral("--to") << r;
  return args;
}

bool SendReportMail(const QStringList& recipients, const QString& subject, const QString& body,
                    const QStringList& attachments, bool showMailWindow) {
  Q_UNUSED(showMailWindow);  // the composer always shows
  const QString handler = mailHandler();
  if (handler.isEmpty()) return false;
  QProcess process;
  process.setProgram(handler);
  process.setArguments(reportMailArguments(recipients, subject, body, attachments));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(-1)) return false;
  process.waitForFinished(-1);
  // The exit code means something only after a normal exit; true reports the command's success,
  // not delivery.
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace qx::main
