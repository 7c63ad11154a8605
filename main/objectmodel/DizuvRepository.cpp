// Dizuv: the repository services of a companion program. They forward to the instance's
// IQXImf object, the services engine, the open Encyclopedia, the engine library and the data
// tools of the utilities library. None checks the running state.
#include "main/objectmodel/Dizuv.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/ADOUtils.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ObjMdl.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

namespace qx::main {
namespace {

using qx::com::byRef;
using qx::com::ObjectRef;

// The catalog's kind of a server reached through the Oracle provider; every other is 1.
const QString kOracleProvider = QStringLiteral("OraOLEDB.Oracle.1");

const QString kAdoUtilities = QStringLiteral("QXUtils.QX_ADO_Utilities");

// A text with its leading and trailing blanks (spaces only) removed.
QString trimBlanks(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

// An engine library function that may rewrite its text within the text's own length: the text
// goes in the program's 8-bit encoding and comes back as the library left it.
qint32 callWithText(const char* function, QString& text) {
  QByteArray buffer = text.toUtf8();
  const qint32 rc = engineLibraryFunction<int32_t (*)(char*)>(function)(buffer.data());
  text = QString::fromUtf8(buffer.constData());  // up to the first NUL
  return rc;
}

// The format flag of the IQXImf validations: always True.
constexpr qint32 kFormatted = -1;

// A new parameter-bag document holding `key` once for each value, in order. When a value is
// not written the writing stops there and *complete becomes False.
QString writeParams(const QString& key, const QVariantList& values, bool* complete = nullptr) {
  const qx::com::Ptr<qx::com::Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));
  QVariant document = QString();
  if (complete) *complete = true;
  for (const QVariant& value : values) {
    if (!qx::com::call(bag, "SetParamValue", {key, qx::vb::CStr(value), byRef(document)}).toBool() && complete) {
      *complete = false;
      break;
    }
  }
  return document.toString();
}

}  // namespace

// ---- document validation and float values -----------------------------------------------------

qint32 Dizuv::Dizuv_ValidateXMLPropertyBuffer(qint32 iClass, qint32 iType, const QString& strXML,
                                              QString& strXMLOutput, qint32 cbXMLMax) {
  return heldImf(m_objIQXImf).QXValidateXMLAttribBuffer(iClass, iType, strXML, kFormatted, strXMLOutput, cbXMLMax);
}

qint32 Dizuv::Dizuv_ValidateXMLAttribBufferAndMaybeSave(qint32 ddId, qint32 iClass, qint32 iType, const QString& strXML,
                                                        QString& strXMLOutput, qint32 cbXMLMax, qint32 bSave) {
  return heldImf(m_objIQXImf).QXValidateXMLAttribBufferAndMaybeSave(ddId, iClass, iType, strXML, kFormatted,
                                                                    strXMLOutput, cbXMLMax, bSave);
}

qint32 Dizuv::Dizuv_ValidateXMLAttribBufferAndMaybeSaveObject(qint32 ddId, qint32 iClass, qint32 iType,
                                                              const QVariant& strName, qint32 qxEditHandle,
                                                              const QString& strXML, QString& strXMLOutput,
                                                              qint32 cbXMLMax, qint32 bSave) {
  const QString name = qx::vb::CStr(strName);  // before the object is asked for, as the arguments were
  return heldImf(m_objIQXImf).QXValidateXMLAttribBufferAndMaybeSaveObject(ddId, iClass, iType, name, qxEditHandle,
                                                                          strXML, kFormatted, strXMLOutput, cbXMLMax,
                                                                          bSave);
}

qint32 Dizuv::Dizuv_ValidateXMLAttribBufferAndMaybeCreateObject(qint32 iClass, qint32 iType, const QVariant& strName,
                                                                const QString& strXML, QString& strXMLOutput,
                                                                qint32 cbXMLMax, qint32 bSave,
                                                                qint32& lpidDefinitionRet) {
  const QString name = qx::vb::CStr(strName);
  return heldImf(m_objIQXImf).QXValidateXMLAttribBufferAndMaybeCreateObject(iClass, iType, name, strXML, kFormatted,
                                                                            bSave, strXMLOutput, cbXMLMax,
                                                                            lpidDefinitionRet);
}

