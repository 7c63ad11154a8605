#pragma once
// One control of a command bar: a button, a pop-up (sub-menu), a combo box, an edit box or a
// custom control, with its id, caption, the tool name in Parameter, its states and picture.
// The object is the truth: views show it and turn the user's actions into calls on it.
// Copies of a control (Copy) keep their own states; copies of a pop-up control share one
// pop-up bar, so filling that bar fills every menu that opens it.
#include "platform/ui/commandbars/CommandBarTypes.h"
#include "platform/ui/commandbars/detail/Observers.h"

#include "platform/com/Object.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace qx::ui {

class CommandBar;
class CommandBars;

class CommandBarControl : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("platform/ui/commandbars/CommandBar.h")
  Q_PROPERTY(qint32 Id READ Id WRITE setId)
  Q_PROPERTY(qint32 Type READ Type)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(QString Parameter READ Parameter WRITE setParameter)
  Q_PROPERTY(QString TooltipText READ TooltipText WRITE setTooltipText)
  Q_PROPERTY(QString DescriptionText READ DescriptionText WRITE setDescriptionText)
  Q_PROPERTY(QString DisabledReason READ DisabledReason WRITE setDisabledReason)
  Q_PROPERTY(QString Category READ Category WRITE setCategory)
  Q_PROPERTY(qint32 IconId READ IconId WRITE setIconId)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
  Q_PROPERTY(bool BeginGroup READ BeginGroup WRITE setBeginGroup)
  Q_PROPERTY(qint32 Style READ Style WRITE setStyle)
  Q_PROPERTY(qint32 Width READ Width WRITE setWidth)
  Q_PROPERTY(qint32 HideFlags READ HideFlags WRITE setHideFlags)
  Q_PROPERTY(qint32 Index READ Index)
  Q_PROPERTY(qx::ui::CommandBar* Parent READ parentBar)
  Q_PROPERTY(qx::ui::CommandBar* CommandBar READ popupBar)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(qint32 ListIndex READ ListIndex WRITE setListIndex)
  Q_PROPERTY(qint32 ListCount READ ListCount)
  Q_PROPERTY(bool DropDownListStyle READ DropDownListStyle WRITE setDropDownListStyle)
  Q_PROPERTY(qint32 hWnd READ hWnd)

 public:
  // Controls are made by CommandBarControls::Add, Copy and the state loader.
  CommandBarControl(int type, int id, const QString& caption);
  ~CommandBarControl() override;

  qint32 Id() const { return m_id; }
  void setId(qint32 id);
  qint32 Type() const { return m_type; }
  QString Caption() const { return m_caption; }
  void setCaption(const QString& caption);
  QString Parameter() const { return m_parameter; }
  void setParameter(const QString& parameter) { m_parameter = parameter; }
  QString TooltipText() const { return m_tooltip; }
  void setTooltipText(const QString& text);
  QString DescriptionText() const { return m_description; }
  void setDescriptionText(const QString& text);
  // Why the control is disabled: while it is, the views show this as its tool tip and status
  // text instead of the usual ones ("" shows them unchanged). Not saved with the state.
  QString DisabledReason() const { return m_disabledReason; }
  void setDisabledReason(const QString& text);
  QString Category() const { return m_category; }
  void setCategory(const QString& category) { m_category = category; }
  // The picture id; 0 shows the picture registered under the control's Id.
  qint32 IconId() const { return m_iconId; }
  void setIconId(qint32 id);
  qint32 effectiveIconId() const { return m_iconId ? m_iconId : m_id; }
  bool Enabled() const { return m_enabled; }
  void setEnabled(bool on);
  bool Visible() const { return m_visible; }
  void setVisible(bool on);
  bool Checked() const { return m_checked; }
  void setChecked(bool on);
  bool BeginGroup() const { return m_beginGroup; }
  void setBeginGroup(bool on);
  // 0 automatic, 1 caption only, 2 picture, 3 picture and caption.
  qint32 Style() const { return m_style; }
  void setStyle(qint32 style);
  // Width of a combo or edit box in pixels; 0 takes the default.
  qint32 Width() const { return m_width; }
  void setWidth(qint32 width);
  // Why the control is hidden beyond Visible (saved with the state); 0 for none.
  qint32 HideFlags() const { return m_hideFlags; }
  void setHideFlags(qint32 flags) { m_hideFlags = flags; }
  // 1-based position on its bar; 0 once deleted.
  qint32 Index() const { return m_index; }
  CommandBar* parentBar() const;
  // The pop-up bar of a pop-up control (types 2, 3 and 4); null for other types.
  CommandBar* popupBar() const;

  // Combo and edit boxes. The list is 1-based; ListIndex 0 selects nothing. With
  // DropDownListStyle True the box can be typed in; False is a pure list, whose Text is
  // always one of the items or empty. List operations on other control types raise 438.
  QString Text() const { return m_text; }
  void setText(const QString& text);
  qint32 ListIndex() const { return m_listIndex; }
  void setListIndex(qint32 index);
  qint32 ListCount() const;
  bool DropDownListStyle() const { return m_dropDownListStyle; }
  void setDropDownListStyle(bool on);
  // The window handle of the box in the first view that shows it; 0 without a view.
  qint32 hWnd() const;
  const QStringList& items() const { return m_items; }
  // A custom control (type 8) that shows a widget of its owner instead of its caption, as in
  // a drop-down holding a list. Set before the bar is shown. The view that shows the control
  // takes the widget in while it lives and gives it back (hidden, to its former parent) when
  // it goes; the owner keeps owning it.
  QWidget* customWidget() const;
  void setCustomWidget(QWidget* widget);

  Q_INVOKABLE QString List(qint32 index) const;
  Q_INVOKABLE void put_List(qint32 index, const QString& text);
  // Adds at the 1-based position (missing or past the end: at the end).
  Q_INVOKABLE void AddItem(const QString& text, const QVariant& index = QVariant());
  Q_INVOKABLE void RemoveItem(qint32 index);
  Q_INVOKABLE void Clear();
  // 1-based position of the item equal to text (exact), 0 when absent.
  Q_INVOKABLE qint32 FindItem(const QString& text) const;
  // A value kept with each item (1-based), not shown; Empty until set. It moves with its item
  // when items are added or removed before it.
  Q_INVOKABLE QVariant ItemData(qint32 index) const;
  Q_INVOKABLE void put_ItemData(qint32 index, const QVariant& data);
  // Activates the control so that the user can choose from it: a combo box's list opens in
  // the first view that shows the control (a box's own list, or on a menu bar a menu of the
  // items); a choice there sets ListIndex and raises Execute. Without a view nothing shows.
  Q_INVOKABLE void Activate();

  // A copy of this control on the bar, before the control at the 1-based position `before`
  // (missing, 0 or past the end: at the end). Returns the copy.
  Q_INVOKABLE qx::ui::CommandBarControl* Copy(qx::ui::CommandBar* bar, const QVariant& before = QVariant());
  // Removes the control from its bar; the object stays usable but belongs to no bar.
  Q_INVOKABLE void Delete();
  // Runs the control as a click does: raises Execute, or runs the command bars' own
  // commands (Customize, the workspace close); pop-ups have nothing to run.
  Q_INVOKABLE void Execute();

  // ---- C++ only -------------------------------------------------------------------------
  CommandBars* root() const;
  // Makes a copy that belongs to no bar (the caller inserts it).
  qx::com::Ptr<CommandBarControl> clone() const;
  void addObserver(detail::ControlObserver* o) { m_observers.add(o); }
  void removeObserver(detail::ControlObserver* o) { m_observers.remove(o); }
  // Views register the widgets that show a combo or edit box, for hWnd.
  void addBoxWidget(QObject* widget);
  // Sets the text typed or chosen in a view: updates Text and ListIndex without echoing the
  // change back to that view's widget.
  void setTextFromView(const QString& text, qint32 listIndex);
  void notify(unsigned changes);
  // Entries of the toolbar pop-up show or hide a bar instead of raising Execute.
  bool isBarToggle() const { return m_isBarToggle; }
  CommandBar* toggledBar() const;
  void setToggledBar(CommandBar* bar);

 private:
  friend class CommandBar;
  friend class CommandBarControls;
  friend class DesignerState;
  void requireList(const char* member) const;

  qint32 m_type;
  qint32 m_id;
  QString m_caption, m_parameter, m_tooltip, m_description, m_disabledReason, m_category, m_text;
  qint32 m_iconId = 0;
  qint32 m_style = 0;
  qint32 m_width = 0;
  qint32 m_hideFlags = 0;
  qint32 m_index = 0;
  qint32 m_listIndex = 0;
  bool m_enabled = true;
  bool m_visible = true;
  bool m_checked = false;
  bool m_beginGroup = false;
  bool m_dropDownListStyle = true;
  QStringList m_items;
  QVariantList m_itemData;  // one per item
  CommandBar* m_bar = nullptr;            // the bar it stands on (the bar owns the control)
  qx::com::Ptr<CommandBar> m_popup;       // shared by copies of a pop-up control
  QList<QPointer<QObject>> m_boxWidgets;  // combo and edit widgets of the views
  QPointer<QWidget> m_customWidget;
  bool m_isBarToggle = false;
  QPointer<CommandBar> m_toggledBar;
  detail::ObserverList<detail::ControlObserver> m_observers;
};

}  // namespace qx::ui
