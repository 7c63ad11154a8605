#pragma once
// One command bar: the menu bar, a toolbar, or a pop-up bar (a menu opened by a pop-up
// control, or a bar shown with ShowPopup). It owns its controls; the command bars (the root)
// list the menu bar, the toolbars and the pop-up bars added with Add, in order.
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarTypes.h"
#include "platform/ui/commandbars/detail/Observers.h"

#include "platform/com/Object.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

namespace qx::ui {

class CommandBarControls;
class CommandBars;

class CommandBar : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("platform/ui/commandbars/CommandBarControls.h")
  Q_PROPERTY(QString Title READ Title WRITE setTitle)
  Q_PROPERTY(qint32 BarID READ BarID WRITE setBarID)
  Q_PROPERTY(qint32 Type READ Type)
  Q_PROPERTY(qint32 Position READ Position WRITE setPosition)
  Q_PROPERTY(qint32 DockingArea READ Position WRITE setPosition)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool Customizable READ Customizable WRITE setCustomizable)
  Q_PROPERTY(bool Closeable READ Closeable WRITE setCloseable)
  Q_PROPERTY(qx::ui::CommandBarControls* Controls READ Controls)
  Q_PROPERTY(qint32 Index READ Index)
  Q_PROPERTY(qx::ui::CommandBarControl* ParentControl READ parentControl)
  Q_PROPERTY(qx::ui::CommandBarControl* SelectedControl READ selectedControl)
  Q_PROPERTY(bool IsTearOffPopup READ isTearOff)
  Q_PROPERTY(QString TearOffCaption READ tearOffCaption)
  Q_PROPERTY(qint32 TearOffId READ tearOffId)
  Q_PROPERTY(qint32 TearOffWidth READ tearOffWidth)

 public:
  // Bars are made by the command bars (Add, pop-up controls, the state loader).
  CommandBar(CommandBars* root, int type, const QString& title);
  ~CommandBar() override;

  QString Title() const { return m_title; }
  void setTitle(const QString& title);
  // The number that identifies the bar in a saved state; unique among the bars of a root.
  qint32 BarID() const { return m_barId; }
  void setBarID(qint32 id);
  // 0 menu bar, 1 toolbar, 2 pop-up.
  qint32 Type() const { return m_type; }
  // 0 top, 1 bottom, 2 left, 3 right, 4 floating, 5 pop-up.
  qint32 Position() const { return m_position; }
  void setPosition(qint32 position);
  bool Visible() const { return m_visible; }
  // Raises ToolBarVisibleChanged when a listed bar's visibility changes.
  void setVisible(bool on);
  bool Customizable() const { return m_customizable; }
  void setCustomizable(bool on) { m_customizable = on; }
  bool Closeable() const { return m_closeable; }
  void setCloseable(bool on) { m_closeable = on; }
  CommandBarControls* Controls() const { return m_controlsObject.get(); }
  // 1-based position among the root's bars; 0 for bars that are not listed.
  qint32 Index() const;
  // A pop-up bar: the control it was last opened from (or the control that made it).
  CommandBarControl* parentControl() const { return m_parentControl.get(); }
  // The control highlighted in the bar, if any.
  CommandBarControl* selectedControl() const { return m_selected.get(); }

  // First control of that type (ControlAny: any) and id; only visible ones when visible is
  // True; with recursive, also in the pop-up bars below. Nothing when none.
  Q_INVOKABLE qx::ui::CommandBarControl* FindControl(const QVariant& type = QVariant(), const QVariant& id = QVariant(),
                                                     const QVariant& visible = QVariant(),
                                                     const QVariant& recursive = QVariant()) const;
  // Screen rectangle of the bar: the view's when it is shown, else the laid-out one.
  Q_INVOKABLE void GetWindowRect(QVariant& left, QVariant& top, QVariant& right, QVariant& bottom) const;
  // Shows the bar as a pop-up menu at the point (missing: at the cursor) and returns when it
  // has closed; a control chosen in it is executed before that. flags is accepted and unused.
  Q_INVOKABLE void ShowPopup(const QVariant& flags = QVariant(), const QVariant& x = QVariant(),
                             const QVariant& y = QVariant());
  // Removes a listed bar from the command bars (the menu bar cannot be deleted: error 5).
  Q_INVOKABLE void Delete();
  // Redraws the bar's views.
  Q_INVOKABLE void Refresh();
  // Makes a pop-up bar one that the user can tear off as a floating bar with that caption,
  // bar id and width.
  Q_INVOKABLE void SetTearOffPopup(const QString& caption, qint32 barId, qint32 width);

  // ---- C++ only -------------------------------------------------------------------------
  CommandBars* root() const { return m_root; }
  bool isListed() const { return m_listed; }
  bool isCatalogue() const { return m_catalogue; }
  bool isDeleted() const { return m_deleted; }
  const QList<qx::com::Ptr<CommandBarControl>>& controls() const { return m_controls; }
  // Inserts at the 0-based position (-1 or past the end: at the end); takes the control off
  // any bar it stood on. Returns the control.
  CommandBarControl* insertControl(const qx::com::Ptr<CommandBarControl>& control, qsizetype position = -1);
  void removeControl(CommandBarControl* control);
  void moveControl(CommandBarControl* control, qsizetype position);
  void clearControls();
  void setParentControl(CommandBarControl* control) { m_parentControl = control; }
  void setSelectedControl(CommandBarControl* control);
  bool isTearOff() const { return m_tearOff; }
  QString tearOffCaption() const { return m_tearOffCaption; }
  qint32 tearOffId() const { return m_tearOffId; }
  qint32 tearOffWidth() const { return m_tearOffWidth; }
  // Layout: the row within the dock area and the order key within the row.
  int row() const { return m_row; }
  int offset() const { return m_offset; }
  void setPlacement(int position, int row, int offset);
  // The laid-out rectangle (screen coordinates) from the last RecalcLayout without a view.
  QRect layoutRect() const { return m_layoutRect; }
  void setLayoutRect(const QRect& r) { m_layoutRect = r; }
  void addObserver(detail::BarObserver* o) { m_observers.add(o); }
  void removeObserver(detail::BarObserver* o) { m_observers.remove(o); }
  void notify(unsigned changes);

 private:
  friend class CommandBars;
  friend class DesignerState;
  void renumber(qsizetype from);
  void detachFromRoot() { m_root = nullptr; }
  void releasePopups();

  CommandBars* m_root;
  qint32 m_type;
  QString m_title;
  qint32 m_barId = 0;
  qint32 m_position = PositionTop;
  int m_row = 0;
  int m_offset = 0;
  bool m_visible = true;
  bool m_customizable = true;
  bool m_closeable = true;
  bool m_listed = false;
  bool m_catalogue = false;
  bool m_deleted = false;
  bool m_tearOff = false;
  QString m_tearOffCaption;
  qint32 m_tearOffId = 0;
  qint32 m_tearOffWidth = 0;
  QRect m_layoutRect;
  QList<qx::com::Ptr<CommandBarControl>> m_controls;
  qx::com::Ptr<CommandBarControls> m_controlsObject;
  qx::com::WeakPtr<CommandBarControl> m_parentControl;
  qx::com::WeakPtr<CommandBarControl> m_selected;
  detail::ObserverList<detail::BarObserver> m_observers;
};

// FindControl over several bars in turn: first their own controls, then (recursive) the pop-up
// bars below them. type, id, visible and recursive as FindControl takes them.
CommandBarControl* findControlIn(const QList<const CommandBar*>& bars, const QVariant& type, const QVariant& id,
                                 const QVariant& visible, const QVariant& recursive);

}  // namespace qx::ui
