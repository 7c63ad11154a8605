/*
 * Keeps one replaceable implementation of the seam and supplies the base-class bodies that answer
 * while none is installed. Each qxuiServiceCalls() looks at the shared pointer afresh, so a newly
 * installed object serves from the next lookup on. A derived class that leaves a member out
 * inherits its body from here.
 */
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// Returned by reference so that the setter can swap the pointer in place; as a function-local
// static it is built on first use, whichever caller comes first.
std::shared_ptr<QXUIServiceCalls>& installed() {
  static std::shared_ptr<QXUIServiceCalls> calls;
  return calls;
}

// The noreturn mark lets bodies with a result type call this and have no return statement.
[[noreturn]] void noMainModule() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

qint32 QXUIServiceCalls::OpenDiagramWindowCallback(qint32&, qint32, qint32) { noMainModule(); }
qint32 QXUIServiceCalls::FindWindowCallback(qint32) { noMainModule(); }
qint32 QXUIServiceCalls::CreateEditDefinition(qint32, const QString&) { noMainModule(); }
qint32 QXUIServiceCalls::CreateEditDefinitionInstance(qint32, const QString&, qint32) { noMainModule(); }
void QXUIServiceCalls::ApplyBrowserTabOverrides(const QString&) { noMainModule(); }
bool QXUIServiceCalls::BrowseOpenEncyclopedia(const QString&, bool, bool, bool, qint32, qint32) { noMainModule(); }
QWidget* QXUIServiceCalls::NewForm(const QString&) { noMainModule(); }
QWidget* QXUIServiceCalls::PreviewPane() { noMainModule(); }
QWidget* QXUIServiceCalls::ActiveDiagramForm() { return nullptr; }
QWidget* QXUIServiceCalls::ActiveMDIChild() { return nullptr; }
void QXUIServiceCalls::ActivateDiagramForm(QWidget*) { noMainModule(); }
qint32 QXUIServiceCalls::DiagramControlHandle(QWidget*) { return 0; }
QWidget* QXUIServiceCalls::FindExternalDiagramWindow(qint32) { return nullptr; }
void QXUIServiceCalls::CloseMDIChild(QWidget*) { noMainModule(); }
bool QXUIServiceCalls::FindAndShowGenericWindow(const QString&) { return false; }
void QXUIServiceCalls::ShowMDIChild(QWidget*) { noMainModule(); }
bool QXUIServiceCalls::FocusExternalDiagramWindow(qint32) { return false; }
void QXUIServiceCalls::ShowOSLCLinkHover(qint32, qint32, qint32, qint32) {}
void QXUIServiceCalls::ShowOSLCLinkHoverForIdentifier(qint32, qint32, qint32) {}
void QXUIServiceCalls::CreateOSLCLinkFromRecentItem(qint32, qint32) {}
void QXUIServiceCalls::ShowOSLCLinkForHistoryCR(const QString&, const QString&, const QString&, qint32, qint32) {}

// The reference does not own the object: one kept across setQXUIServiceCalls may outlive it, so
// fetch it anew for each use.
QXUIServiceCalls& qxuiServiceCalls() {
  static QXUIServiceCalls none;
  return installed() ? *installed() : none;
}

// Holding the result keeps the former implementation alive, and passing it back in restores it.
std::shared_ptr<QXUIServiceCalls> setQXUIServiceCalls(std::shared_ptr<QXUIServiceCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main
