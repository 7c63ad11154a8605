/*
 * Gives the base answers to the requests of the views explorer. Some raise ObjectVariableNotSet,
 * some only write a log line, and others pass the request on to the command bars, the engine or
 * the application object. Callers reach the set through viewsExplorerCalls, which returns the
 * object installed with setViewsExplorerCalls, or a plain one while none is installed.
 */
#include "main/browser/ViewsExplorerCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/AssetImport.h"
#include "main/objectmodel/AssetPublishing.h"
#include "main/objectmodel/QXUI.h"
#include "main/metamodel/MetaCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<ViewsExplorerCalls>& installed() {
  static std::shared_ptr<ViewsExplorerCalls> calls;
  return calls;
}

// Marked noreturn, so the methods below that promise a value need no return statement.
[[noreturn]] void noMainModule() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

// The operation's module is not part of the program yet: the request is logged, nothing else.
void notAvailable(const char* operation) {
  WriteLog(QStringLiteral("Views explorer request not available: ") + QLatin1String(operation));
}

constexpr qint32 kAuditIdMax = 32;

}  // namespace

qint32 ViewsExplorerCalls::OpenDiagramFromViewBrowser(qint32, qint32, const QString&, bool) { noMainModule(); }
bool ViewsExplorerCalls::OpenItemFromViewBrowser(qint32, qint32, qint32) { noMainModule(); }
void ViewsExplorerCalls::BrowserEngineAction2(qint32, qint32, qint32) { noMainModule(); }
void ViewsExplorerCalls::BrowserEngineAction3(qint32, qint32, const QString&, qint32) { noMainModule(); }
void ViewsExplorerCalls::ActivateViewsExplorerPane(QWidget*) { noMainModule(); }
void ViewsExplorerCalls::OpenReferencedByPane() { noMainModule(); }
void ViewsExplorerCalls::ShowLodestarIntegration(bool, qint32, bool) { noMainModule(); }

QWidget* ViewsExplorerCalls::ActivePaneForm() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return dock->GetActiveForm();
}

// The reference argument stays as the caller set it, here and in the other requests that are only
// logged.
void ViewsExplorerCalls::VerifySelectedItems(const QVariant&, qint16, bool&) { notAvailable("VerifySelectedItems"); }
void ViewsExplorerCalls::AssertRelsForSelectedItems(const QVariant&, bool&) {
  notAvailable("AssertRelsForSelectedItems");
}
void ViewsExplorerCalls::RunExplorerMacro(const QVariant&, bool&) { notAvailable("RunExplorerMacro"); }
void ViewsExplorerCalls::ExportCSVForSelectedItems(const QVariant&, bool&) {
  notAvailable("ExportCSVForSelectedItems");
}
void ViewsExplorerCalls::PublishToKestor(const QVariant& selection, bool& result, const QVariant& definition,
                                         bool second) {
  // An omitted definition arrives as an invalid QVariant and is passed on as an empty object
  // reference.
  QVariant asset = definition.isValid() ? definition : qx::com::nothing();
  // The qualified name is needed: inside the class the plain name finds this method first and
  // hides the free function.
  qx::main::PublishToKestor(qx::com::toObjectRef(selection), result, asset, second);
}
void ViewsExplorerCalls::ImportFromKestor(const QVariant& definition, bool second) {
  QVariant asset = definition.isValid() ? definition : qx::com::nothing();
  qx::main::ImportFromKestor(asset, second);
}

