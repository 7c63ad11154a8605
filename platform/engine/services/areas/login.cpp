// The services engine: login, and the encyclopedia's browse, create and open requests (keys
// in parameter texts, replies with "ErrorNumber" and "UserErrorString").
#include "platform/engine/imf/EncyclopediaOpening.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <QDir>
#include <QFileInfo>

namespace qx::engine {

using namespace services;

namespace {

bool isTrue(const QString& value) { return ParamText::toBool(value, false); }

// Where a request's encyclopedia is: its "ConnectString" (else "ConnectSource"). A connection
// ("data-link file|connection string", "kind|connection string") stands as it is; a file is
// taken relative to "OutputPath" when it is a bare name.
QString requestLocation(const QString& request) {
  QString location = param(request, QStringLiteral("ConnectString"));
  if (location.isEmpty()) location = param(request, QStringLiteral("ConnectSource"));
  if (location.isEmpty() || Encyclopedia::isConnectionString(location)) return location;
  const QString folder = param(request, QStringLiteral("OutputPath"));
  if (QFileInfo(location).isRelative() && !folder.isEmpty()) location = QDir(folder).filePath(location);
  return location;
}

QString openReply(const OpenOutcome& outcome) {
  if (outcome.ok()) return reply(0);
  return reply(outcome.loginError ? outcome.loginError : outcome.rc, outcome.message);
}

// The program's settings name the encyclopedia to reopen at its next start: the file (an
// encyclopedia file or a data-link file) in front of the connection the open used, never the
// connection itself, which may hold a password.
void rememberLastEncyclopedia(const QString& location) {
  const QString file = location.section(QLatin1Char('|'), 0, 0);
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  const com::Ptr<com::Object> settings = com::tryCreateObject(QStringLiteral("QXUtils.QXDUtilsVB"));
  if (!settings) return;
  try {
    com::call(settings, "QXDUtilsVB_WriteSetting",
              {QStringLiteral("Modelhall"), QStringLiteral("LastEncyclopedia"), file, QString()});
  } catch (const com::ComError&) {
    // Not remembered: the next start offers the open dialog.
  }
}

qint32 workspaceOf(const QString& request) { return param(request, QStringLiteral("WorkspaceID")).trimmed().toInt(); }

}  // namespace

qint32 ServicesEngine::impl_GetLoginParameters(QString& paramText) {
  QString text;
  ParamText::set(QStringLiteral("bAuditIDRequired"), QStringLiteral("TRUE"), &text);
  // Every user has a password (set at the first login): it is always asked for.
  ParamText::set(QStringLiteral("bPasswordRequired"), QStringLiteral("TRUE"), &text);
  ParamText::set(QStringLiteral("bUseADO"), QStringLiteral("TRUE"), &text);
  ParamText::set(QStringLiteral("AuditID"), state().auditId(), &text);
  ParamText::set(QStringLiteral("ErrorNumber"), QStringLiteral("0"), &text);
  paramText = text;
  return 0;
}

qint32 ServicesEngine::impl_SubmitLogin(const QString& login, QString& replyText) {
  // A text that is not a parameter text names no audit id, and is refused as such.
  QString auditId, password, newPassword;
  ParamText::get(login, QStringLiteral("AuditID"), &auditId);
  ParamText::get(login, QStringLiteral("Password"), &password);
  ParamText::get(login, QStringLiteral("NewPassword"), &newPassword);
  const LoginReply r = Login::instance().submit(auditId, password, newPassword);
  password.fill(QLatin1Char(' '));  // the texts of the login are not kept
  newPassword.fill(QLatin1Char(' '));
  replyText = reply(r.error, r.text);
  return 0;
}

qint32 ServicesEngine::impl_BrowseEncyclopediaXml(const QString& request, QString& replyText) {
  QString file = requestLocation(request);
  if (file.isEmpty() && engineDialogs().browseEncyclopedia(&file) == EngineDialogs::Answer::Cancel) {
    replyText = reply(kLoginCancelled);
    return 0;
  }
  QString text = reply(0);
  ParamText::set(QStringLiteral("ConnectString"), file, &text);
  ParamText::set(QStringLiteral("Version"), QString::number(kEncyKindProfessional), &text);
  replyText = text;
  return 0;
}

qint32 ServicesEngine::impl_CreateEncyclopediaXml(const QString& request, QString& replyText) {
  if (!isTrue(param(request, QStringLiteral("bNewEncy")))) {
    replyText = reply(0);
    return 0;
  }
  const OpenOutcome outcome = createEncyclopediaAt(requestLocation(request));
  replyText = openReply(outcome);
  return outcome.rc;
}

qint32 ServicesEngine::impl_OpenEncyclopediaXml(const QString& request, QString& replyText) {
  // A file, a data link ("file.udl|initialisation string") or any other connection: one road.
  // With "bCreate" the encyclopedia is made first when there is none there yet.
  const QString location = requestLocation(request);
  OpenOutcome outcome;
  if (isTrue(param(request, QStringLiteral("bCreate")))) {
    outcome = createEncyclopediaAt(location);
    if (outcome.rc == IME_FILEALREADYEXISTS) outcome = {};
  }
  if (outcome.ok()) outcome = openEncyclopediaAt(location, workspaceOf(request));
  if (outcome.ok() && isTrue(param(request, QStringLiteral("bUpdateWinINI")))) rememberLastEncyclopedia(location);
  replyText = openReply(outcome);
  return 0;
}

qint32 ServicesEngine::impl_OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& conn, qint32 wid) {
  return openEncyclopediaAt(conn, wid).rc;
}

qint32 ServicesEngine::impl_OpenEncyclopediaUsingDisplayNameAndWorkspace(const QString& name, qint32 wid) {
  return openEncyclopediaByDisplayName(name, wid).rc;
}

qint32 ServicesEngine::impl_IsMetaModelXmlRequired(qint32& flag) {
  flag = 0;  // every encyclopedia keeps its metamodel: no cache file is needed
  return 0;
}

qint32 ServicesEngine::impl_LoadMetaModelXml(const QString& path, qint32& rc) {
  Error err;
  rc = MetamodelLoader::loadFile(path, &err) ? 0 : IME_PARSEERROR;
  return rc;
}

qint32 ServicesEngine::impl_SetMetaModelCacheFile(const QString& path, qint32& status) {
  servicesState().metamodelCacheFile = path;
  status = 0;
  return 0;
}

}  // namespace qx::engine
