// The IMF engine object: the encyclopedia, the session and the user's identity.
#include "platform/engine/imf/EncyclopediaOpening.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/Login.h"

#include "platform/ado/ConnectString.h"
#include "platform/engine/imf/EnterpriseCatalogue.h"

namespace qx::engine {

using namespace imf;

namespace {

// Names the engine gives the administrators' role and the group of all users.
const QString kAdministratorRole = QStringLiteral("Administrators");
const QString kEveryoneGroup = QStringLiteral("Everyone");

qint32 opened(const OpenOutcome& outcome) { return outcome.rc; }

// The ADO connection string of the open encyclopedia (after the kind).
QString adoPart(Encyclopedia& e) { return e.connectionString().section(QLatin1Char('|'), 1); }

}  // namespace

qint32 ImfEngine::impl_QXSetEncyclopediaPath(const QString& bsPath) { return opened(openEncyclopediaAt(bsPath)); }

qint32 ImfEngine::impl_QXSetEncyclopediaUsingConnectionString(const QString& bsConnStr) {
  return opened(openEncyclopediaAt(bsConnStr));
}

qint32 ImfEngine::impl_QXSetEncyclopediaUsingDisplayName(const QString& bsName) {
  return opened(openEncyclopediaByDisplayName(bsName));
}

qint32 ImfEngine::impl_QXGetEncyclopediaPath(QString& pbsPathRet, qint32 cbPathMax) {
  Encyclopedia* e = ency();
  setText(pbsPathRet, e ? e->path() : QString(), cbPathMax);
  return e ? IME_OK : IME_GETPATHINVALID;
}

qint32 ImfEngine::impl_QXGetEncyName(QString& pbsPathRet, qint32 cbPathMax) {
  return impl_QXGetEncyclopediaPath(pbsPathRet, cbPathMax);
}

qint32 ImfEngine::impl_QXGetEncyclopediaDisplayName(QString& pbsNameRet, qint32 cbNameMax) {
  Encyclopedia* e = ency();
  setText(pbsNameRet, e ? e->displayName() : QString(), cbNameMax);
  return e ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXGetEncyConnectionString(QString& pbsPathRet, qint32 cbPathMax) {
  Encyclopedia* e = ency();
  // "kind|connection string": the part after "|" reaches the same database through the ado
  // layer, and the whole text opens it again.
  setText(pbsPathRet, e ? e->connectionString() : QString(), cbPathMax);
  return e ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXGetUDLFileName(QString& pbsPathRet, qint32 cbPathMax) {
  // Encyclopedias are opened from their file or connection string; none keeps a data-link file.
  setText(pbsPathRet, QString(), cbPathMax);
  return ency() ? IME_FILENOTFOUND : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXIsADOEncyclopedia() {
  // Every encyclopedia is a database the ado layer reaches (the shell reads its tables).
  return ency() ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXIsRepository(qint32& lpiIsRepoRet) {
  lpiIsRepoRet = flag(ency() != nullptr);
  return ency() ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXGetQXDataSource(QString& pbsDataSource, qint32 cbPathMax) {
  Encyclopedia* e = ency();
  QString source;
  if (e) {
    qx::ado::ConnectString cs;
    source = qx::ado::ConnectString::tryParse(adoPart(*e), &cs) ? cs.value(u"Data Source") : e->path();
  }
  setText(pbsDataSource, source, cbPathMax);
  return e ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXGetDefaultDBMSType(QString& pbsDBMSRet, qint32 cbDBMSMax) {
  Encyclopedia* e = ency();
  setText(pbsDBMSRet, !e ? QString() : e->isServer() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"), cbDBMSMax);
  return e ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXGetProjectVersion(QString& pbsProjectRet, qint32 cbPathMax, QString& pbsVersionRet,
                                           qint32 cbVersionMax) {
  Encyclopedia* e = ency();
  Error err;
  const QString project = e ? e->property(QStringLiteral("ProjectName"), &err) : QString();
  const QString version = e ? e->property(QStringLiteral("ProjectVersion"), &err) : QString();
  setText(pbsProjectRet, project, cbPathMax);
  setText(pbsVersionRet, version, cbVersionMax);
  if (!e) return kNoEncyclopedia;
  return err.code == ErrorCode::None ? IME_OK : code(err);
}

qint32 ImfEngine::impl_QXSetProjectVersion(const QString& bsProject, const QString& bsVersion) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  if (!e->setProperty(QStringLiteral("ProjectName"), bsProject, &err) ||
      !e->setProperty(QStringLiteral("ProjectVersion"), bsVersion, &err))
    return code(err);
  return IME_OK;
}

qint32 ImfEngine::impl_QXUpdateDictionary() {
  // The store keeps its dictionary current with every change: nothing is left to update.
  return ency() ? IME_OK : kNoEncyclopedia;
}

qint32 ImfEngine::impl_QXGetCurrentAuditId(QString& lpszAuditId, qint32 wAuditIdMax) {
  setText(lpszAuditId, state().auditId(), wAuditIdMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsUserAbleToAccessEncyclopedia(const QVariant& v_blnFullAccessRequired, qint32& r_lngResult) {
  Encyclopedia* e = ency();
  r_lngResult = 0;
  if (!e) return kNoEncyclopedia;
  bool number = false;
  const bool full = v_blnFullAccessRequired.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                    v_blnFullAccessRequired.toLongLong(&number) != 0;
  const bool admitted = Login::instance().isAdmitted(*e, state().auditId());
  r_lngResult = flag(admitted && (!full || e->isWorkspaceWritable()));
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetNameOfAdministratorRole(QString& pbsNameRet, qint32 cbNameMax) {
  setText(pbsNameRet, kAdministratorRole, cbNameMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetNameOfEveryoneGroup(QString& pbsNameRet, qint32 cbNameMax) {
  setText(pbsNameRet, kEveryoneGroup, cbNameMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsILACEnabled(qint32& lpdwVer) {
  // Item-level access control is not part of this engine: access is per encyclopedia.
  lpdwVer = 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetActiveILACGroups(qint32 v_enuILAC_GROUP_SET, QString& r_strGroupString, qint32 v_lngMaxLen) {
  if (v_enuILAC_GROUP_SET < 0 || v_enuILAC_GROUP_SET > 2) {
    setText(r_strGroupString, QString(), v_lngMaxLen);
    return IME_INVALIDVALUE;
  }
  QString groups = session().activeGroups[v_enuILAC_GROUP_SET];
  if (groups.isEmpty() && ency()) {
    // Until the session chose its groups, all of the user's groups are active.
    if (std::optional<User> u = ency()->user(state().auditId())) groups = u->groups;
  }
  setText(r_strGroupString, groups, v_lngMaxLen);
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetActiveILACGroups(qint32 v_enuILAC_GROUP_SET, const QString& v_strGroupString) {
  if (v_enuILAC_GROUP_SET < 0 || v_enuILAC_GROUP_SET > 2) return IME_INVALIDVALUE;
  session().activeGroups[v_enuILAC_GROUP_SET] = v_strGroupString;
  return IME_OK;
}

// ---- the enterprise-manager catalogue ----------------------------------------------------------

namespace {

// The machine's catalogue as an object held in the engine's object table, by its number (0: the
// machine has no catalogue).
qint32 catalogueObject(EngineState& state, const QString& connection, const QString& catalogUser, qint32& number) {
  number = 0;
  QString why;
  std::shared_ptr<CatalogueData> data = readEnterpriseCatalogue(enterpriseCataloguePath(), &why);
  if (!data) {
    if (why.isEmpty()) return IME_OK;  // no catalogue on this machine: no object
    qWarning("%s", qPrintable(why));
    return IME_PARSEERROR;
  }
  number = state.addObject(qx::com::makePtr<EnterpriseCatalogue>(std::move(data), catalogUser.trimmed(), connection));
  return IME_OK;
}

// The object of a number the AsLong form handed out, for the caller's variable.
qint32 catalogueVariable(EngineState& state, qint32 rc, qint32 number, QVariant& object) {
  if (rc != IME_OK || number == 0) return rc;
  object = qx::com::toVariant(state.objectOf(number));
  state.removeObject(number);  // the caller's variable holds its own reference
  return IME_OK;
}

}  // namespace

// The catalogue file is read afresh on every call, so a reload is what every call does.
qint32 ImfEngine::impl_QXGetEnterpriseManagerReferenceAsLong(const QString& v_strConnectionString, qint32& r_lngEMEnt) {
  return catalogueObject(state(), v_strConnectionString, QString(), r_lngEMEnt);
}

qint32 ImfEngine::impl_QXGetEnterpriseManagerReference(const QString& v_strConnectionString, QVariant& r_objEMEnt) {
  qint32 number = 0;
  const qint32 rc = impl_QXGetEnterpriseManagerReferenceAsLong(v_strConnectionString, number);
  return catalogueVariable(state(), rc, number, r_objEMEnt);
}

qint32 ImfEngine::impl_QXGetEnterpriseManagerReferenceExAsLong(const QString& v_strConnectionString, qint32 v_bReloadCatalog,
                                                               qint32& r_lngEMEnt) {
  Q_UNUSED(v_bReloadCatalog);
  return catalogueObject(state(), v_strConnectionString, QString(), r_lngEMEnt);
}

qint32 ImfEngine::impl_QXGetEnterpriseManagerReferenceEx(const QString& v_strConnectionString, const QVariant& v_bReloadCatalog,
                                                         QVariant& r_objEMEnt) {
  Q_UNUSED(v_bReloadCatalog);
  qint32 number = 0;
  const qint32 rc = catalogueObject(state(), v_strConnectionString, QString(), number);
  return catalogueVariable(state(), rc, number, r_objEMEnt);
}

qint32 ImfEngine::impl_QXGetZWEnterpriseManagerReferenceAsLong(const QString& v_strConnectionString,
                                                               const QString& v_strCatalogUser, qint32& r_lngEMEnt) {
  return catalogueObject(state(), v_strConnectionString, v_strCatalogUser, r_lngEMEnt);
}

qint32 ImfEngine::impl_QXGetZWEnterpriseManagerReference(const QString& v_strConnectionString,
                                                         const QString& v_strCatalogUser, QVariant& r_objEMEnt) {
  qint32 number = 0;
  const qint32 rc = impl_QXGetZWEnterpriseManagerReferenceAsLong(v_strConnectionString, v_strCatalogUser, number);
  return catalogueVariable(state(), rc, number, r_objEMEnt);
}

}  // namespace qx::engine
