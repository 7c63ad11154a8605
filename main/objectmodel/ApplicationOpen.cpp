// Application: the encyclopedia opens. The simple members hand a path, a connection string or a
// display name to the engine; bBrowseOpenEncyInner carries out the open dialog's exchange with
// the services engine through parameter texts. The engine then reports the open to the shell
// (QXUI.EncyOpen), whose raiser makes the global Encyclopedia.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelCalls.h"

#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"
#include "main/imf/IQXImf.h"

#include "platform/ado/DataLink.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QRegularExpression>

#include <utility>

namespace qx::main {
namespace {

using qx::com::byRef;

constexpr qint32 kObjectErrorPlusOne = qint32(0x80040001u);

// Messages and texts.
constexpr qint32 kBrowseFailedMessage = 26;
constexpr qint32 kCreateFailedMessage = 27;
constexpr qint32 kOpenFailedMessage = 28;
constexpr qint32 kOpeningStatus = 343;
constexpr qint32 kWorkspacesOffText = 532;
constexpr qint32 kMetaModelCacheText = 634;
constexpr qint32 kCatalogStatus = 635;
constexpr qint32 kMetaModelCacheStatus = 451;
constexpr qint32 kObjectSourceText = 55024;
constexpr qint32 kProductCaptionText = 55023;
constexpr qint32 kVersionText = 54540;

// A workspace open while workspaces are off: the plain number, not an object error.
constexpr qint32 kWorkspacesOffError = 532;

const QString kWizard = QStringLiteral("Wizard");

std::shared_ptr<EncyStatusChecks>& installedChecks() {
  static std::shared_ptr<EncyStatusChecks> checks;
  return checks;
}

EncyStatusChecks& statusChecks() {
  static EncyStatusChecks none;
  return installedChecks() ? *installedChecks() : none;
}

[[noreturn]] void raiseParamFailure() {
  qx::com::raiseError(kObjectErrorPlusOne, QString(), LocalString(kObjectSourceText));
}

// The reply's error shown (unless 43708); raises when the reply has no "ErrorNumber" at all.
qint32 replyCheck(const QString& reply) {
  qint32 number = 0;
  if (!ShowParamsError(reply, &number, true)) raiseParamFailure();
  return number;
}

// A services-engine exchange: request in, reply out; the engine's result code.
qint32 exchange(const char* member, const QString& request, QString& reply) {
  QVariant answer = reply;
  const qint32 rc = qx::com::call(EnsureServicesEngine(), member, {request, byRef(answer)}).toInt();
  reply = answer.toString();
  return rc;
}

// A connection text as it may be kept or shown: without its password items.
QString withoutSecrets(const QString& text) {
  static const QRegularExpression password(QStringLiteral(R"((^|[;|])\s*(password|pwd)\s*=)"),
                                           QRegularExpression::CaseInsensitiveOption);
  return text.contains(password) ? qx::ado::withoutPassword(text) : text;
}

}  // namespace

EncyStatusChecks& encyStatusChecks() { return statusChecks(); }

bool HandMetaModelCacheToEngine(const qx::com::ObjectRef& metaModel, bool showStatus) {
  QVariant required = qint32(0);
  qx::com::call(EnsureServicesEngine(), "IsMetaModelXmlRequired", {byRef(required)});
  if (required.toInt() == 0) return true;
  if (showStatus) SetStatusPanelText(1, LocalString(kMetaModelCacheStatus));
  const QString file = metaModelCalls().WriteMetaModelCacheFile(metaModelObject(metaModel));
  QVariant rc = qint32(0);
  if (!file.isEmpty()) qx::com::call(EnsureServicesEngine(), "LoadMetaModelXml", {file, byRef(rc)});
  return !file.isEmpty() && rc.toInt() == 0;
}

bool EncyStatusChecks::IsEncyStatusBit4Set() { return false; }
bool EncyStatusChecks::IsEncyStatusBit1Set() { return false; }
void EncyStatusChecks::RegisterWithEnterpriseManager(const QString&) {
  qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("Application"));
}

std::shared_ptr<EncyStatusChecks> setEncyStatusChecks(std::shared_ptr<EncyStatusChecks> checks) {
  return std::exchange(installedChecks(), std::move(checks));
}

// ---- the simple opens -------------------------------------------------------------------------

void Application::OpenEncyclopedia(QString& EncyclopediaPath) {
  state().gPendingEncyclopediaOpen = false;
  CheckImfResult(heldImf(m_objIQXImf).QXSetEncyclopediaPath(EncyclopediaPath));
}

void Application::OpenEncyclopediaUsingConnectionString(const QString& strConnection) {
  state().gPendingEncyclopediaOpen = false;
  CheckImfResult(heldImf(m_objIQXImf).QXSetEncyclopediaUsingConnectionString(strConnection));
}

void Application::OpenEncyclopediaUsingDisplayName(const QString& strDisplayName) {
  state().gPendingEncyclopediaOpen = false;
  CheckImfResult(heldImf(m_objIQXImf).QXSetEncyclopediaUsingDisplayName(strDisplayName));
}

namespace {

void requireWorkspaces() {
  if (!state().gWorkspacesOn)
    qx::com::raiseError(kWorkspacesOffError, LocalString(kWorkspacesOffText), QStringLiteral("QXModeler.Application"));
}

}  // namespace

