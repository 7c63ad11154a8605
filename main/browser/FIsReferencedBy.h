#pragma once
// The referenced-by pane: the items that refer to one definition, drawn by the view-browser
// menu control ("QXViewBrowser.uctMenuCtrl", ViewTreeBrowser) as a tree or a grid, or a message
// in the text box ctlRTF when there is nothing to list. The application-wide instance is the
// pane of docking type 14 that follows the selection; further instances (type 15) are opened
// from a pane's control and keep the caption they were docked with.
//
// The pane-form contract: ChangeReferencedBy(id), ClearRefBy(text) (ReferencedByPane). Members
// called by name: UseOptimizedRefBy, the build routines BuildTree, BuildGrid, InitializeRevTreeDDID.
#include "main/infrastructure/PaneInterfaces.h"
#include "platform/com/Object.h"
#include "platform/engine/controls/MenuCtrl.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolBar;

namespace qx::main {

class FIsReferencedBy : public QWidget, public qx::engine::MenuCtrlEvents, public ReferencedByPane {
  Q_OBJECT
  Q_PROPERTY(QObject* ctlRTF READ ctlRTF)

 public:
  // Toolbar and popup command ids.
  enum Command : qint32 {
    CmdOpen = 1, CmdRefresh = 2, CmdTreeBuild = 3, CmdGridBuild = 4, CmdGridTool1 = 5, CmdGridTool2 = 6,
    CmdGridTool53 = 7, CmdGrid51 = 8, CmdGrid52 = 9, CmdGrid53 = 10, CmdShowTree = 11, CmdShowGrid = 12,
    CmdExpand = 13, CmdCollapse = 14, CmdFurtherPane = 15,
  };

  // Loads the form (Form_Load). The control is made by its ProgID; a control that cannot be
  // made leaves the pane with its text box only.
  explicit FIsReferencedBy(QWidget* parent = nullptr);
  // For tests: the form around a control it is given (not owned).
  FIsReferencedBy(qx::engine::MenuCtrl* control, QWidget* parent = nullptr);
  ~FIsReferencedBy() override;

  Q_INVOKABLE bool UseOptimizedRefBy();
  Q_INVOKABLE void FIsReferencedBy_ConfigureForLocalisation() {}
  Q_INVOKABLE void ChangeReferencedBy(qint32 lngDDID) override;
  Q_INVOKABLE qint32 BuildTree(qint32 lngDDID);
  Q_INVOKABLE qint32 BuildGrid(qint32 lngDDID);
  Q_INVOKABLE qint32 InitializeRevTreeDDID(qint32 lngDDID, bool allowOpen, bool treeView);
  Q_INVOKABLE void ClearRefBy(const QString& message) override;
  void ViewTreeBrowser_OpenObject(qint32 itemClass, qint32 type, qint32 id, bool& opened, qint32 fifth);

  // The command-bar events: a command chosen, and the state of a toolbar or popup item.
  void CommandBars1_Execute(qint32 id);
  void CommandBars1_Update(QAction* action);

  // The control's events.
  void PopupRequest() override;
  void OpenObject(qint32 itemClass, qint32 type, qint32 id, bool& opened, qint32 fifth) override {
    ViewTreeBrowser_OpenObject(itemClass, type, id, opened, fifth);
  }
  void SelectionChange(qint32 major, qint32 minor, qint32 id) override;
  void NewPaneRequest(qint32 v1, qint32 v2, qint32 id, const QString& caption, qint32 v5, qint32 v6) override;

  // The popups as built for the next popup request (owned by the caller).
  QMenu* BuildTreePopup();
  QMenu* BuildGridPopup();

  QObject* ctlRTF() const;
  QPlainTextEdit* messageBox() const { return m_rtf; }
  QWidget* listWidget() const { return m_list; }
  qx::engine::MenuCtrl* control() const { return m_ctl; }
  QToolBar* toolbar() const { return m_toolbar; }
  QAction* toolbarAction(qint32 id) const { return m_tools.value(id); }
  // The form variables.
  qint32 ddId() const { return m_lngDDID; }
  bool allowOpen() const { return m_blnAllowOpen; }
  bool treeView() const { return m_blnTreeView; }
  bool gridView() const { return m_blnGridView; }
  QString itemName() const { return m_strItemName; }
  bool gridCommandActive() const { return m_blnGridCommandActive; }
  bool isDefaultInstance() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void Form_Unload();
  qint32 outcome(qint32 count);
  void showList(bool list);
  void showPopup(QMenu* menu);

  QPlainTextEdit* m_rtf;
  QToolBar* m_toolbar;
  QPointer<QWidget> m_list;
  qx::com::Ptr<qx::com::Object> m_ctlObject;  // the control as made by ProgID
  qx::engine::MenuCtrl* m_ctl = nullptr;
  QHash<qint32, QAction*> m_tools;
  bool m_unloaded = false;

  qint32 m_lngDDID = 0;
  bool m_blnAllowOpen = false;
  bool m_blnTreeView = false;
  bool m_blnGridView = false;
  QString m_strItemName;
  bool m_blnGridCommandActive = false;
};

// Makes a loaded FIsReferencedBy (for the pane neighbours' NewForm("FIsReferencedBy")).
QWidget* NewReferencedByForm();

}  // namespace qx::main
