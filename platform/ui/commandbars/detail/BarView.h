#pragma once
// Internal: the Qt view of one command bar, hosted by a QMenuBar, a QToolBar or a QMenu. It
// holds one action per control (and one separator per group start), keeps them in step with
// the controls, and turns triggers, hovers, typed text and right-clicks into calls on the
// model. Pop-up controls get a QMenu that is itself a BarView of the pop-up bar.
#include "platform/ui/commandbars/detail/Observers.h"

#include "platform/com/Object.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace qx::ui {
class CommandBar;
class CommandBarControl;
class CommandBars;
}  // namespace qx::ui

namespace qx::ui::detail {

enum class HostKind { MenuBar, ToolBar, Menu };

class BarView : public QObject, public BarObserver {
 public:
  // host: the QMenuBar, QToolBar or QMenu (not owned, except a menu made by the view).
  BarView(CommandBars* root, CommandBar* bar, QWidget* host, HostKind kind);
  ~BarView() override;

  CommandBar* bar() const { return m_bar.get(); }
  QWidget* host() const { return m_host.data(); }
  HostKind kind() const { return m_kind; }
  bool isDirty() const { return m_dirty; }
  // Rebuilds the actions when the bar's controls changed.
  void sync();
  // Applies every property again (after options, icons or bindings changed).
  void refreshAll();
  void refreshIcons(int id);
  QAction* actionFor(const CommandBarControl* control) const;
  QWidget* boxWidgetFor(const CommandBarControl* control) const;
  QMenu* menuFor(const CommandBarControl* control) const;
  // Forgets the host (and the menus below) without touching them: their window is going.
  void releaseHost();
  // Menus: the control the pop-up was opened from.
  void setOpenedFrom(CommandBarControl* control) { m_openedFrom = control; }

  void barChanged(CommandBar* bar, unsigned changes) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  class Item;

 private:
  friend class Item;
  void clear();
  void menuAboutToShow();
  void menuAboutToHide();
  void expandHidden();
  void updateExpandAction();
  bool hidesCommand(const CommandBarControl* c) const;
  void contextMenuAt(const QPoint& global, QAction* action);

  CommandBars* m_root;
  qx::com::Ptr<CommandBar> m_bar;
  QPointer<QWidget> m_host;
  HostKind m_kind;
  std::vector<std::unique_ptr<Item>> m_items;
  QAction* m_expandAction = nullptr;
  qx::com::WeakPtr<CommandBarControl> m_openedFrom;
  bool m_dirty = true;
  bool m_expanded = false;
  bool m_open = false;
  bool m_ownsHost = false;
  bool m_hostReleased = false;  // releaseHost(): the window, and with it the host, is ending
  bool m_keepExpanded = false;
  // A right button pressed inside this pop-up; only its release opens a context pop-up (the
  // release of the click that opened the pop-up itself lands here too).
  bool m_rightPressed = false;
  bool m_inMouseMove = false;  // a move over the menu passed on to it by eventFilter
};

}  // namespace qx::ui::detail