void Application::OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& strConnection, qint32 v_lngWID) {
  requireWorkspaces();
  state().gPendingEncyclopediaOpen = false;
  CheckImfResult(qx::com::call(EnsureServicesEngine(), "OpenEncyclopediaUsingConnectionStringAndWorkspace",
                               {strConnection, v_lngWID})
                     .toInt());
}

void Application::OpenEncyclopediaUsingDisplayNameAndWorkspace(const QString& strDisplayName, qint32 v_lngWID) {
  requireWorkspaces();
  state().gPendingEncyclopediaOpen = false;
  CheckImfResult(
      qx::com::call(EnsureServicesEngine(), "OpenEncyclopediaUsingDisplayNameAndWorkspace", {strDisplayName, v_lngWID})
          .toInt());
}

// ---- the open dialog's exchange ------------------------------------------------------------

QVariant Application::bBrowseOpenEncyInner(QString& EncyConnString, bool& bForceAutoCreate,
                                           const qx::com::ObjectRef& qxxml, bool& bXmlFail, QString& TempXml,
                                           QString& RetXml, QString& retSaveTxt, QString& EncyType, bool& bADO,
                                           QString& sCreate, QString& ConnectString, QString& ConnectStringSrc,
                                           QString& OutputPath, QString& strConnectionName, qint32& lngWID) {
  auto read = [&](const QString& key, QString* value) {
    QVariant v = QString();
    if (!qx::com::call(qxxml, "GetParamValue", {RetXml, key, byRef(v)}).toBool()) bXmlFail = true;
    else if (value) *value = v.toString();
  };
  // A new request of these keys, in order; a key not written makes the request fail.
  auto request = [&](const QList<QPair<const char*, QString>>& keys) {
    TempXml.clear();
    for (const auto& [key, value] : keys) {
      QVariant text = TempXml;
      if (!qx::com::call(qxxml, "SetParamValue", {QLatin1String(key), value, byRef(text)}).toBool()) bXmlFail = true;
      TempXml = text.toString();
    }
    if (bXmlFail) raiseParamFailure();
  };

  if (exchange("BrowseEncyclopediaXml", TempXml, RetXml) != 0) {
    ShowMessage(LocalString(kBrowseFailedMessage), qx::win::vbCritical);
    return false;
  }
  if (replyCheck(RetXml) != 0) return false;
  read(QStringLiteral("ConnectString"), &ConnectString);
  read(QStringLiteral("Version"), nullptr);

  const bool create = sCreate == QLatin1String("TRUE");
  if (create && !bForceAutoCreate) {
    request({{"ConnectSource", ConnectStringSrc},
             {"ConnectString", ConnectString},
             {"OutputPath", OutputPath},
             {"bNewEncy", sCreate}});
    // A failed create is still followed by the open.
    if (exchange("CreateEncyclopediaXml", TempXml, RetXml) != 0) ShowMessage(LocalString(kCreateFailedMessage), qx::win::vbCritical);
    else replyCheck(RetXml);
  }

  request({{"ConnectSource", ConnectStringSrc},
           {"ConnectString", ConnectString},
           {"OutputPath", OutputPath},
           {"bUseADO", bADO ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
           {"EncyType", EncyType},
           {"bCreate", sCreate},
           {"Version", LocalString(kVersionText)},
           {"Password", QString()},
           {"bUpdateWinINI", retSaveTxt},
           {"hWnd_DONTUSE", QString::number(windowCalls().MainWindowHandle())},
           {"ConnectionName", strConnectionName},
           {"WorkspaceID", QString::number(lngWID)}});
  SetStatusPanelText(1, LocalString(kOpeningStatus));
  if (exchange("OpenEncyclopediaXml", TempXml, RetXml) != 0) {
    ShowMessage(LocalString(kOpenFailedMessage), qx::win::vbCritical);
    return false;
  }
  if (replyCheck(RetXml) != 0) return false;

  // A new repository in the LibNet format gets the metamodel cache the engine asks for, and
  // one reached through the enterprise manager is registered in its catalog.
  if (create && statusChecks().IsEncyStatusBit4Set()) {
    // The error's number is the text of its string, turned into a number.
    if (!HandMetaModelCacheToEngine(openEncyclopedia().metaModel(), false))
      RaiseError(qx::vb::CLng(LocalString(kMetaModelCacheText)), QStringLiteral("Application.bBrowseOpenEncyInner"),
                 LocalString(kMetaModelCacheText));
    if (statusChecks().IsEncyStatusBit1Set()) {
      SetStatusPanelText(1, LocalString(kCatalogStatus));
      statusChecks().RegisterWithEnterpriseManager(EncyConnString);
    }
  }

  // The encyclopedia becomes the last one used. A database password is never kept: the
  // reopen asks for it, as for any login.
  if (bADO) {
    WriteIni(kWizard, QStringLiteral("LastEncyclopedia"), withoutSecrets(ConnectStringSrc));
    WriteIni(kWizard, QStringLiteral("LastWorkspace"), QString::number(lngWID));
  } else {
    QString last = ConnectString;
    if (last.endsWith(u'\\')) last.chop(1);
    WriteIni(kWizard, QStringLiteral("LastEncyclopedia"), withoutSecrets(last));
    // Without a main window (an automation run) there is no caption to set.
    if (!state().gMainForm.isNull())
      mainWindowCalls().SetMainCaption(LocalString(kProductCaptionText) + QStringLiteral(" - ") + withoutSecrets(ConnectString));
  }
  return true;
}

}  // namespace qx::main
