#pragma once
// The views explorer: a dockable pane whose whole client area is the view-browser tree control
// ("QXViewBrowser.uctViewBrowser", published as uctViewBrowserctl). The form starts the control
// when it loads and stops it when it unloads, turns each of the control's events into the
// matching item, XML, asset, lifecycle-link or automation operation, and answers the control's
// menu-state questions from the engine's command states.
//
// The program reaches it as the ViewsExplorerPane it is. Members called by name:
// FViewBrowser_ConfigureForLocalisation, NewRequested(request), Form_Activate.
#include "main/infrastructure/PaneInterfaces.h"
#include "platform/com/Object.h"
#include "platform/engine/controls/ViewBrowser.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qx::main {

class FViewBrowser : public QWidget, public qx::engine::ViewBrowserEvents, public ViewsExplorerPane {
  Q_OBJECT
  Q_PROPERTY(QObject* uctViewBrowserctl READ uctViewBrowserctl)

 public:
  // Loads the form (Form_Load): the control is made by its ProgID.
  explicit FViewBrowser(QWidget* parent = nullptr);
  // For tests: the form around a control it is given (not owned), with the control object
  // (may be null) that late-bound callers reach.
  FViewBrowser(qx::engine::ViewBrowser* control, QObject* controlObject, QWidget* parent = nullptr);
  ~FViewBrowser() override;

  Q_INVOKABLE void SetFocusToBrowserTree() override;
  Q_INVOKABLE void FViewBrowser_ConfigureForLocalisation();
  Q_INVOKABLE void RefreshViewBrowser() override;
  Q_INVOKABLE void AutoRefreshViewBrowser() override;
  Q_INVOKABLE void BrowserCloseUnlockEncy() override;
  Q_INVOKABLE void NewRequested(qint32 request);
  Q_INVOKABLE void Force_FocusChangeEvent() override;
  Q_INVOKABLE void Form_Activate();
  // Unload as closing the pane runs it (also from the destructor, once).
  void Form_Unload();

  QObject* uctViewBrowserctl() const override { return m_ctlObject; }
  qx::engine::ViewBrowser* control() const { return m_ctl; }
  // The export command of the pop-up on the selected items (as XML or an asset, or as BPMN);
  // false when no item is selected.
  bool ExportSelected(bool bpmn);

  // ---- the control's events
  void CreateDefinition1047(qint32 parentId) override { createDefinition(1047, parentId); }
  void CreateDefinition1048(qint32 parentId) override { createDefinition(1048, parentId); }
  void NewObject(qint32 itemClass, qint32 type, const QString& name) override;
  void OpenObject(qint32 itemClass, qint32 type, qint32 ddId, bool& opened, qint32 extra) override;
  void CopyObject(qint32 first, qint32 second, qint32 third, qint32 fourth) override;
  void EditObject(qint32 itemClass, qint32 type, qint32 ddId, bool& opened) override;
  void CreateInstanceOfObject(qint32 first, qint32 second, const QString& name, qint32 fourth, qint32 fifth) override;
  void EngineObjectAction(qint32 first, qint32 second, qint32 third, qint32 fourth) override;
  void ActivatePane(qint32 value) override;
  void ReadOnlyModeChanged(qint16 readOnly) override;
  void PublishAssets(const Items& items, bool& result) override;
  void ImportAssets() override;
  void PublishAssets2(const Items& items, bool& result) override;
  void ImportAssets2() override;
  void Exportxml(const Items& items, bool& result, qint32 option) override;
  void MatrixViewer(const Items& items, bool& result) override;
  void GenerateUserProp(const Items& items, bool& result) override;
  void FocusChange(qint32 itemClass, qint32 type, qint32 ddId) override;
  void ObjectDeleted() override;
  void ClearNotice2() override;
  void ClearNotice1() override;
  void ShowReferencedBy(qint32, qint32, qint32) override;
  void LodestarIntegration(qint32 first, qint32 second, qint32 third, qint32 fourth) override;
  void PackageAssets(const Items& items, qint16 mode, bool& result) override;
  void InsertMenuItem(const Items& items, qint32& menuId, QString& menuName, qint32& flags) override;
  void GetRecentLinks(qx::com::ObjectRef& list) override;
  void LinkFromRecent(const qx::com::ObjectRef& item, qint32 index) override;
  void UserMenuItem(const Items& items, qint32 menuId) override;
  void CreateAMLinks(const Items& items) override;
  void CreateCMLinks(const Items& items) override;
  void CreateRMLinks(const Items& items) override;
  void ShowIncomingLinks(qint32 first, qint32 second, qint32 third) override;
  void LinkHoverForItem(qint32 first, qint32 second, qint32 third) override;
  void LinkHoverForIdentifier(qint32 first, qint32 second, qint32 third) override;
  void RemoveLinks(qint32 first, qint32 second, qint32 third) override;
  void VerifyItems(const Items& items, qint16 option, bool& result) override;
  void AssertRelations(const Items& items, bool& result) override;
  void RunMacro(const Items& items, bool& result) override;
  void ExportCSV(const Items& items, bool& result) override;
  void ConfigureTabs() override;
  void ShowNode(qint32 ddId, qint32 itemClass, qint32 type, const QString& name, const QString& memo,
                qint32 lockFlags, qint32& retCode) override;
  void MenuVisible(qint16 command, bool& visible) override;
  void MenuEnabled(qint16 command, bool& enabled) override;

  // The selection collection made from an item collection (key: name, ddId, class and type as
  // decimal text, then "~").
  static qx::com::Ptr<qx::com::Object> SelectionFrom(const Items& items);
  // The ddIds of an item collection, in order, in a collection without keys.
  static qx::com::ObjectRef IdListFrom(const Items& items);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void createDefinition(qint32 type, qint32 parentId);
  // Runs a handler; an error shows its description (style 48, title 55481) and ends it.
  void guarded(const std::function<void()>& step);

  qx::com::Ptr<qx::com::Object> m_ctlObjectOwned;  // the control as made by ProgID
  QPointer<QObject> m_ctlObject;
  qx::engine::ViewBrowser* m_ctl = nullptr;
  QPointer<QWidget> m_tree;
  bool m_unloaded = false;
};

// Makes a loaded FViewBrowser (for the pane neighbours' NewForm("FViewBrowser")).
QWidget* NewViewsExplorerForm();

}  // namespace qx::main