qint32 Dizuv::Dizuv_GetObjectFloatStorageValue(qint32 dwClass, qint32 dwType, const QString& bsPropName,
                                               const QString& bsValue, QString& bsFormatedValue, qint32 cbRet) {
  return heldImf(m_objIQXImf).QXGetObjectFloatStorageValue(dwClass, dwType, bsPropName, bsValue, bsFormatedValue,
                                                            cbRet);
}

qint32 Dizuv::Dizuv_GetObjectFloatDisplayValue(qint32 dwClass, qint32 dwType, const QString& bsPropName,
                                               const QString& bsValue, QString& bsFormatedValue, qint32 cbRet) {
  return heldImf(m_objIQXImf).QXGetObjectFloatDisplayValue(dwClass, dwType, bsPropName, bsValue, bsFormatedValue,
                                                            cbRet);
}

// ---- choices of a list property -----------------------------------------------------------------

qint32 Dizuv::Dizuv_GetChoicesListAsXML(qint32 ddId, qint32 wMajorType, qint32 wMinorType, const QString& strXML,
                                        const QString& strName, const QString& strPropName,
                                        const QString& strRestrictionValue, QString& strXMLOutput, qint32 cbXMLMax) {
  // The engine writes into a buffer of blanks; the texts go in the 8-bit encoding, UTF-8 here,
  // so they go as they are.
  QVariant out = QString(qMax<qint32>(cbXMLMax, 0), u' ');
  const qint32 rc = qx::com::call(EnsureServicesEngine(), "GetChoicesListAsXML",
                                  {ddId, wMajorType, wMinorType, strXML, strName, strPropName, strRestrictionValue,
                                   byRef(out), cbXMLMax})
                        .toInt();
  strXMLOutput = trimBlanks(out.toString());
  return rc;
}

// ---- edit sessions ------------------------------------------------------------------------------

qint32 Dizuv::Dizuv_GetQXEditSession(qint32 ddId, bool bLock, QString& strErrMsg, qint32 cbErrMsg,
                                     qint32& qxEditHandle) {
  QString message = strErrMsg;
  qint32 handle = qxEditHandle;
  qint32 result = 0;
  try {
    CheckImfResult(heldImf(m_objIQXImf).QXGetEditObjectByddId(ddId, bLock ? -1 : 0, message, cbErrMsg, handle));
  } catch (const qx::com::ComError&) {
    result = -1;  // every failure, of the engine or of the call, is the one answer -1
  }
  strErrMsg = message;
  qxEditHandle = handle;
  return result;
}

qint32 Dizuv::Dizuv_ReleaseQXEditSession(qint32 ddId, qint32 qxEditHandle, QString& strErrMsg, qint32 cbErrMsg) {
  QString message = strErrMsg;
  qint32 result = 0;
  try {
    CheckImfResult(heldImf(m_objIQXImf).QXReleaseEditObjectByddId(ddId, qxEditHandle, message, cbErrMsg));
  } catch (const qx::com::ComError&) {
    result = -1;
  }
  strErrMsg = message;
  return result;
}

// ---- encyclopedia locks -------------------------------------------------------------------------

Encyclopedia& Dizuv::lockedEncyclopedia() const {
  Encyclopedia* ency = objectModelState().gEncyclopedia.get();
  if (!ency) qx::com::raiseError(1, QStringLiteral("Encyclopedia not open"));
  return *ency;
}

bool Dizuv::Dizuv_OpenLock() {
  qint32 mode = NETOPENREADWRITE;
  return lockedEncyclopedia().OpenLock(mode);
}

bool Dizuv::Dizuv_CloseUnlock() {
  qint32 mode = NETOPENREADWRITE;
  return lockedEncyclopedia().CloseUnLock(mode);
}

bool Dizuv::Dizuv_CloseUnlockCommit(bool bCommit) {
  qint32 mode = NETOPENREADWRITE;
  bool commit = bCommit;
  return lockedEncyclopedia().CloseUnLockCommit(mode, commit);
}

// ---- identities ---------------------------------------------------------------------------------

qint32 Dizuv::Dizuv_SetAuthUser(QString& sAuthUser) { return callWithText("QXSetAuthUser", sAuthUser); }