// With no provider reported and a link count of 0, a caller that checks these first has no reason
// to ask for a link item.
bool ViewsExplorerCalls::IsOSLCCMProviderPresent() { return false; }
bool ViewsExplorerCalls::IsOSLCAMProviderPresent() { return false; }
bool ViewsExplorerCalls::IsOSLCRMProviderPresent() { return false; }
bool ViewsExplorerCalls::IsAnyOSLCProviderConfigured() { return false; }
qint32 ViewsExplorerCalls::RecentOSLCLinkCount() { return 0; }
void ViewsExplorerCalls::GetRecentOSLCLinkItem(qint32, QString&, QString&, QString&) {
  notAvailable("GetRecentOSLCLinkItem");
}
void ViewsExplorerCalls::CreateExplorerOSLCLinkFromRecent(const QVariant&, qint32) {
  notAvailable("CreateExplorerOSLCLinkFromRecent");
}
void ViewsExplorerCalls::CreateExplorerAMLinks(const QVariant&) { notAvailable("CreateExplorerAMLinks"); }
void ViewsExplorerCalls::CreateExplorerCMLinks(const QVariant&) { notAvailable("CreateExplorerCMLinks"); }
void ViewsExplorerCalls::CreateExplorerRMLinks(const QVariant&) { notAvailable("CreateExplorerRMLinks"); }
void ViewsExplorerCalls::ShowExplorerIncomingOSLCLinks(qint32, qint32, qint32) {
  notAvailable("ShowExplorerIncomingOSLCLinks");
}
void ViewsExplorerCalls::ShowHoverWindow() {}
void ViewsExplorerCalls::ShowOSLCLinkHoverForExplorerItem(qint32, qint32, qint32) {
  notAvailable("ShowOSLCLinkHoverForExplorerItem");
}
void ViewsExplorerCalls::ShowOSLCLinkHoverForIdentifier(qint32, qint32, qint32) {
  notAvailable("ShowOSLCLinkHoverForIdentifier");
}
void ViewsExplorerCalls::RemoveExplorerOSLCLinks(qint32) { notAvailable("RemoveExplorerOSLCLinks"); }

// The flags start at 0, so a query that sets nothing reads as a command that is neither shown nor
// enabled.
qint32 ViewsExplorerCalls::CommandStateFlags(qint32 id) {
  qint32 flags = 0;
  GetCommandState(kQueryCommand, QString::number(id), flags, nullptr);
  return flags;
}

// Takes the Provider item out of the encyclopedia's connection string by a call made by name,
// whose variant result CStr turns into text.
QString ViewsExplorerCalls::EncyclopediaProvider() {
  const QString connect = requireApplicationEncyclopedia().ConnectString();
  return qx::vb::CStr(
      qx::com::call(ADOUtilitiesObject(), "QX_ADO_ReadItemFromConnectionString", {QStringLiteral("Provider="), connect}));
}

QString ViewsExplorerCalls::CurrentAuditId() {
  // The engine fills a buffer made beforehand, here 32 spaces, so the list needs a name: the text
  // is read back from its first element after the call. CutAtNul drops what follows the
  // terminator, and a return code other than 0 gives an empty string.
  QVariantList args{QString(kAuditIdMax, u' '), kAuditIdMax};
  const qint32 rc = qx::com::call(state().gImfEngine, "QXGetCurrentAuditId", args).toInt();
  return rc == 0 ? qx::vb::CutAtNul(args.value(0).toString()) : QString();
}

qint32 ViewsExplorerCalls::QXCreateEditDefinition(qint32 type, const QString& name) {
  // Local copies, so that nothing the call writes to its arguments reaches the caller's name.
  qint32 definitionType = type;
  QString definitionName = name;
  return qx::com::makePtr<QXUI>()->QXCreateEditDefinition(definitionType, definitionName);
}

// Without an application object nothing is raised and retCode keeps the caller's value.
void ViewsExplorerCalls::RaiseShowNode(qint32 ddId, qint32 itemClass, qint32 type, const QString& name,
                                       const QString& memo, qint32 lockFlags, qint32& retCode) {
  if (auto* app = objectModelState().gApplication.get())
    app->RaiseShowNode(0, QString(), ddId, itemClass, type, name, memo, lockFlags, retCode);
}

void ViewsExplorerCalls::RaiseInsertBrowserMenuItem(const QVariant& ids, qint32& menuId, QString& menuName,
                                                    qint32& flags) {
  if (auto* app = objectModelState().gApplication.get()) {
    qx::com::ObjectRef list = qx::com::toObjectRef(ids);
    app->RaiseInsertBrowserMenuItem(list, menuId, menuName, flags);
  }
}

void ViewsExplorerCalls::RaiseUserBrowserMenuItem(const QVariant& ids, qint32 menuId) {
  if (auto* app = objectModelState().gApplication.get())
    app->RaiseUserBrowserMenuItem(qx::com::toObjectRef(ids), menuId);
}

// The returned reference must not be kept, since setViewsExplorerCalls may release the object
// behind it. Asking again each time also picks up a newly installed one.
ViewsExplorerCalls& viewsExplorerCalls() {
  static ViewsExplorerCalls none;
  return installed() ? *installed() : none;
}

// Returns the former object, so that it can be installed again later; an empty pointer brings the
// plain default back.
std::shared_ptr<ViewsExplorerCalls> setViewsExplorerCalls(std::shared_ptr<ViewsExplorerCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main
