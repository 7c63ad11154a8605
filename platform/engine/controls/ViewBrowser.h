#pragma once
// The view-browser tree control "QXViewBrowser.uctViewBrowser" as the views explorer
// (FViewBrowser) sees it: the host holds a ViewBrowser and receives its 44 events through
// ViewBrowserEvents, in the order of ViewBrowserEvent.
//
// Items handed over by events are objects with the late-bound properties Name (String), ddId,
// QXClass and QXType (Long); item collections are qx::com::Collection objects of them, enumerated
// with For Each.
//
// Menu commands the control asks its host about (MenuVisible / MenuEnabled) are browser command
// codes; the control shows a command only when the host answers visible, and lets it run only
// when the host answers enabled.
#include "platform/com/Object.h"

#include <QList>

#include <QString>
#include <QtGlobal>

class QWidget;

namespace qx::engine {

// One item of the tree as events hand it over.
class ViewBrowserItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(qint32 ddId READ ddId)
  Q_PROPERTY(qint32 QXClass READ QXClass)
  Q_PROPERTY(qint32 QXType READ QXType)

 public:
  ViewBrowserItem(const QString& name, qint32 ddId, qint32 itemClass, qint32 type)
      : m_name(name), m_ddId(ddId), m_class(itemClass), m_type(type) {}
  QString Name() const { return m_name; }
  qint32 ddId() const { return m_ddId; }
  qint32 QXClass() const { return m_class; }
  qint32 QXType() const { return m_type; }

 private:
  QString m_name;
  qint32 m_ddId, m_class, m_type;
};

// An item collection (a qx::com::Collection without keys) of the items, in order.
struct ViewBrowserItemData {
  QString name;
  qint32 ddId = 0, itemClass = 0, type = 0;
};
qx::com::ObjectRef makeViewBrowserItems(const QList<ViewBrowserItemData>& items);

// Positions of the control's events in its event list.
enum class ViewBrowserEvent : qint32 {
  CreateDefinition1047 = 0, CreateDefinition1048, NewObject, OpenObject, CopyObject, EditObject,
  CreateInstanceOfObject, EngineObjectAction, ActivatePane, ReadOnlyModeChanged, Unused10, PublishAssets,
  ImportAssets, PublishAssets2, ImportAssets2, Exportxml, MatrixViewer, GenerateUserProp, FocusChange,
  ObjectDeleted, ClearNotice2, ClearNotice1, ShowReferencedBy, LodestarIntegration, PackageAssets,
  InsertMenuItem, GetRecentLinks, LinkFromRecent, UserMenuItem, CreateAMLinks, CreateCMLinks, CreateRMLinks,
  ShowIncomingLinks, LinkHoverForItem, LinkHoverForIdentifier, RemoveLinks, VerifyItems, AssertRelations,
  RunMacro, ExportCSV, ConfigureTabs, ShowNode, MenuVisible, MenuEnabled,
};
inline constexpr qint32 kViewBrowserEventCount = 44;

