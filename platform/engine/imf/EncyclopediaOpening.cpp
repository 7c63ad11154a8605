#include "EncyclopediaOpening.h"

#include "EngineData.h"
#include "EngineState.h"
#include "ImfCodes.h"
#include "EngineSession.h"
#include "Login.h"

#include "ado/ConnectString.h"

#include <QFileInfo>
#include <QHash>

namespace qx::engine {
namespace {

// Display name (folded) -> file, for the encyclopedias opened in this run.
QHash<QString, QString>& known() {
  static QHash<QString, QString> names;
  return names;
}

OpenOutcome failed(qint32 rc, const QString& message) { return OpenOutcome{rc, 0, message}; }

}  // namespace

OpenOutcome openEncyclopediaFile(const QString& path, qint32 workspaceId, bool readOnly) {
  if (path.trimmed().isEmpty()) return failed(IME_SETPATHFAILED, QStringLiteral("No encyclopedia was named."));
  EngineState& state = EngineState::instance();
  OpenOptions options;
  options.readOnly = readOnly;
  options.auditId = state.auditId();
  options.workspaceId = workspaceId;
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::open(path, options, &err);
  if (!ency) return failed(imfResult(err, IME_ENCYOPENFAILED, IME_ENCYOPENFAILED), err.message);
  const LoginReply login = Login::instance().admit(*ency);
  if (!login.ok()) return OpenOutcome{IME_NOPERMISSION, login.error, login.text};
  ency->setChangeRequest(EngineSession::instance().changeRequest);
  const QString displayName = ency->displayName();
  const QString file = ency->path();
  if (!state.adoptEncyclopedia(std::move(ency), &err)) return failed(imfResult(err, IME_ENCYOPENFAILED), err.message);
  known().insert(displayName.toCaseFolded(), file);
  return {};
}

QString encyclopediaFileOf(const QString& connection, QString* why) {
  const qsizetype bar = connection.indexOf(QLatin1Char('|'));
  const QString ado = bar >= 0 ? connection.mid(bar + 1) : connection;
  qx::ado::ConnectString cs;
  QString error;
  if (!qx::ado::ConnectString::tryParse(ado, &cs, &error)) {
    if (why) *why = error;
    return {};
  }
  const QString provider = cs.value(u"Provider").section(QLatin1Char('.'), 0, 0);
  if (!provider.isEmpty() && provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) {
    if (why) *why = QStringLiteral("Encyclopedias on a database server cannot be opened in this build.");
    return {};
  }
  const QString file = cs.value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"});
  if (file.isEmpty() && why) *why = QStringLiteral("The connection names no encyclopedia file.");
  return file;
}

OpenOutcome openEncyclopediaByConnection(const QString& connection, qint32 workspaceId) {
  QString why;
  const QString file = encyclopediaFileOf(connection, &why);
  if (file.isEmpty()) return failed(IME_ENCYOPENFAILED, why);
  return openEncyclopediaFile(file, workspaceId);
}

OpenOutcome openEncyclopediaByDisplayName(const QString& displayName, qint32 workspaceId) {
  QString file = known().value(displayName.trimmed().toCaseFolded());
  if (file.isEmpty()) {
    // The sample encyclopedia is known by its display name from the start.
    Error err;
    OpenOptions probe;
    probe.readOnly = true;
    if (auto sample = Encyclopedia::open(sampleEncyclopediaPath(), probe, &err))
      if (sample->displayName().compare(displayName.trimmed(), Qt::CaseInsensitive) == 0) file = sample->path();
  }
  if (file.isEmpty())
    return failed(IME_ENCYOPENFAILED, QStringLiteral("No encyclopedia is known by the name \"%1\".").arg(displayName));
  return openEncyclopediaFile(file, workspaceId);
}

QString encyclopediaConnectionString(Encyclopedia& ency) {
  // A server encyclopedia's location is the connection its backend was opened with.
  if (ency.isServer()) return QStringLiteral("ADO|") + ency.path();
  qx::ado::ConnectString cs;
  cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
  cs.set(QStringLiteral("Data Source"), ency.path());
  return QStringLiteral("QXDB3|") + cs.toString();
}

void forgetKnownEncyclopedias() { known().clear(); }

}  // namespace qx::engine
