#pragma once
// frmObjectHistorySearchPane: the search pane of the object-history pane. One task panel of
// five groups (Search, Modified, Why, Workspace, Context) edits a HistoryFilter: the search
// request (Search button, Enter in the name box) writes name, class, type, When and Where into
// the filter and raises FilterUpdated; the Why box and the Context options write into the
// filter as soon as they change; UpdateControls rebuilds every control from the filter.
//
// The host (the object-history pane) hands over the filter (Filter) and the workspace tree
// document (WSDom, again in its RefreshWorkspaceTree handler), reloads its history on
// FilterUpdated, lays the pane out with ResizePane, and around a history load turns Search into
// Cancel (EnableSearchButton) and polls Cancel.
//
// Setting a control from code runs the same handling as the user's change (class list, date
// boxes, Why box, Context options). Lengths of the layout are in twips.
#include "main/history/HistoryFilter.h"

#include "platform/com/Object.h"
#include "platform/xml/Document.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::ui {
class DatePicker;
class TaskPanel;
class TaskPanelView;
}  // namespace qx::ui

namespace qx::main {

class frmObjectHistorySearchPane : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool MergeMode READ MergeMode WRITE setMergeMode)
  Q_PROPERTY(qx::com::ObjectRef Filter READ filterRef WRITE setFilterRef)
  Q_PROPERTY(bool Cancel READ Cancel WRITE setCancel)

 public:
  // The task panel's group ids, in display order.
  enum GroupId : qint32 { kGroupSearch = 0, kGroupModified = 1, kGroupWhy = 2, kGroupWorkspace = 3, kGroupContext = 4 };

  // Builds and loads the pane over the application's open encyclopedia. A failure of the
  // encyclopedia's property or workspace queries reaches the caller.
  explicit frmObjectHistorySearchPane(QWidget* parent = nullptr);
  ~frmObjectHistorySearchPane() override;

  // ---- public members, in their published order
  bool MergeMode() const { return m_mergeMode; }
  // Stores the flag; the Workspace group is enabled exactly while it is off.
  void setMergeMode(bool value);
  // The workspace tree document (Workspace elements with ID and Name); only stored.
  void setWSDom(const qx::xml::Document& tree) { m_wsDom = tree; }
  const qx::xml::Document& WSDom() const { return m_wsDom; }
  // Stores the filter and shows it (UpdateControls).
  void setFilter(const qx::com::Ptr<HistoryFilter>& filter);
  qx::com::Ptr<HistoryFilter> Filter() const { return m_filter; }
  // Search shown and enabled with b, Cancel with not b.
  Q_INVOKABLE void EnableSearchButton(bool b);
  bool Cancel() const { return m_cancel; }
  void setCancel(bool value) { m_cancel = value; }
  Q_INVOKABLE void ResizePane();
  Q_INVOKABLE void UpdateControls();

  // ---- for the program's own code and tests
  qx::ui::TaskPanel* taskPanel() const { return m_taskPanel; }
  qx::ui::TaskPanelView* taskPanelView() const { return m_taskPanelView; }
  qx::ui::DatePicker* datePicker() const { return m_datePicker; }
  qint32 fromWorkspaceId() const { return m_fromWorkspaceId; }
  qint32 toWorkspaceId() const { return m_toWorkspaceId; }
  // The search request (Search button, Enter in the name box).
  void UpdateFilter();

 signals:
  void FilterUpdated();
  void RefreshWorkspaceTree();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qx::com::ObjectRef filterRef() const { return qx::com::ObjectRef(m_filter); }
  void setFilterRef(const qx::com::ObjectRef& filter);

  void buildControls();
  void Form_Load();
  void localiseCaptions();
  // The filter, created from the template when the pane has none.
  HistoryFilter& ensureFilter();
  // Selects the option; the handler of the group runs even when it was selected already.
  void selectOption(const std::array<QRadioButton*, 6>& group, int index);
  void selectContext(int index);
  static void setBoxText(QLineEdit* box, const QString& text);

  void cboClass_Click();
  void txtWhenDate_Change();
  void cmdWhenDate_Click(QLineEdit* box, QPushButton* button);
  void cmdWhereFrom_Click();
  void cmdWhereTo_Click();
  void txtWhy_Change();
  void optContext_Click(int index);

  void panelModified_Resize();
  void panelWorkspace_Resize();
  void panelContext_Resize();
  void panelSearch_Resize();

  // The class number of a class-list entry (0, 1, 3), and the entry of a class number.
  static qint32 classOfEntry(int entry);
  // The type number of the type list's text in the class (the last item of that name), 0 for
  // none.
  static qint32 typeNumberOf(qint32 classNumber, const QString& typeName);
  // The workspace tree's element of that id, or an empty node.
  qx::xml::Node workspaceElement(qint32 id) const;
  // The connect string the workspace component is given.
  static QString pickerConnectString();

  qx::com::Ptr<HistoryFilter> m_filter;
  qx::xml::Document m_wsDom;
  qint32 m_fromWorkspaceId = 0;
  qint32 m_toWorkspaceId = 0;
  int m_currentClassEntry = 0;
  bool m_cancel = false;
  bool m_mergeMode = false;

  qx::ui::TaskPanel* m_taskPanel = nullptr;
  qx::ui::TaskPanelView* m_taskPanelView = nullptr;
  qx::ui::DatePicker* m_datePicker = nullptr;
  QLineEdit* txtName = nullptr;
  QComboBox* cboClass = nullptr;
  QComboBox* cboType = nullptr;
  QComboBox* cboType2 = nullptr;
  QWidget* panelSearch = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdCancel = nullptr;
  QWidget* panelModified = nullptr;
  std::array<QRadioButton*, 6> optWhen{};
  QLineEdit* txtWhenFrom = nullptr;
  QLineEdit* txtWhenTo = nullptr;
  QPushButton* cmdWhenFrom = nullptr;
  QPushButton* cmdWhenTo = nullptr;
  QLineEdit* txtWhy = nullptr;
  QWidget* panelWorkspace = nullptr;
  std::array<QRadioButton*, 6> optWhere{};  // entries 0 .. 2
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblWhereFromText = nullptr;
  QLabel* lblWhereToText = nullptr;
  QPushButton* cmdWhereFrom = nullptr;
  QPushButton* cmdWhereTo = nullptr;
  QWidget* panelContext = nullptr;
  std::array<QRadioButton*, 6> optContext{};  // entries 0 .. 2
};

}  // namespace qx::main
