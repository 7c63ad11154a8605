#pragma once
// The framework browser pane: the user control "qxmodeler.qxbrowser" that shows one browser-tab
// collection, chosen by an automation client, in a single tree (the tree-browser control
// "treenav.QXTreeBrowser", ctlQXTreenav) without tabs. It offers the member set of the main
// browser pane so that callers treat both alike, handles the tree's notifications itself by the
// main module's item operations, and shows its own context menu of browser commands. It is
// hosted by an FGeneric window, which command 51 closes.
//
// The tree's loaded marker is its Tag: the collection id as text once loaded, "0" before and
// after; a marker that converts to 0 counts as not loaded.
#include "main/browser/BrowserPopupMenu.h"
#include "main/infrastructure/PaneInterfaces.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QLabel;

namespace qx::main {

inline constexpr const char* kQXBrowserProgId = "qxmodeler.qxbrowser";
inline constexpr const char* kTreeBrowserProgId = "treenav.QXTreeBrowser";

class QXBrowser : public QWidget, public BrowserControl, public FrameworkBrowserControl, public BrowserTreeUpdates {
  Q_OBJECT
  Q_PROPERTY(qint32 QXClass READ QXClass)
  Q_PROPERTY(bool TabHasDiagrams READ TabHasDiagrams)
  Q_PROPERTY(bool TabHasBrowser READ TabHasBrowser)
  Q_PROPERTY(QObject* ctlQXTreenav READ ctlQXTreenav)
  Q_PROPERTY(QObject* browserLabel READ browserLabel)

 public:
  explicit QXBrowser(QWidget* parent = nullptr);
  ~QXBrowser() override;

  QObject* ctlQXTreenav() const { return m_tree.data(); }
  QObject* browserLabel() const;
  BrowserPopupMenu& mnuPopup() { return m_popup; }
  QString LongName() const { return m_strLongName; }

  Q_INVOKABLE void Terminate();
  Q_INVOKABLE void Init(qint32 collection) override;
  Q_INVOKABLE void NewRequested(qint32& request);
  Q_INVOKABLE bool MenuVisible(qint32 command) override;
  Q_INVOKABLE bool MenuEnabled(qint32 command) override;
  Q_INVOKABLE bool MenuChecked(qint32 command) override;
  Q_INVOKABLE QString MenuText(qint32 command) override;
  Q_INVOKABLE void Refresh() override;
  Q_INVOKABLE void AdjustForDeletedObject(qint32& key) override;
  Q_INVOKABLE void AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) override;
  Q_INVOKABLE void AdjustForNewObject(qint32& key) override;
  Q_INVOKABLE void OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& openNode) override;
  Q_INVOKABLE void BrowserCloseUnlockEncy() override;
  qint32 QXClass() const;
  bool TabHasDiagrams() const override { return m_blnHasDiagrams; }
  bool TabHasBrowser() const override { return false; }
  Q_INVOKABLE void ExpandAll();
  Q_INVOKABLE void Qxbrowser_ConfigureForLocalisation();
  Q_INVOKABLE void CheckMenu(qint32 command, bool state);
  Q_INVOKABLE void Force_FocusChangeEvent() override;

  // The tree's notifications.
  Q_INVOKABLE void ctlQXTreenav_OpenObject(qint32 a, qint32 b, qint32 id, bool& opened, bool readOnly);
  Q_INVOKABLE void ctlQXTreenav_DeleteObject(qint32 a, qint32 b, qint32 c, const QString& name, bool& cancel);
  Q_INVOKABLE void ctlQXTreenav_GeneralNotice(const QString& text);
  Q_INVOKABLE void ctlQXTreenav_NewObject(qint32 a, qint32 b, const QString& name);
  Q_INVOKABLE void ctlQXTreenav_NodeFocusChange(qint32 major, qint32 minor, qint32 id);
  Q_INVOKABLE void ctlQXTreenav_Details(bool show, bool other);
  Q_INVOKABLE void ctlQXTreenav_ContextMenuRequest();
  Q_INVOKABLE void ctlQXTreenav_TreeFocusReceived();
  Q_INVOKABLE void ctlQXTreenav_CaptionRequest(QString& caption);
  Q_INVOKABLE void ctlQXTreenav_NodeShowing(qint32 ddId, qint32 Major, qint32 Minor, const QString& Name,
                                            const QString& Memo, qint32 LockFlags, qint32& RetCode);
  Q_INVOKABLE void ctlQXTreenav_PublishAssets(const QVariant& items, bool& flag);
  Q_INVOKABLE void ctlQXTreenav_Exportxml(const QVariant& items, bool& flag, bool option);
  Q_INVOKABLE void ctlQXTreenav_GenerateUserProp(const QVariant& items, bool& flag);
  Q_INVOKABLE void ctlQXTreenav_ImportAssets();
  Q_INVOKABLE void ctlQXTreenav_MatrixViewer(const QVariant& items, bool& flag);

  // The layout over the pane's inner rectangle (Resize) and the hide handling (Hide).
  void Layout();
  void HideTree();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool treeLoaded() const;
  QString marker() const;
  void setMarker(const QString& text);
  void executeFrameworkBrowserCommand();

  QPointer<QWidget> m_tree;
  QLabel* m_label = nullptr;
  BrowserPopupMenu m_popup;
  bool m_blnInitialising = false;
  bool m_blnInitialised = false;
  QString m_strShortName;
  QString m_strLongName;
  bool m_blnHasDiagrams = false;
  qint32 m_intPendingCommand = -1;
  bool m_blnBuildingMenu = false;
  bool m_menuBusy = false;
};

}  // namespace qx::main
