#pragma once
// The view-browser menu control "QXViewBrowser.uctMenuCtrl" as the program's forms see it: the
// referenced-by panes (FIsReferencedBy) and the new-item dialog (FNewRequested) hold a MenuCtrl
// and receive its events through MenuCtrlEvents. Hosts that bind the events by position use
// MenuCtrlEvent.
//
// Reverse references: BuildReverseTree / BuildReverseGrid / InitializeReverseTree answer a count
// (> 0 items shown, 0 nothing refers to the id, < 0 failure); InitializeReverseTree answers a
// status (0 done, else nothing to show) and fills the count.
//
// Command codes (ExecuteCommand, IsCommandEnabled, IsCommandVisible):
//   0  open the selected item (raises OpenObject)
//   1  show what refers to the selected item in a further pane (raises NewPaneRequest)
//   20 read the references again (same display)
//   51 sort the grid by name          (GridToolAction1 does the same)
//   52 sort the grid by type          (GridToolAction2 does the same)
//   53 back to the order of the relations (available after 51/52: Command53Available)
//   55 collapse the tree to the shown item
//   56 expand every read level of the tree
// Menu mode 1 (new-item dialog): SetMenuData(text, request, second, third) lists the types of
// class `request` (diagrams when it is 0 or less) that the metamodel marks newable and visible;
// choosing one raises EnableOK(true), a double-click CloseContainer(true); GetSelection answers
// the confirmed class and type.
#include <QString>
#include <QtGlobal>

class QWidget;

namespace qx::engine {

// Positions of the control's events in its event list.
enum class MenuCtrlEvent : qint32 {
  CloseContainer = 0,
  PopupRequest = 1,
  OpenObject = 3,
  SelectionChange = 5,
  NewPaneRequest = 7,
  EnableOK = 8,
};

// The host's side: every event has a do-nothing default.
class MenuCtrlEvents {
 public:
  virtual ~MenuCtrlEvents() = default;
  virtual void CloseContainer(bool /*accept*/) {}
  virtual void PopupRequest() {}
  virtual void OpenObject(qint32 /*itemClass*/, qint32 /*type*/, qint32 /*id*/, bool& /*opened*/, qint32 /*fifth*/) {}
  virtual void SelectionChange(qint32 /*major*/, qint32 /*minor*/, qint32 /*id*/) {}
  virtual void NewPaneRequest(qint32 /*v1*/, qint32 /*v2*/, qint32 /*id*/, const QString& /*caption*/, qint32 /*v5*/,
                              qint32 /*v6*/) {}
  virtual void EnableOK(bool /*enable*/) {}
};

class MenuCtrl {
 public:
  virtual ~MenuCtrl() = default;
  // The control's window (made on first use; the host owns it once it has placed it).
  virtual QWidget* controlWidget() = 0;
  // Where the events go (null: nowhere); the host outlives its control.
  virtual void setEvents(MenuCtrlEvents* events) = 0;

  // New-item dialog.
  virtual void setMenuMode(qint16 mode) = 0;
  virtual bool SetMenuData(QString& text, qint32& request, qint32& second, qint32& third) = 0;
  virtual void GetSelection(bool& accepted, qint32& itemClass, qint32& type, qint32& extra) = 0;

  // Referenced-by panes.
  virtual void setBuildMode(qint32 mode) = 0;
  virtual qint32 command53Available() = 0;
  virtual void setHostMenuClosed(bool closed) = 0;
  virtual qint32 InitializeReverseTree(qint32& id, qint32& count, bool& tree) = 0;
  virtual void SetRootItem(qint32& id) = 0;
  virtual bool IsCommandEnabled(qint16 code) = 0;
  virtual bool IsCommandVisible(qint16 code) = 0;
  virtual void ExecuteCommand(qint16 code) = 0;
  virtual qint32 BuildReverseTree(qint32& id) = 0;
  virtual qint32 BuildReverseGrid(qint32& id) = 0;
  virtual void GridToolAction1() = 0;
  virtual void GridToolAction2() = 0;
  virtual void SetTreeDisplay(bool& tree) = 0;
};

}  // namespace qx::engine