qint32 Dizuv::Dizuv_SetAuditId(QString& sAuditId) { return callWithText("QXSetAuditId", sAuditId); }

// ---- servers ------------------------------------------------------------------------------------

QString Dizuv::Dizuv_GetSQLServerList() {
  QVariant names;
  const qint32 count =
      qx::com::call(qx::com::createObject(kAdoUtilities), "QX_ADO_GetSQLServerList", {byRef(names)}).toInt();
  if (count < 0) return QString::number(count);
  if (qx::com::toObjectRef(names).isNothing()) return QString();
  bool complete = false;
  const QString document = writeParams(QStringLiteral("Servername"), qx::com::enumerate(names), &complete);
  return complete ? document : QString::number(count);
}

bool Dizuv::Dizuv_VerifyServerConnection(const QString& v_strConnect) {
  return qx::com::call(qx::com::createObject(kAdoUtilities), "QX_ADO_IsConnectionToServerValid", {v_strConnect})
      .toBool();
}

// ---- the enterprise-manager catalog -------------------------------------------------------------
// The catalog object's members: Servers (the server list), the list's FindServer(name, kind)
// (the entry, or Nothing), and the entry's AuditId, Encyclopedias (names) and the per-user
// documents GetUserEncyXML(user, ency) / SetUserEncyXML(user, ency, xml).

template <class Work>
qint32 Dizuv::withCatalogEntry(const QString& connectString, const QString& catalogUser, Work&& work) {
  try {
    QVariant reference;
    heldImf(m_objIQXImf).QXGetZWEnterpriseManagerReference(connectString, catalogUser, reference);
    // Released in the reverse order: entry, list, catalog.
    const ObjectRef catalog = qx::com::toObjectRef(reference);
    if (catalog.isNothing()) return 0;
    const ObjectRef servers = qx::com::toObjectRef(qx::com::get(catalog, "Servers"));
    if (servers.isNothing()) return 0;
    const QString server = GetConnectStringValue(QStringLiteral("Server="), connectString);
    const QString provider = GetConnectStringValue(QStringLiteral("Provider="), connectString);
    const qint32 kind = provider == kOracleProvider ? 2 : 1;
    const ObjectRef entry = qx::com::toObjectRef(qx::com::call(servers, "FindServer", {server, kind}));
    if (!entry.isNothing()) work(entry);
    return 0;
  } catch (const qx::com::ComError&) {
    return -1;
  }
}

qint32 Dizuv::Dizuv_GetEMAuditId(const QString& sConnectString, const QString& sCatalogUser, QString& sEMAuditId) {
  sEMAuditId.clear();
  return withCatalogEntry(sConnectString, sCatalogUser, [&](const ObjectRef& entry) {
    sEMAuditId = qx::vb::CStr(qx::com::get(entry, "AuditId"));
  });
}

qint32 Dizuv::Dizuv_GetEMEncys(const QString& sConnectString, const QString& sCatalogUser, QString& sEncysXML) {
  sEncysXML.clear();
  return withCatalogEntry(sConnectString, sCatalogUser, [&](const ObjectRef& entry) {
    sEncysXML = writeParams(QStringLiteral("Ency"), qx::com::enumerate(qx::com::get(entry, "Encyclopedias")));
  });
}

qint32 Dizuv::Dizuv_GetEMUserEncyXML(const QString& v_strConnectString, const QString& v_strCatalogUser,
                                     QString& r_strXML, const QVariant& v_strUser, const QVariant& v_strEncy) {
  r_strXML.clear();
  return withCatalogEntry(v_strConnectString, v_strCatalogUser, [&](const ObjectRef& entry) {
    r_strXML = qx::vb::CStr(qx::com::call(entry, "GetUserEncyXML", {v_strUser, v_strEncy}));
  });
}

qint32 Dizuv::Dizuv_SetEMUserEncyXML(const QString& v_strConnectString, const QString& v_strCatalogUser,
                                     const QString& v_strXML, const QVariant& v_strUser, const QVariant& v_strEncy) {
  return withCatalogEntry(v_strConnectString, v_strCatalogUser, [&](const ObjectRef& entry) {
    qx::com::call(entry, "SetUserEncyXML", {v_strUser, v_strEncy, v_strXML});
  });
}

}  // namespace qx::main
