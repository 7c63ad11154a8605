#pragma once
// What the program asks of its pane forms, one small interface per kind of pane. The form
// classes (browser, display and shell areas) implement them; callers on any floor reach a form
// they hold as a QObject/QWidget through paneOf<Interface>(form).
#include "platform/com/ComError.h"

#include <QObject>
#include <QString>

namespace qx::main {

// The properties pane (FDetail).
class DetailPane {
 public:
  virtual ~DetailPane() = default;
  // Shows the properties of the object (its class, type and id).
  virtual void ChangeDetail(qint32 lngClass, qint32 lngType, qint32 lngDDID) = 0;
  // Shows a message instead of properties.
  virtual void ClearDetail(const QString& strText) = 0;
  virtual void RefreshPropertyEditor() = 0;
  // Its controls: the property grid, the picture frame, the message text box and the image.
  virtual QObject* propertyGrid1() const = 0;
  virtual QObject* frame1() const = 0;
  virtual QObject* ctlRTF() const = 0;
  virtual QObject* ctlImage() const = 0;
  // The hosted property editor (its extender), null when the pane has none.
  virtual QObject* propertyEditor() const { return nullptr; }
};

// The referenced-by pane (FIsReferencedBy).
class ReferencedByPane {
 public:
  virtual ~ReferencedByPane() = default;
  virtual void ChangeReferencedBy(qint32 lngDDID) = 0;
  virtual void ClearRefBy(const QString& message) = 0;
};

// The preview pane (frmDgmPreview).
class PreviewPane {
 public:
  virtual ~PreviewPane() = default;
  virtual void ShowPreview(qint32 major, qint32 minor, qint32 id) = 0;
  virtual void ShowPicture(const QString& fileName, const QString& caption) = 0;
  virtual void ClearPane() = 0;
  // Its controls: the picture frame and the message text box.
  virtual QObject* frame1() const = 0;
  virtual QObject* ctlRTF() const = 0;
};

// A generic window (FGeneric docked, FGenericMDI in the main window) that hosts a user control.
class GenericWindow {
 public:
  virtual ~GenericWindow() = default;
  // The hosted control (null when none).
  virtual QObject* ctlUser() const = 0;
  // The title its opener gave it.
  virtual QString Title() const = 0;
};

// The classic explorer window (FBrowse).
class ClassicExplorerPane {
 public:
  virtual ~ClassicExplorerPane() = default;
  // The browser control it hosts.
  virtual QObject* ctlBrowse() const = 0;
  // A new object of the class asked for from the browser.
  virtual void NewRequested(qint32& request) = 0;
  virtual void RefreshAllTabs() = 0;
  // Shows the properties of the browser's selected item again.
  virtual void RefreshDetail() = 0;
  // Lets go of the encyclopedia that is being closed.
  virtual void BrowserCloseUnlockEncy() = 0;
};

// The browser control an explorer window hosts: the main browser pane (QXMainBrowse, the
// classic explorer's ctlBrowse) or the framework browser (QXBrowser, in a generic window).
class BrowserControl {
 public:
  virtual ~BrowserControl() = default;
  // The tab shown holds a browser tree / diagrams.
  virtual bool TabHasBrowser() const = 0;
  virtual bool TabHasDiagrams() const = 0;
  // Tells the panes about the item selected in the tree again.
  virtual void Force_FocusChangeEvent() = 0;
  // Lets go of the encyclopedia that is being closed.
  virtual void BrowserCloseUnlockEncy() = 0;
  // The popup entry of a browser command (its command code): shown, enabled, checked, and its
  // text ("-" for a separator).
  virtual bool MenuVisible(qint32 command) = 0;
  virtual bool MenuEnabled(qint32 command) = 0;
  virtual bool MenuChecked(qint32 command) = 0;
  virtual QString MenuText(qint32 command) = 0;
};

// A browser that follows the repository's changes in its trees: the classic explorer (FBrowse)
// and its browser pane, and the framework browser (QXBrowser). The keys are the engine's.
class BrowserTreeUpdates {
 public:
  virtual ~BrowserTreeUpdates() = default;
  virtual void AdjustForDeletedObject(qint32& key) = 0;
  virtual void AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) = 0;
  virtual void AdjustForNewObject(qint32& key) = 0;
  // Opens or closes the node of that lineage.
  virtual void OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) = 0;
};

// The classic explorer's browser control (QXMainBrowse): the check marks of its popup, its
// commands and the tree's focus.
class ClassicBrowseControl {
 public:
  virtual ~ClassicBrowseControl() = default;
  // Checks or clears the popup entry of a browser command (its command code).
  virtual void CheckMenu(qint16& command, bool& state) = 0;
  // Runs a browser command (its command code) on the tree shown.
  virtual void MenuActivated(qint16 command) = 0;
  virtual void SetFocusToBrowserTree() = 0;
};

// The framework browser (QXBrowser) a generic window or a collection window hosts.
class FrameworkBrowserControl {
 public:
  virtual ~FrameworkBrowserControl() = default;
  // Shows the browser-tab collection (its id) in the tree.
  virtual void Init(qint32 collection) = 0;
  // Reads its tree again (when one is loaded).
  virtual void Refresh() = 0;
};

// A views explorer window (FViewBrowser).
class ViewsExplorerPane {
 public:
  virtual ~ViewsExplorerPane() = default;
  // The view-browser control it hosts (made by ProgID: its own members go by name).
  virtual QObject* uctViewBrowserctl() const = 0;
  virtual void SetFocusToBrowserTree() = 0;
  virtual void RefreshViewBrowser() = 0;
  // The refresh after an object changed, as the auto-refresh setting has it.
  virtual void AutoRefreshViewBrowser() = 0;
  // Lets go of the encyclopedia that is being closed.
  virtual void BrowserCloseUnlockEncy() = 0;
  // Tells the panes about the item selected in the tree again.
  virtual void Force_FocusChangeEvent() = 0;
};

// The property comparison window (frmPropCompare): its two entries, each returning the
// window's result code.
class PropertyCompareWindow {
 public:
  virtual ~PropertyCompareWindow() = default;
  virtual qint32 ShowPropertyComparisonAcrossWorkspaces(const QString& caption, qint32 compareWsId,
                                                        const QString& compareGUID, qint32 compareVersion,
                                                        qint32 withWsId, const QString& withGUID, qint32 withVersion,
                                                        qint32 options) = 0;
  virtual qint32 ShowProperties(const QString& caption, qint32 wsId, const QString& GUID, qint32 version,
                                qint32 options) = 0;
};

// The heat-map manager (frmHMMgr), which follows the main window's active diagram.
class HeatMapManagerPane {
 public:
  virtual ~HeatMapManagerPane() = default;
  // Whether the active diagram is one the manager has heat maps of.
  virtual bool IsThisDgmInCollection() = 0;
  virtual void RememberSelection() = 0;
  virtual void RefreshUI() = 0;
  virtual void SetStateofMenuAndCommandbar() = 0;
};

// The form as the pane it is: raises 91 for no form and 438 for a form that is no such pane.
template <class Pane>
Pane& paneOf(QObject* form) {
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  auto* pane = dynamic_cast<Pane*>(form);
  if (!pane) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *pane;
}

}  // namespace qx::main
