// The services engine: login, and the encyclopedia's browse, create and open requests (keys
// in parameter texts, replies with "ErrorNumber" and "UserErrorString").
#include "EncyclopediaOpening.h"
#include "EngineDialogs.h"
#include "Login.h"
#include "MetamodelLoader.h"
#include "ServicesEngine.h"
#include "ServicesSupport.h"

#include <QDir>
#include <QFileInfo>

namespace qx::engine {

using namespace services;

namespace {

bool isTrue(const QString& value) { return ParamText::toBool(value, false); }

// The file of a request: "ConnectString" (or "ConnectSource") of a file encyclopedia, taken
// relative to "OutputPath" when it is a bare name.
QString requestFile(const QString& request) {
  QString file = param(request, QStringLiteral("ConnectString"));
  if (file.isEmpty()) file = param(request, QStringLiteral("ConnectSource"));
  const QString folder = param(request, QStringLiteral("OutputPath"));
  if (!file.isEmpty() && QFileInfo(file).isRelative() && !folder.isEmpty()) file = QDir(folder).filePath(file);
  return file;
}

QString openReply(const OpenOutcome& outcome) {
  if (outcome.ok()) return reply(0);
  return reply(outcome.loginError ? outcome.loginError : outcome.rc, outcome.message);
}

qint32 workspaceOf(const QString& request) { return param(request, QStringLiteral("WorkspaceID")).trimmed().toInt(); }

// Makes a new file encyclopedia for the logged-in user, who becomes its first user (with the
// password the next login gives).
OpenOutcome createFile(const QString& file) {
  if (file.trimmed().isEmpty()) return OpenOutcome{IME_INVALIDOUTPUTFILE, 0, QStringLiteral("No file was named for the new encyclopedia.")};
  if (QFileInfo::exists(file))
    return OpenOutcome{IME_FILEALREADYEXISTS, 0, QStringLiteral("%1 exists already.").arg(QDir::toNativeSeparators(file))};
  CreateOptions options;
  options.auditId = state().auditId();
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::create(file, options, &err);
  if (!ency) return OpenOutcome{code(err, IME_ENCYOPENFAILED, IME_ENCYOPENFAILED), 0, err.message};
  if (!options.auditId.isEmpty() && !ency->setUser(User{options.auditId, QString(), QString(), QString()}, &err))
    return OpenOutcome{code(err), 0, err.message};
  return {};
}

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
  QString file = requestFile(request);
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
  const OpenOutcome outcome = createFile(requestFile(request));
  replyText = openReply(outcome);
  return outcome.rc;
}

qint32 ServicesEngine::impl_OpenEncyclopediaXml(const QString& request, QString& replyText) {
  const qint32 workspace = workspaceOf(request);
  OpenOutcome outcome;
  if (isTrue(param(request, QStringLiteral("bUseADO")))) {
    // A data link: "file.udl|initialisation string"; the string names the database.
    outcome = openEncyclopediaByConnection(param(request, QStringLiteral("ConnectString")), workspace);
  } else {
    const QString file = requestFile(request);
    if (isTrue(param(request, QStringLiteral("bCreate"))) && !file.isEmpty() && !QFileInfo::exists(file))
      outcome = createFile(file);
    if (outcome.ok()) outcome = openEncyclopediaFile(file, workspace);
  }
  replyText = openReply(outcome);
  return 0;
}

qint32 ServicesEngine::impl_OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& conn, qint32 wid) {
  return openEncyclopediaByConnection(conn, wid).rc;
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
