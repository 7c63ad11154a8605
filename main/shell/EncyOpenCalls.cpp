/*
 * Carries out, on the live shell objects, what an encyclopedia open asks for: the main Application
 * object's open, tool and pane changes in the main window, and the browser-tab overrides. A caller
 * gets the object from encyOpenCalls, which prefers an installed replacement over the one built-in
 * instance. The browser-tab calls share one hidden form that the first of them creates, so a run
 * of them has to end with UnloadBrowserTabConfig, which destroys it.
 */
#include "main/shell/EncyOpenCalls.h"

#include "main/browser/FBrowserTabConfig.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/EncyOpen.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"

#include "platform/com/ComError.h"

#include <QApplication>

#include <utility>

namespace qx::main {
namespace {

// The browser-tab configuration form, loaded without being shown while the overrides are applied.
std::unique_ptr<FBrowserTabConfig>& tabConfigForm() {
  static std::unique_ptr<FBrowserTabConfig> form;
  return form;
}
// The form needs the widget application; without one (a run without user interface) the calls
// fail as without a main module.
FBrowserTabConfig& loadedTabConfig() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  if (!tabConfigForm()) tabConfigForm() = std::make_unique<FBrowserTabConfig>();
  return *tabConfigForm();
}

std::shared_ptr<EncyOpenCalls>& installed() {
  static std::shared_ptr<EncyOpenCalls> calls;
  return calls;
}

}  // namespace

QVariant EncyOpenCalls::bBrowseOpenEncyInner(BrowseOpenEncyInnerArgs& a) {
  Application* application = objectModelState().gApplication.get();
  if (!application)
    qx::com::raiseError(qx::com::ObjectVariableNotSet, NoApplicationObjectText(), QStringLiteral("qxmodeler"));
  // The members the open reads back are passed on; the others as copies.
  QString connString = a.EncyConnString, saveText = a.retSaveTxt, type = a.EncyType, create = a.sCreate,
          source = a.ConnectStringSrc, output = a.OutputPath, connectionName = a.strConnectionName;
  // These locals take whatever the open writes to them, so the caller's bADO and lngWID stay as
  // they were passed.
  bool ado = a.bADO;
  qint32 workspace = a.lngWID;
  return application->bBrowseOpenEncyInner(connString, a.bForceAutoCreate, qx::com::ObjectRef(a.qxxml), a.bXmlFail,
                                           a.TempXml, a.RetXml, saveText, type, ado, create, a.ConnectString, source,
                                           output, connectionName, workspace);
}

void EncyOpenCalls::EncyAboutToChange(qint32& cancel) { qx::com::makePtr<QXUI>()->EncyAboutToChange(cancel); }

void EncyOpenCalls::SetToolEnabled(const QString& toolName, bool enabled) {
  QXToolbar* atb = MainWindow().ATB();
  if (!atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // A name the toolbar does not hold changes nothing, as for the pending tool requests.
  if (const qx::com::Ptr<QXToolbarTool> tool = atb->Tools()->item(toolName)) tool->setEnabled(enabled);
}

qint32 EncyOpenCalls::GetSpecialPanesCount() {
  // The result is dropped: the call is there to raise error 91 when no main window exists, before
  // the dock is asked.
  MainWindow();
  return MainDock().GetSpecialPanesCount();
}

void EncyOpenCalls::LoadSpecialPanesState(qint32 mode) {
  MainWindow();
  // The mode is narrowed to 16 bits, so a value above 32767 would wrap: 65537 would arrive as 1.
  MainDock().LoadSpecialPanesState(qint16(mode));
}

void EncyOpenCalls::BrowserTabsStartUpConfigSave(const QString& encyclopediaPath) {
  loadedTabConfig().BrowserTabsStartUpConfigSave(encyclopediaPath);
}
bool EncyOpenCalls::BrowserTabOverridesExist(QString& overrideFile) {
  return loadedTabConfig().BrowserTabOverridesExist(overrideFile);
}
void EncyOpenCalls::RedoBrowserTabsUsingOverrides(const QString& overrideFile) {
  loadedTabConfig().RedoBrowserTabsUsingOverrides(overrideFile);
}
// Does nothing when no form is loaded and needs no widget application. A later browser-tab call
// builds a fresh form.
void EncyOpenCalls::UnloadBrowserTabConfig() { tabConfigForm().reset(); }

EncyOpenCalls& encyOpenCalls() {
  static EncyOpenCalls own;
  // Chosen anew at each call, so a replacement works at once. The reference should not be kept
  // across setEncyOpenCalls, which may release the object behind it.
  return installed() ? *installed() : own;
}

std::shared_ptr<EncyOpenCalls> setEncyOpenCalls(std::shared_ptr<EncyOpenCalls> calls) {
  // Passing the returned pointer back in later restores the earlier state, null included.
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main