// The host's side: every event has a do-nothing default.
class ViewBrowserEvents {
 public:
  using Items = qx::com::ObjectRef;
  virtual ~ViewBrowserEvents() = default;
  virtual void CreateDefinition1047(qint32 /*parentId*/) {}
  virtual void CreateDefinition1048(qint32 /*parentId*/) {}
  virtual void NewObject(qint32 /*itemClass*/, qint32 /*type*/, const QString& /*name*/) {}
  virtual void OpenObject(qint32 /*itemClass*/, qint32 /*type*/, qint32 /*ddId*/, bool& /*opened*/, qint32 /*extra*/) {}
  virtual void CopyObject(qint32, qint32, qint32, qint32) {}
  virtual void EditObject(qint32 /*itemClass*/, qint32 /*type*/, qint32 /*ddId*/, bool& /*opened*/) {}
  virtual void CreateInstanceOfObject(qint32, qint32, const QString&, qint32, qint32) {}
  virtual void EngineObjectAction(qint32, qint32, qint32, qint32) {}
  virtual void ActivatePane(qint32) {}
  virtual void ReadOnlyModeChanged(qint16 /*readOnly*/) {}
  virtual void PublishAssets(const Items&, bool& /*result*/) {}
  virtual void ImportAssets() {}
  virtual void PublishAssets2(const Items&, bool& /*result*/) {}
  virtual void ImportAssets2() {}
  virtual void Exportxml(const Items&, bool& /*result*/, qint32 /*option*/) {}
  virtual void MatrixViewer(const Items&, bool& /*result*/) {}
  virtual void GenerateUserProp(const Items&, bool& /*result*/) {}
  virtual void FocusChange(qint32 /*itemClass*/, qint32 /*type*/, qint32 /*ddId*/) {}
  virtual void ObjectDeleted() {}
  virtual void ClearNotice2() {}
  virtual void ClearNotice1() {}
  virtual void ShowReferencedBy(qint32, qint32, qint32) {}
  virtual void LodestarIntegration(qint32, qint32, qint32, qint32) {}
  virtual void PackageAssets(const Items&, qint16 /*mode*/, bool& /*result*/) {}
  virtual void InsertMenuItem(const Items&, qint32& /*menuId*/, QString& /*menuName*/, qint32& /*flags*/) {}
  virtual void GetRecentLinks(qx::com::ObjectRef& /*list*/) {}
  virtual void LinkFromRecent(const qx::com::ObjectRef& /*item*/, qint32 /*index*/) {}
  virtual void UserMenuItem(const Items&, qint32 /*menuId*/) {}
  virtual void CreateAMLinks(const Items&) {}
  virtual void CreateCMLinks(const Items&) {}
  virtual void CreateRMLinks(const Items&) {}
  virtual void ShowIncomingLinks(qint32, qint32, qint32) {}
  virtual void LinkHoverForItem(qint32, qint32, qint32) {}
  virtual void LinkHoverForIdentifier(qint32, qint32, qint32) {}
  virtual void RemoveLinks(qint32, qint32, qint32) {}
  virtual void VerifyItems(const Items&, qint16 /*option*/, bool& /*result*/) {}
  virtual void AssertRelations(const Items&, bool& /*result*/) {}
  virtual void RunMacro(const Items&, bool& /*result*/) {}
  virtual void ExportCSV(const Items&, bool& /*result*/) {}
  virtual void ConfigureTabs() {}
  virtual void ShowNode(qint32 /*ddId*/, qint32 /*itemClass*/, qint32 /*type*/, const QString& /*name*/,
                        const QString& /*memo*/, qint32 /*lockFlags*/, qint32& /*retCode*/) {}
  virtual void MenuVisible(qint16 /*command*/, bool& /*visible*/) {}
  virtual void MenuEnabled(qint16 /*command*/, bool& /*enabled*/) {}
};

class ViewBrowser {
 public:
  virtual ~ViewBrowser() = default;
  // The control's window (made on first use; the host owns it once it has placed it).
  virtual QWidget* controlWidget() = 0;
  // Where the events go (null: nowhere); the host outlives its control.
  virtual void setEvents(ViewBrowserEvents* events) = 0;

  virtual void InitBrowser() = 0;
  virtual void TerminateBrowser() = 0;
  virtual void SetFocusToTree() = 0;
  virtual void RefreshBrowser() = 0;
  virtual void AutoRefreshBrowser() = 0;
  virtual void CloseUnlockEncy() = 0;
  virtual void FireFocusChange() = 0;
  // As QXTreeBrowser::NewRequested: a diagram or definition request raises NewObject with
  // type 0, for the host to ask the type.
  virtual void NewRequested(qint32& request) = 0;
  // A definition object (late-bound: ddId, Name, QXType) made under the parent id.
  virtual void AddNewDefinition1047(const qx::com::ObjectRef& definition, qint32& parentId) = 0;
  virtual void AddNewDefinition1048(const qx::com::ObjectRef& definition, qint32& parentId) = 0;
  virtual void SelectNewObject(qint32& id) = 0;
  virtual bool showNodeEvents() const = 0;
  virtual void setReadOnlyMode(bool readOnly) = 0;
  // The selected items as the item collection of the events (none: nothing selected).
  virtual qx::com::ObjectRef selectedItems() const { return {}; }
};

}  // namespace qx::engine
